// SimAtCommand: one command of an AT command line, as V.250 splits them.
//
// "ATE0V1+FCLASS=8;+VSM=1,8000" holds three: the basic commands E0 and V1 (a letter, optionally
// after '&', and a number) and the extended ones +FCLASS=8 and +VSM=1,8000 (a '+' or '#' name
// and its form: action, set, query "?" or test "=?"), separated by ';'. S registers are
// "S7=60" and "S7?"; D takes the rest of the line as its dial string.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SimAtCommand
{
    enum class Form
    {
        Action, // E1, +VTX
        Set,    // +VLS=1, S0=2
        Query,  // +VLS?, S0?
        Test,   // +VLS=?
    };

    std::string name; // upper case: "E", "&F", "S", "D", "+VSM", "#CID"
    Form form = Form::Action;
    int number = 0;   // of a basic command or S register; 0 where none was given
    std::string args; // of a set form, or the dial string

    // The commands of the text after "AT", or nothing when it does not parse.
    static std::optional<std::vector<SimAtCommand>> parseLine(std::string_view body);
};
