/*
 * Splits the text after "AT" into commands with one left-to-right scan. An index marks the next
 * unread character, and each branch picks the command's kind from its first character, consumes
 * what belongs to it and leaves the index just past it. Text that fits no branch rejects the whole
 * line, so a caller gets the complete list or nothing.
 */
#include "tools/kexora-modemsim/SimAtCommand.h"

#include <cctype>

namespace {

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Advances i past the digits it takes and returns 0 where there are none. It stops once n reaches
// 100000, so the result is at most 999999 and cannot overflow. Digits left over fail the line: in
// "E1234567" the number is 123456, and the 7 then starts no command.
int readNumber(std::string_view body, std::size_t& i)
{
    int n = 0;
    while (i < body.size() && isDigit(body[i]) && n < 100000)
        n = n * 10 + (body[i++] - '0');
    return n;
}

} // namespace

std::optional<std::vector<SimAtCommand>> SimAtCommand::parseLine(std::string_view body)
{
    std::vector<SimAtCommand> commands;
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = upper(body[i]);
        if (c == ' ' || c == ';') {
            ++i;
            continue;
        }
        SimAtCommand command;
        if (c == '+' || c == '#') {
            std::size_t end = i + 1;
            while (end < body.size() && std::isalnum(static_cast<unsigned char>(body[end])))
                ++end;
            if (end == i + 1)
                return std::nullopt;
            for (std::size_t k = i; k < end; ++k)
                command.name += upper(body[k]);
            i = end;
            // Tested before the plain "=", which would otherwise take the "?" as an argument.
            if (body.substr(i, 2) == "=?") {
                command.form = Form::Test;
                i += 2;
            } else if (i < body.size() && body[i] == '?') {
                command.form = Form::Query;
                ++i;
            } else if (i < body.size() && body[i] == '=') {
                command.form = Form::Set;
                // The increment steps over "=" before the search. In "+FCLASS=8;+VSM=1,8000" the
                // args are "8" and i stays on the semicolon, which the top of the loop skips.
                const std::size_t semicolon = body.find(';', ++i);
                command.args = std::string(body.substr(i, semicolon == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : semicolon - i));
                i = semicolon == std::string_view::npos ? body.size() : semicolon;
            }
        } else if (c == 'D') {
            // Takes any semicolon too, so nothing after D is parsed as a command.
            command.name = "D";
            command.args = std::string(body.substr(i + 1));
            i = body.size();
        } else if (c == 'S') {
            command.name = "S";
            ++i;
            command.number = readNumber(body, i);
            if (i < body.size() && body[i] == '?') {
                command.form = Form::Query;
                ++i;
            } else if (i < body.size() && body[i] == '=') {
                ++i;
                command.form = Form::Set;
                const std::size_t start = i;
                // Called only to move i past the value, whose digits are kept as text; "S0=" gives
                // empty args.
                readNumber(body, i);
                command.args = std::string(body.substr(start, i - start));
            }
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '&') {
            command.name = c;
            ++i;
            if (c == '&') {
                if (i >= body.size() || !std::isalpha(static_cast<unsigned char>(body[i])))
                    return std::nullopt;
                command.name += upper(body[i++]);
            }
            command.number = readNumber(body, i);
            if (i < body.size() && body[i] == '?') {
                command.form = Form::Query;
                ++i;
            }
        } else {
            return std::nullopt;
        }
        commands.push_back(std::move(command));
    }
    return commands;
}
