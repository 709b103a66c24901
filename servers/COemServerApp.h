// COemServerApp: what an OEM server reaches of the application, given to it when it is made.
//
// The mailboxes it plays and counts, the line that translates a name's number for display, the
// line's recording capability, and how the program was started (its start mode and the OEM
// device's mode id). Start-up gives the application's own; a test may give fakes.
#pragma once

class CAppLine;
class CAppLineCaps;
class CAppMailboxes;
class CAppShell;

struct COemServerApp
{
    CAppMailboxes& mailboxes;
    CAppLine& line;
    CAppLineCaps& caps;
    CAppShell& shell;
};
