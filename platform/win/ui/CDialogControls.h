// The controls of dialog templates as Qt widgets.
//
// Create makes the widget for a template item: the predefined classes (BUTTON in its kinds,
// EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX) and the common controls the templates use
// (msctls_trackbar32, SysTreeView32, SysListView32, SysTabControl32, msctls_progress32,
// msctls_updown32, the RichEdit classes). The item's style decides the widget's kind and options
// (WS_VISIBLE, WS_DISABLED, WS_TABSTOP, the class's own bits). Each control carries its id and
// class, so that dialogs find it by id (FindControl) and the template reader tells items without
// id apart by class and text. With a notify function the control reports its changes as the
// WM_COMMAND notifications of its class (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, CBN_SELCHANGE,
// CBN_EDITCHANGE) and track and scroll bars as WM_HSCROLL/WM_VSCROLL with the control id in
// lParam.
//
// The widget belongs to its parent widget, as child windows belong to their parent.
#pragma once

#include "platform/base/WinTypes.h"

#include <QString>
#include <functional>

class QWidget;

class CDialogControls
{
public:
    // (message, wParam, lParam) to send to the control's window.
    using Notify = std::function<void(UINT, WPARAM, LPARAM)>;

    // The new control, hidden until shown by WS_VISIBLE; nullptr for a class it does not know.
    static QWidget* Create(const QString& className, DWORD style, const QString& text, WORD id,
                           QWidget* parent, const Notify& notify = {});

    static WORD ControlId(const QWidget* control);
    static QString ControlClass(const QWidget* control);
    static DWORD ControlStyle(const QWidget* control);
    // The first direct child of parent with that id, in creation order; nullptr when none.
    static QWidget* FindControl(const QWidget* parent, WORD id);

    // The window text of a control: a label's, a button's, an edit's, a combo box's edit text.
    static QString GetText(const QWidget* control);
    static void SetText(QWidget* control, const QString& text);
};
