// The top-level widget of dialogs and property sheets: Escape, Enter (when no default button
// takes it) and QDialog's own accept and reject become IDOK and IDCANCEL commands (WM_COMMAND)
// of the window that owns the widget, which decides whether the dialog ends.
#pragma once

#include "platform/win/HWND.h"

#include <QDialog>

class CWidgetWnd;

class CDialogWidget : public QDialog
{
public:
    CDialogWidget() = default;

    // The modal loop of dialogs and sheets: shows the window, runs the event loop until `ended`
    // is set or the window is gone, and destroys the window. A loop that ends without `ended`
    // (the window was destroyed, or the program was told to quit) sets `result` to IDCANCEL.
    static void RunModal(CWidgetWnd& window, const bool& ended, int& result);

    void SetOwner(HWND hWnd) { m_hWndOwner = hWnd; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasDefaultButton() const;
    void Command(int id);

    HWND m_hWndOwner;
};
