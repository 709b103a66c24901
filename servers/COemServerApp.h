// COemServerApp: what an OEM server reaches of the application, given to it when it is made.
//
// The mailboxes it plays and counts, the line that translates a name's number for display, the
// line's recording capability, how the program was started (its start mode and the OEM device's
// mode id), the settings it reads (prompts, the clock, the phone book's order) and the resource
// modules its texts come from. Start-up gives the application's own; a test may give fakes of the
// application's interfaces.
#pragma once

class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CAppShell;
class CResourceModuleStack;
class CSettings;

struct COemServerApp
{
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    CAppShell& shell;
    CSettings& settings;
    CResourceModuleStack& resources;
};
