// CPanelApp: what the phone panel reaches of the application, given to it when it is made.
//
// The data paths, the mailboxes it shows and opens, the line it dials and translates on, what
// the line allows, the application's shell (start mode, main-window stack, commands, terminal,
// error sound), the shared image lists and the help (the options sheet's). Start-up gives the
// application's own; the panel's tests give the real application or fakes of these interfaces.
#pragma once

class CAppHelp;
class CAppImageLists;
class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CAppPaths;
class CAppShell;

struct CPanelApp
{
    CAppPaths& paths;
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    CAppShell& shell;
    const CAppImageLists& images;
    CAppHelp& help;
};
