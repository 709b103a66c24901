// CDialogServerHost: what the dialog server asks of the program it serves: whether a call is under
// way, and the phone panel, which it raises, ends the program with, and hands the mailbox and
// fax-queue list requests of the program's own windows. Start-up implements it over the real
// call handler and panel; tests use a recording stand-in.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

class CDialogServerHost
{
public:
    virtual ~CDialogServerHost() = default;

    // TRUE while the call handler has a call: a current state other than waiting for a call.
    virtual BOOL IsOffHook() const = 0;
    // Brings the panel to the front, as its do-not-disturb setting allows.
    virtual void FloatPanel() = 0;
    // Destroys the panel's window, which ends the program; FALSE when there is no panel. Called
    // from the message loop, never from inside a notification.
    virtual BOOL DestroyPanel() = 0;
    // The panel's window, or a null handle when there is none.
    virtual HWND GetPanelWindow() const = 0;
};
