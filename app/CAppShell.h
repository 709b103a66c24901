// CAppShell: the application as the phone panel and the servers, its main windows, reach it.
//
// How the program was started, the stack of windows that stand in as the main window, the
// application's own commands, the terminal program and the OEM error sound. CKexApp implements
// it; the panel and the servers are given it when they are made.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CWnd;

class CAppShell
{
public:
    virtual ~CAppShell() = default;

    static constexpr const char* kProductName = "Marbek Kexora";

    // 0 phone, 1 answering machine, -1 none; the panel notes -10 or -11 when none applied.
    virtual int GetStartMode() const = 0;
    virtual void SetStartMode(int nMode) = 0;
    // The mode id of the OEM device module; 0 without one.
    virtual int GetOemModeId() const = 0;
    // The mailbox id of the command line's MBX:"<id>", or -1.
    virtual int GetCommandLineMailbox() const = 0;

    // A window stands in as the main window for a while and gives it back, in stack order.
    virtual void PushMainWnd(CWnd* pWnd) = 0;
    virtual void PopMainWnd(CWnd* pWnd) = 0;
    // The application's commands that reach it through the panel: TRUE when nID was one.
    virtual BOOL OnCommand(UINT nID) = 0;
    // Asks every visible top-level window but the main window to close.
    virtual void CloseThreadWindows() = 0;
    // The terminal the panel's terminal key starts; TRUE when the program exists.
    virtual BOOL GetTerminalProgram(std::string& strPath) const = 0;
    // The OEM error sound before a refusal or a warning.
    virtual void PlayErrorSound() = 0;
    // An OEM phone-proxy product is installed.
    virtual BOOL IsPhoneProxyServerInstalled() const = 0;
    // A print job waits or the fax printer driver is busy: the skin may not change, nor the
    // program end, now.
    virtual BOOL IsFaxPrinterBusy() const = 0;
};
