// CSettingsApp: what the settings' sheets, pages and dialogs reach of the application, given to
// each when it is made.
//
// The data paths and the profile file, the mailboxes the pages edit, make and delete, the line
// the pages test, play on and translate with, what the line allows, the help, the shared image
// lists the address dialogs the pages open draw from, the settings the pages read and write, and
// the resource modules their texts come from. Start-up and the panel give the application's own;
// the settings' tests give the real application or fakes of the application's interfaces.
#pragma once

class CAppHelp;
class CAppImageLists;
class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CAppPaths;
class CResourceModuleStack;
class CSettings;

struct CSettingsApp
{
    CAppPaths& paths;
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    CAppHelp& help;
    const CAppImageLists& images;
    CSettings& settings;
    CResourceModuleStack& resources;
};
