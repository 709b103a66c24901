// CCommandLineHelp: "kexora --help" (or -h) prints how the program is started and ends there.
//
// main() asks before it makes the application object, so the usage needs no display, no data
// directory and never reaches a copy of the program that is already running. Every other command
// line goes on to start-up unchanged.
#pragma once

#include <string>

class CCommandLineHelp
{
public:
    // TRUE when one of the arguments after the program's name is --help or -h.
    static bool IsRequested(int argc, char** argv);
    // The usage: the options and the environment variables the program reads.
    static std::string Text();
};
