// CPanelApp: what the phone panel reaches of the application, given to it when it is made.
//
// The data paths, the mailboxes it shows and opens, the line it dials and translates on, what
// the line allows, the application's shell (start mode, main-window stack, commands, terminal,
// error sound), the shared image lists, the help (the options sheet's), the settings it reads and
// keeps its state in, and the resource modules its texts and skins come from. Start-up gives the
// application's own; the panel's tests give the real application or fakes of these interfaces.
#pragma once

class CAppHelp;
class CAppImageLists;
class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CAppPaths;
class CAppShell;
class CResourceModuleStack;
class CSettings;

struct CPanelApp
{
    CAppPaths& paths;
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    CAppShell& shell;
    const CAppImageLists& images;
    CAppHelp& help;
    CSettings& settings;
    CResourceModuleStack& resources;
};
