// CAppParts: the parts of the system above the application object that start-up creates.
//
// The phone panel, the call handler, the servers and the setup wizard link above the
// application, so CKexApp reaches them through this interface; the kexora program (app/main)
// implements it and installs it before InitInstance (CKexApp::SetParts). With parts installed,
// start-up runs the whole sequence and exit takes the parts down before the lines and libraries
// they report to. Without them (the tests of the layers below, which start what they need
// themselves) start-up ends once the message store, the resource module and the upgrade are done.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CWnd;

class CAppParts
{
public:
    virtual ~CAppParts() = default;

    // The phone panel's window, created hidden, registered with the address book and with its
    // video support read. FALSE when the window cannot be made.
    virtual BOOL CreatePanel() = 0;
    // The panel's window, or null before it exists and after it is gone.
    virtual CWnd* GetPanel() = 0;
    // The call handler's hidden window with its line indexes and call screening set, handed the
    // panel; FALSE when it cannot be made.
    virtual BOOL CreateCallHandler() = 0;
    // The call handler's window, the program's main window: destroying it ends the message loop.
    virtual CWnd* GetCallHandler() = 0;
    // Shows the panel with the window show command, its levels refreshed.
    virtual void ShowPanel(int nCmdShow) = 0;
    // Writes the panel's state (position, layout, levels) to the registry.
    virtual void SavePanelState() = 0;
    // Another program's make-call request: dials the string and, once the dial has started,
    // shows the called party and the number on the panel and brings it to the front. FALSE when
    // the call handler refused the dial.
    virtual BOOL PlaceRequestedCall(const std::string& strDial, const std::string& strCalledParty,
                                    const std::string& strDisplay) = 0;
    // Starts the call handler's state machine and directs the product line's events to it.
    virtual void StartCallHandler() = 0;
    // The server of the OEM device product installed, if any, bound to the device's libraries
    // and told the start submode. Parts that serve no OEM device create nothing.
    virtual void CreateOemServer() {}
    // Destroys what was created, in the exit's order: the call handler and the panel (whose
    // state is saved). Safe to call when nothing was created.
    virtual void DestroyParts() = 0;

    // The servers through which other programs drive the system. Parts without servers (the
    // stand-ins of the layers' tests) leave these as they are: no instance runs elsewhere, no
    // client is told anything.
    // Registers the servers' messages; start-up calls it before any window exists.
    virtual void RegisterServerMessages() {}
    // Raises the panel of an instance that runs already, through its dialog server; TRUE when
    // there is one.
    virtual BOOL ActivatePreviousInstance() { return FALSE; }
    // The dialog server, made after the panel and the call handler; FALSE when its window cannot
    // be made (another instance serves it).
    virtual BOOL CreateDialogServer() { return TRUE; }
    // Tells the dialog server's clients of the program's start (4).
    virtual void NotifyClients(int) {}
    // Tells the clients of the exit (5) and destroys the dialog server; safe without one.
    virtual void DestroyDialogServer() {}
};
