// CContextHelp: what the context-help bases of dialogs, pages and sheets share.
//
// A window with context help gets the caption's help button (WS_EX_CONTEXTHELP), or has a help key
// of its own that starts the help pointer. A click with the help pointer on one of its controls,
// or F1 on the focused control, becomes WM_HELP sent to
// the window with a HELPINFO naming the control; a right click becomes WM_CONTEXTMENU. The bases
// answer WM_HELP through ShowHelp: the control's id is looked up in the window's help-id table
// (pairs of control id and help context id, ended by 0, 0) and the help window shows that
// context's topic, or the index when the table or the help file has none.
//
// Used by CContextHelpDialog, CContextHelpPropertyPage and CContextHelpPropertySheet.
#pragma once

#include "platform/base/WinTypes.h"

#include <QPoint>

class CWidgetWnd;
class QWidget;

inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr int HELPINFO_WINDOW = 1;
inline constexpr int HELPINFO_MENUITEM = 2;

// What a help request names; WM_HELP's lParam points to it for the duration of the send.
struct HELPINFO
{
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;
    QWidget* hItemHandle = nullptr;
    DWORD dwContextId = 0;
    QPoint MousePos;
};

class CContextHelp
{
public:
    // Where the window's help mode starts: the help button of its caption, or a control of the
    // window's own (a borderless window's help key) that calls EnterHelpMode.
    enum class HelpButton
    {
        OnCaption,
        OwnControl,
    };

    // Turns help clicks, F1 and right clicks on the window and on its controls (also those made
    // later, the skinned child windows too) into WM_HELP and WM_CONTEXTMENU sent to it; with
    // HelpButton::OnCaption the window's caption gets the help button.
    static void Install(CWidgetWnd& wnd, HelpButton button = HelpButton::OnCaption);
    // The help pointer: the next click on a control shows its help instead of acting. A click
    // elsewhere or Escape ends it.
    static void EnterHelpMode();

    // For a label without id (0xFFFF): the control that follows it in z-order, labels without
    // id skipped; null when none follows or it is the OK button. Any other item: itself.
    static QWidget* FindHelpTarget(QWidget* item);
    // The help context id of the control in the table, or 0.
    static DWORD LookUp(WORD controlId, const DWORD* helpIds);
    // Shows the help of the item from the table in the application's help file.
    static void ShowHelp(QWidget* item, const DWORD* helpIds);
    // Shows the topic of a help context id (a dialog's Help button) in the application's help
    // file; the index when the file has no such topic.
    static void ShowContext(DWORD contextId);
};
