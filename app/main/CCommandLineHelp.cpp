/*
 * Recognises a request for help among the arguments and supplies the usage text. Both functions
 * are static and keep no state, and neither prints or ends the program: that is left to the
 * caller.
 */
#include "app/main/CCommandLineHelp.h"

#include <string_view>

bool CCommandLineHelp::IsRequested(int argc, char** argv)
{
    // Starts at 1 to pass over the program's name; with no further arguments the loop does not run
    // and the answer is false.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // The whole argument must match, in this exact case: "kexora -NOSPLASH -h" is found at i =
        // 2, while "-H" and "--help=x" are not.
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

std::string CCommandLineHelp::Text()
{
    // The pieces join into one string that already ends with a newline. The backslashes before
    // quotes are not printed, so the -MBX line must be two characters longer here to keep its
    // column.
    return "Usage: kexora [-NOSPLASH] [-MBX:\"id\"]\n"
           "       kexora /gophone | /gotam\n"
           "\n"
           "The personal telephony centre: the phone panel, the answering machine and voice mail,\n"
           "fax. A second start raises the running panel and ends.\n"
           "\n"
           "Options are given with a leading - or /, in any case:\n"
           "  -NOSPLASH     start without the splash window\n"
           "  -MBX:\"id\"     make the mailbox with the id in double quotes the panel's first\n"
           "                (current) mailbox\n"
           "  /gophone      alone on the command line: open the panel on the phone's keys\n"
           "  /gotam        alone on the command line: open the advanced phone's panel on the\n"
           "                answering machine's keys\n"
           "  -h, --help    print this usage and end\n"
           "\n"
           "Environment:\n"
           "  KEXORA_DATA_DIR    the data directory (mailboxes, messages, the call log, the error\n"
           "                     log KEXORA.ERR), instead of $XDG_DATA_HOME/kexora\n"
           "  KEXORA_CONFIG_DIR  the configuration directory (the registry hives), instead of\n"
           "                     $XDG_CONFIG_HOME/kexora\n"
           "  XDG_RUNTIME_DIR    holds kexora/, the sockets through which the companion programs\n"
           "                     reach the running system\n"
           "\n"
           "See kexora(1), kexora-line(1), kexora-send(1), kexora-print(1).\n";
}
