/*
 * Turns a dialog template into a window of Qt widgets and runs it as a modal, modeless or child
 * dialog. CreateDialogWindow loads the template, makes the widget, has the reader create the
 * controls, wires their Tab order and radio groups, and then sends WM_INITDIALOG, which fills the
 * controls and sets the focus. Clicks arrive through WindowProc at OnCommand, and from there OK
 * and Cancel lead to EndDialog, whose flag and result DoModal hands to its wait loop. The
 * functions that take a control id share one lookup, GetDlgItem, and tolerate a missing control.
 */
#include "platform/win/ui/CDialog.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CDialogWidget.h"
#include "platform/win/ui/MessageBoxPresenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A null control gives false, so ArrangeControls can pass items that have no widget. The style is
// the one stored on the control when it was made.
bool isAutoRadio(const QWidget* control)
{
    return qobject_cast<const QRadioButton*>(control) &&
           (CDialogControls::ControlStyle(control) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// The arrows move the focus within a group of auto radio buttons, choosing the button they
// reach, wrapping at the ends; only the group's first button is a Tab stop.
class RadioGroupArrows : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        int step = 0;
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
                step = 1;
            else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
                step = -1;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        QButtonGroup* group = button ? button->group() : nullptr;
        if (step == 0 || !group)
            return false;
        const QList<QAbstractButton*> buttons = group->buttons();
        const qsizetype count = buttons.size();
        const qsizetype at = buttons.indexOf(button);
        for (qsizetype n = 1; n < count; ++n) {
            // Adding count * n keeps the index from going negative: from button 0 of 3 going up, n
            // = 1 gives (0 - 1 + 3) % 3 = 2, the last one. Disabled and hidden buttons are passed
            // over.
            QAbstractButton* next = buttons[(at + step * n + count * n) % count];
            if (next->isEnabled() && next->isVisible()) {
                next->setFocus(Qt::OtherFocusReason);
                // click() emits clicked as the mouse does, so the dialog also gets its WM_COMMAND;
                // setChecked would not emit it.
                next->click();
                break;
            }
        }
        return true;
    }
};

} // namespace

CDialog::CDialog(WORD templateId, CWnd* pParent) : m_wTemplateId(templateId), m_pParentWnd(pParent)
{
}

CDialog::~CDialog() = default;

BOOL CDialog::Create(CWnd* pParent)
{
    return CreateDialogWindow(pParent ? pParent : m_pParentWnd, false);
}

BOOL CDialog::CreateDialogWindow(CWnd* pParent, bool bModal)
{
    if (IsWindow())
        return FALSE;
    m_pReader = std::make_unique<CDialogTemplateReader>(m_wTemplateId);
    if (!m_pReader->IsLoaded()) {
        m_templateError = m_pReader->GetLoadError();
        return FALSE;
    }
    const CDialogTemplate& t = *m_pReader->GetTemplate();
    m_pUnits.emplace(*m_pReader->GetUnits());
    const bool child = t.m_dwStyle & WS_CHILD;
    std::unique_ptr<QWidget> widget;
    if (child) {
        // Made inside its parent from the start, so that it never is a window of its own.
        auto* parentWindow = dynamic_cast<CWidgetWnd*>(pParent);
        widget = std::make_unique<QWidget>(parentWindow ? parentWindow->GetWidget() : nullptr);
    } else
        widget = std::make_unique<CDialogWidget>();
    widget->setFont(CDialogUnits::TemplateFont(t));
    widget->resize(m_pUnits->MapSize(t.m_cx, t.m_cy));
    if (!child) {
        widget->setFixedSize(widget->size());
        widget->setWindowModality(bModal ? Qt::ApplicationModal : Qt::NonModal);
    }
    // Cleared before WM_INITDIALOG is sent, so an EndDialog called from OnInitDialog is still on
    // record when DoModal starts its loop.
    m_bEnded = false;
    if (!CreateVisible(std::move(widget), t.m_strTitle.toStdString(),
                       pParent ? pParent->GetSafeHwnd() : HWND{}))
        return FALSE;
    if (auto* dialog = dynamic_cast<CDialogWidget*>(GetWidget()))
        dialog->SetOwner(GetSafeHwnd());
    if (!child)
        CenterWindow(pParent);
    // The order matters: ArrangeControls looks up the widgets made here, and OnInitDialog may rely
    // on both controls and radio groups being in place.
    m_pReader->CreateItems(*this);
    ArrangeControls();
    SendMessage(WM_INITDIALOG);
    if (t.m_dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::ArrangeControls()
{
    const int count = m_pReader->GetItemCount();
    std::vector<QWidget*> controls;
    for (int n = 0; n < count; ++n)
        controls.push_back(m_pReader->FindItemWindow(n, *this));

    // Focus order is template order.
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (!control || control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // Auto radio buttons are exclusive within their WS_GROUP run.
    QButtonGroup* group = nullptr;
    auto* arrows = new RadioGroupArrows(GetWidget());
    for (int n = 0; n < count; ++n) {
        // Tested before the radio check, since any control with WS_GROUP ends the run: radio A
        // (WS_GROUP), radio B, button (WS_GROUP), radio C gives the groups {A, B} and {C}.
        if (m_pReader->GetItemStyle(n) & WS_GROUP)
            group = nullptr;
        if (!isAutoRadio(controls[static_cast<std::size_t>(n)]))
            continue;
        if (!group) {
            group = new QButtonGroup(GetWidget());
            group->setExclusive(true);
        }
        group->addButton(qobject_cast<QAbstractButton*>(controls[static_cast<std::size_t>(n)]));
        controls[static_cast<std::size_t>(n)]->installEventFilter(arrows);
    }
}

INT_PTR CDialog::DoModal()
{
    if (!IsWindow() && !CreateDialogWindow(m_pParentWnd, true))
        return -1;
    CDialogWidget::RunModal(*this, m_bEnded, m_nResult);
    return m_nResult;
}

// The result is stored before the flag, so a caller that sees the dialog ended finds a valid
// result. The window is only hidden here, not destroyed.
void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    ShowWindow(SW_HIDE);
}

void CDialog::MapDialogRect(QRect& rect) const
{
    const QRect mapped = m_pUnits->MapRect(rect.x(), rect.y(), rect.width(), rect.height());
    rect = mapped;
}

// The id is cut to 16 bits like the stored ones, so -1 finds a control with id 65535.
QWidget* CDialog::GetDlgItem(int id) const
{
    return CDialogControls::FindControl(GetWidget(), static_cast<WORD>(id));
}

std::string CDialog::GetDlgItemText(int id) const
{
    return CDialogControls::GetText(GetDlgItem(id)).toStdString();
}

void CDialog::SetDlgItemText(int id, const std::string& text)
{
    CDialogControls::SetText(GetDlgItem(id), QString::fromStdString(text));
}

// Only whole numbers count after trimming: " 42 " gives 42, "42 m" gives 0. With bSigned, -5 comes
// back as the UINT 4294967291. Since 0 is also a valid number, only *pTranslated tells a failure
// apart.
UINT CDialog::GetDlgItemInt(int id, BOOL* pTranslated, BOOL bSigned) const
{
    bool ok = false;
    const QString text = CDialogControls::GetText(GetDlgItem(id)).trimmed();
    const UINT value = bSigned ? static_cast<UINT>(text.toInt(&ok)) : text.toUInt(&ok);
    if (pTranslated)
        *pTranslated = ok ? TRUE : FALSE;
    return ok ? value : 0;
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL bSigned)
{
    const QString text =
        bSigned ? QString::number(static_cast<int>(value)) : QString::number(value);
    CDialogControls::SetText(GetDlgItem(id), text);
}

// Check boxes know three states, other buttons two, for which every nonzero nCheck means checked.
// No clicked signal is emitted, so the dialog gets no BN_CLICKED for it.
void CDialog::CheckDlgButton(int id, UINT nCheck)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (auto* box = qobject_cast<QCheckBox*>(button))
        box->setCheckState(nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : nCheck                    ? Qt::Checked
                                                       : Qt::Unchecked);
    else if (button)
        button->setChecked(nCheck != BST_UNCHECKED);
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    // Asked first, because Qt's isChecked is also true for a partially checked box.
    if (auto* box = qobject_cast<QCheckBox*>(button))
        if (box->checkState() == Qt::PartiallyChecked)
            return BST_INDETERMINATE;
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Both ends are included and ids without a button are skipped. In an exclusive group Qt
    // refuses to uncheck the checked button, and it is checking checkId that clears it; radio
    // buttons outside a group are cleared by the loop itself.
    for (int id = firstId; id <= lastId; ++id)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
            button->setChecked(id == checkId);
}

BOOL CDialog::EnableDlgItem(int id, BOOL bEnable)
{
    QWidget* control = GetDlgItem(id);
    if (!control)
        return FALSE;
    const BOOL wasDisabled = control->isEnabled() ? FALSE : TRUE;
    control->setEnabled(bEnable);
    return wasDisabled;
}

void CDialog::GotoDlgCtrl(QWidget* control)
{
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::ReportValidationFailure(const std::string& message, QWidget* /*control*/)
{
    MessageBoxOwned(this, message, GetWidget()->windowTitle().toStdString(),
                    MB_OK | MB_ICONEXCLAMATION);
}

// An override that sets the focus itself returns FALSE, which keeps WindowProc from moving it.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    const WORD id = LOWORD(wParam);
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        if (OnInitDialog()) {
            for (int n = 0; n < m_pReader->GetItemCount(); ++n) {
                QWidget* control = m_pReader->FindItemWindow(n, *this);
                // isHidden asks for the control's own state; isVisible would be false for all of
                // them while the dialog is not yet shown.
                if (control && (m_pReader->GetItemStyle(n) & WS_TABSTOP) && control->isEnabled() &&
                    !control->isHidden()) {
                    control->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        return TRUE;
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    // Sent through the virtual OnCommand and not to CWidgetWnd, so an OnCancel that does not call
    // EndDialog keeps the dialog open.
    case WM_CLOSE:
        // The close box of a dialog is its Cancel.
        OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    default:
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
}
