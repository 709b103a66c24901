// The window core's message boxes: every box the program shows goes through one presenter. In
// the program it is a modal QMessageBox, owned by the owner's active modal pop-up or its
// top-level widget; a test installs a presenter of its own, which answers from a script and
// records what was shown. MessageBoxOwned shows a box with the text and caption as
// given; the UI-support library's MessageBoxId and MessageBoxText take them from the resource
// module. The type flags choose the buttons, the icon and the default button; the result is the
// button pressed (IDOK ... IDNO of DialogConstants.h), 0 when no box can be shown.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/ui/DialogConstants.h"

#include <string>

class CWnd;

// Buttons (the low four bits).
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;

int MessageBoxOwned(CWnd* pOwner, const std::string& strText, const std::string& strCaption,
                    UINT nType);

// One box to show, as the presenter receives it.
struct MessageBoxRequest
{
    UINT nTextId = 0; // the string id for MessageBoxId, 0 for a box shown by text
    std::string strText;
    std::string strCaption;
    UINT nType = MB_OK;
    CWnd* pOwner = nullptr;

    UINT Buttons() const { return nType & MB_TYPEMASK; }
    UINT Icon() const { return nType & MB_ICONMASK; }
    // The result of the default button (IDOK, IDYES, ...).
    int DefaultResult() const;
};

class IMessageBoxPresenter
{
public:
    virtual ~IMessageBoxPresenter() = default;
    // Shows the box and answers the button pressed, or 0 when it cannot be shown.
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Shows the box, as it stands, through the installed presenter.
int ShowMessageBox(const MessageBoxRequest& request);

// Installs the presenter that shows every box from now on (nullptr: the QMessageBox one) and
// answers the one it replaces. The caller keeps the presenter alive while it is installed.
IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* pPresenter);

// The presenter of a program that runs without a screen (the offscreen platform), where nobody
// can see or answer a box: it writes the caption and the text to the standard error and answers
// the default button, as pressing Enter would.
class CHeadlessMessageBoxPresenter : public IMessageBoxPresenter
{
public:
    int Show(const MessageBoxRequest& request) override;
};
