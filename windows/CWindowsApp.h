// CWindowsApp: what the address dialogs of the windows layer reach of the application, given to
// each when it is made.
//
// The mailboxes (the index they list, the store's context their addresses are made with, the
// sender's mailbox they open to check its password), the line (the current location's codes, the
// dialled form of a number, the toll list of the configured line) and what the line allows (a
// voice delivery), the shared image lists their trees draw from, the settings they read (the phone
// book's order, the cover pages' folder) and the resource modules their texts come from. Start-up,
// the panel and the settings give the application's own; the windows' tests give the real
// application or fakes of the application's interfaces.
#pragma once

class CAppImageLists;
class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CResourceModuleStack;
class CSettings;

struct CWindowsApp
{
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    const CAppImageLists& images;
    CSettings& settings;
    CResourceModuleStack& resources;
};
