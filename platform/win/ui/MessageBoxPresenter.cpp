/*
 * Shows message boxes through a replaceable presenter held in one process-wide pointer.
 * MessageBoxOwned packs its arguments into a request, and ShowMessageBox passes it to whichever
 * presenter is installed. The Qt presenter and DefaultResult both take the buttons from
 * buttonResults, so the default button is one that the box has.
 */
#include "platform/win/ui/MessageBoxPresenter.h"

#include "platform/win/Wait.h"
#include "platform/win/ui/CWidgetWnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The order matters: DefaultResult uses the default-button number as an index into this list.
std::vector<int> buttonResults(UINT buttons)
{
    switch (buttons) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon icon(UINT flags)
{
    // The icon is compared as a whole value, not bit by bit, because 0x30 contains the bits of
    // 0x10 and 0x20.
    switch (flags) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The box the program shows: modal, over the owner's active pop-up or its top-level widget.
class CQtMessageBoxPresenter : public IMessageBoxPresenter
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        // Widgets need a QApplication; a process with only a core application, or none, gets 0.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return 0;
        QWidget* parent = nullptr;
        if (auto* owner = dynamic_cast<CWidgetWnd*>(request.pOwner); owner && owner->GetWidget()) {
            // An open modal dialog is preferred as parent, so that the box stands above it and not
            // behind it.
            parent = QApplication::activeModalWidget();
            if (!parent)
                parent = owner->GetWidget()->window();
        }
        QMessageBox box(icon(request.Icon()), QString::fromStdString(request.strCaption),
                        QString::fromStdString(request.strText), QMessageBox::NoButton, parent);
        const std::vector<int> results = buttonResults(request.Buttons());
        // Remembers which result each button stands for, to translate the click after the box has
        // closed.
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        for (int result : results)
            buttons.emplace_back(box.addButton(standardButton(result)), result);
        box.setDefaultButton(
            static_cast<QPushButton*>(box.button(standardButton(request.DefaultResult()))));
        // As with the system's boxes, Escape and the close button mean Cancel where there is
        // one, and OK in a box that has only OK.
        for (int result : {IDCANCEL, IDOK}) {
            // Cancel is tried before OK. A box with neither, such as Yes/No, is left to
            // QMessageBox's own choice.
            if (std::find(results.begin(), results.end(), result) != results.end()) {
                box.setEscapeButton(box.button(standardButton(result)));
                break;
            }
        }
        // Modal as every dialog of the program is: a nested wait, so that a request to end the
        // program (SIGTERM at log-out) closes the box instead of waiting for a click.
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        // show() returns at once, so this wait keeps the box, a local object, alive until it is
        // hidden by an answer.
        if (kx::WaitUntil([&box] { return !box.isVisible(); }, kx::kWaitForever) ==
            kx::WaitResult::Quit) {
            box.close();
            return 0; // nobody answered
        }
        for (const auto& [button, result] : buttons) {
            if (box.clickedButton() == button)
                return result;
        }
        return 0;
    }
};

CQtMessageBoxPresenter g_qtPresenter;
// Never null: SetMessageBoxPresenter puts the Qt presenter back when given nullptr.
IMessageBoxPresenter* g_pPresenter = &g_qtPresenter;

} // namespace

int MessageBoxRequest::DefaultResult() const
{
    const std::vector<int> results = buttonResults(Buttons());
    // MB_YESNO with MB_DEFBUTTON2 is 0x104, which gives index 1 and so IDNO. An index past the
    // last button, as with MB_OK and MB_DEFBUTTON3, falls back to the first.
    const std::size_t index = (nType & MB_DEFMASK) >> 8;
    return results[index < results.size() ? index : 0];
}

int MessageBoxOwned(CWnd* pOwner, const std::string& strText, const std::string& strCaption,
                    UINT nType)
{
    return ShowMessageBox({0, strText, strCaption, nType, pOwner});
}

int ShowMessageBox(const MessageBoxRequest& request)
{
    return g_pPresenter->Show(request);
}

IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* pPresenter)
{
    IMessageBoxPresenter* previous = g_pPresenter;
    g_pPresenter = pPresenter ? pPresenter : &g_qtPresenter;
    // The built-in presenter is reported as nullptr, so a caller can restore the former state by
    // passing the answer back in.
    return previous == &g_qtPresenter ? nullptr : previous;
}

int CHeadlessMessageBoxPresenter::Show(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", request.strCaption.c_str(), request.strText.c_str());
    // Returns at once without waiting, so the caller goes on as if the default had been pressed.
    return request.DefaultResult();
}
