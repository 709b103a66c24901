/*
 * Runs a window that shows one of several child dialogs at a time, chosen by a tab row or by
 * wizard buttons. Create and DoModal both go through CreateSheet, whose OnCreate measures the
 * pages, places the controls and activates the start page, so pages must be added first. Tab
 * clicks, shortcuts and Next or Back ask the shown page's OnKillActive before ActivatePage
 * switches and records the new index in m_nActive. Button clicks arrive as WM_COMMAND in
 * OnCommand, which ends the sheet through EndDialog.
 */
#include "platform/win/ui/CPropertySheet.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CDialogWidget.h"
#include "platform/win/ui/CPropertyPage.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>

namespace {

std::string loadCaption(UINT id)
{
    return CResourceModuleStack::Process().Current().LoadString(id).value_or(std::string());
}

} // namespace

CPropertySheet::CPropertySheet(UINT captionId, CWnd* pParent, UINT selectPage)
    : CPropertySheet(loadCaption(captionId), pParent, selectPage)
{
}

CPropertySheet::CPropertySheet(std::string caption, CWnd* pParent, UINT selectPage)
    : m_strCaption(std::move(caption)), m_pParentWnd(pParent),
      m_nStartPage(static_cast<int>(selectPage))
{
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
    page->m_pSheet = this;
    // Without a tab row yet the page is only listed; CreateTabRow later adds a tab for each listed
    // page.
    if (m_pTabRow)
        m_pTabRow->addTab(QString::fromStdString(page->GetCaption()));
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

QWidget* CPropertySheet::GetDlgItem(int id) const
{
    return CDialogControls::FindControl(GetWidget(), static_cast<WORD>(id));
}

BOOL CPropertySheet::Create(CWnd* pParent)
{
    if (!CreateSheet(pParent ? pParent : m_pParentWnd, false))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    // A sheet that already has its window is run as it is; -1 tells the caller that no window
    // could be made.
    if (!IsWindow() && !CreateSheet(m_pParentWnd, true))
        return -1;
    // The pages' windows end with the sheet's.
    CDialogWidget::RunModal(*this, m_bEnded, m_nResult);
    return m_nResult;
}

BOOL CPropertySheet::CreateSheet(CWnd* pParent, bool bModal)
{
    if (IsWindow() || m_pages.empty())
        return FALSE;
    // A start page out of range falls back to the first: with 3 pages, 5 becomes 0. This must
    // precede OnCreate, which takes its units and its first page from this index.
    if (m_nStartPage < 0 || m_nStartPage >= GetPageCount())
        m_nStartPage = 0;
    auto widget = std::make_unique<CDialogWidget>();
    widget->setWindowModality(bModal ? Qt::ApplicationModal : Qt::NonModal);
    m_bEnded = false;
    // No page is active yet, so the first ActivatePage finds none to hide.
    m_nActive = -1;
    if (!CreateVisible(std::move(widget), m_strCaption, pParent ? pParent->GetSafeHwnd() : HWND{}))
        return FALSE;
    static_cast<CDialogWidget*>(GetWidget())->SetOwner(GetSafeHwnd());
    if (OnCreate() == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// The sheet's own margins and buttons are measured in the start page's font, so they match the
// page in it; the application font serves when that template cannot be loaded.
CDialogUnits CPropertySheet::StartPageUnits() const
{
    if (const CPropertyPage* page = GetPage(m_nStartPage)) {
        CDialogTemplateReader reader(page->GetTemplateId());
        if (reader.IsLoaded())
            return CDialogUnits(CDialogUnits::TemplateFont(*reader.GetTemplate()));
    }
    return CDialogUnits(QGuiApplication::font());
}

QTabBar* CPropertySheet::CreateTabRow()
{
    QWidget* control =
        CDialogControls::Create("SysTabControl32", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                                QString(), kTabRowId, GetWidget());
    m_pTabRow = qobject_cast<QTabBar*>(control);
    if (!m_pTabRow)
        return nullptr;
    m_pTabRow->setGeometry(0, 0, 100, 10);
    for (const CPropertyPage* page : m_pages)
        m_pTabRow->addTab(QString::fromStdString(page->GetCaption()));
    // Connected only after the tabs are in: QTabBar makes the first tab added the current one and
    // signals it, which would activate a page before the page area is set.
    QObject::connect(m_pTabRow, &QTabBar::currentChanged, m_pTabRow,
                     [this](int index) { OnTabChanged(index); });
    // Ctrl+Tab and Ctrl+PageDown go to the next page, with Shift or PageUp to the one before,
    // wherever the focus is in the sheet; the page being left may refuse as on a tab click.
    const std::pair<QKeySequence, int> steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}, // Qt tries it for Backtab too
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& [keys, step] : steps) {
        auto* shortcut = new QShortcut(keys, GetWidget());
        // Adding count keeps the sum from going negative: from page 0 of 3, step -1 gives (0 - 1 +
        // 3) % 3 = 2, the last page. Setting the tab's index goes on through OnTabChanged, which
        // is where a refusal is handled.
        QObject::connect(shortcut, &QShortcut::activated, m_pTabRow, [this, step = step] {
            const int count = GetPageCount();
            if (count > 1)
                m_pTabRow->setCurrentIndex((m_nActive + step + count) % count);
        });
    }
    return m_pTabRow;
}

// A click is sent to the sheet's window as a message and so reaches OnCommand through WindowProc.
// The lambda holds the window handle, not the sheet object.
QWidget* CPropertySheet::CreateButton(int id, const std::string& text, bool bDefault)
{
    const HWND hWnd = GetSafeHwnd();
    return CDialogControls::Create("BUTTON",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                                       (bDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                   QString::fromStdString(text), static_cast<WORD>(id), GetWidget(),
                                   [hWnd](UINT message, WPARAM wParam, LPARAM lParam) {
                                       ::SendMessage(hWnd, message, wParam, lParam);
                                   });
}

int CPropertySheet::OnCreate()
{
    const CDialogUnits units = StartPageUnits();
    // The page area fits the largest page, each measured in its own font.
    QSize area(0, 0);
    // Width and height grow separately: pages of 200x100 and 150x180 give an area of 200x180. A
    // template that cannot be measured adds nothing.
    for (const CPropertyPage* page : m_pages) {
        CDialogTemplateReader reader(page->GetTemplateId());
        QSize size = reader.GetSize();
        if (reader.MapSize(size))
            area = area.expandedTo(size);
    }
    const QSize margin = units.MapSize(7, 7);
    const QSize button = units.MapSize(50, 14);
    const int gap = units.MapSize(4, 0).width();
    int top = margin.height();
    if (!m_bWizard) {
        if (!CreateTabRow())
            return -1;
        m_pTabRow->setGeometry(margin.width(), top, area.width(), m_pTabRow->sizeHint().height());
        top += m_pTabRow->height();
    }
    SetPageRect(QRect(QPoint(margin.width(), top), area));

    const auto buttons = StandardButtons(m_bWizard);
    // QRect's bottom() and right() name the last pixel inside, hence the + 1 here and below.
    const int y = m_rcPage.bottom() + 1 + margin.height();
    // Finish shares Next's place.
    const int placed = static_cast<int>(buttons.size()) - (m_bWizard ? 1 : 0);
    // Right-aligns the row with the page area. With the area ending at 400, three buttons of 75
    // and a gap of 6, x starts at 400 - 3 * 81 + 6 = 163; the buttons stand at 163, 244 and 325,
    // and the last ends at 400.
    int x = m_rcPage.right() + 1 - placed * (button.width() + gap) + gap;
    for (const auto& [id, text] : buttons) {
        QWidget* control = CreateButton(id, text, id == IDOK || id == ID_WIZNEXT);
        if (id == ID_WIZFINISH) {
            control->setGeometry(GetDlgItem(ID_WIZNEXT)->geometry());
            control->hide();
            continue;
        }
        control->setGeometry(QRect(QPoint(x, y), button));
        x += button.width() + gap;
    }
    // Disabled before the start page is activated, so a page that calls SetModified while being
    // activated still enables it.
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW))
        apply->setEnabled(false);
    GetWidget()->setFixedSize(m_rcPage.right() + 1 + margin.width(),
                              y + button.height() + margin.height());
    if (!ActivatePage(m_nStartPage))
        return -1;
    if (m_bWizard)
        SetWizardButtons(PSWIZB_NEXT);
    CenterWindow(CWnd::FromHandle(GetParent()));
    return 0;
}

// The order is the order on the screen from left to right. Next must come before Finish, because
// OnCreate copies the geometry of the Next button it has already made.
std::vector<std::pair<int, std::string>> CPropertySheet::StandardButtons(bool bWizard)
{
    if (bWizard)
        return {{ID_WIZBACK, "< &Back"},
                {ID_WIZNEXT, "&Next >"},
                {ID_WIZFINISH, "&Finish"},
                {IDCANCEL, "Cancel"}};
    return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
}

// Shows a page without asking the one being left; callers that need its consent call OnKillActive
// first. A page's window is created on its first activation, and a failure there returns before
// the shown page is hidden or m_nActive changes.
BOOL CPropertySheet::ActivatePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return FALSE;
    if (!page->IsWindow() && !page->CreatePage(*this))
        return FALSE;
    if (m_bWizard) {
        // Each page moved to may name another; a chain longer than the pages is a loop, which
        // ends on the page it reached.
        for (int hops = 0; hops < GetPageCount(); ++hops) {
            // An answer that matches no page's template ends the chain on the page reached. With 3
            // pages where A and B name each other, starting at A the three hops go to B, A and B,
            // and B is shown.
            const LRESULT redirect = page->OnWizardActivate();
            const int target = redirect != 0 ? FindPageByTemplate(redirect) : -1;
            if (target < 0)
                break;
            index = target;
            page = GetPage(index);
            if (!page->IsWindow() && !page->CreatePage(*this))
                return FALSE;
        }
    }
    if (CPropertyPage* current = GetActivePage(); current && current != page)
        current->ShowWindow(SW_HIDE);
    // Set after the old page was looked up and hidden, but before OnSetActive, so a handler that
    // asks for the active page gets the new one.
    m_nActive = index;
    page->GetWidget()->setGeometry(m_rcPage);
    // Runs while the page is still hidden, so its controls are refilled before the user sees them.
    // The answer is not used.
    page->OnSetActive();
    page->ShowWindow(SW_SHOW);
    if (m_pTabRow) {
        // Moving the tab from code must not come back through OnTabChanged.
        const QSignalBlocker blocker(m_pTabRow);
        m_pTabRow->setCurrentIndex(index);
    }
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index == m_nActive)
        return TRUE;
    // Checked before OnKillActive, so the shown page is not made to take its data for a move that
    // cannot happen.
    if (!GetPage(index))
        return FALSE;
    if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return FALSE;
    return ActivatePage(index);
}

void CPropertySheet::OnTabChanged(int index)
{
    // By the time this signal arrives the tab row already shows the new tab, so a refusal has to
    // move it back.
    if (!SetActivePage(index) && m_pTabRow) {
        // The page refused to be left: the tab row stays on it.
        const QSignalBlocker blocker(m_pTabRow);
        m_pTabRow->setCurrentIndex(m_nActive);
    }
}

// Next and Finish share one place, so exactly one of them is made visible. For example,
// PSWIZB_BACK | PSWIZB_DISABLEDFINISH enables Back, hides Next and shows Finish grayed. On a sheet
// with tabs these buttons do not exist and the call does nothing.
void CPropertySheet::SetWizardButtons(DWORD flags)
{
    QWidget* back = GetDlgItem(ID_WIZBACK);
    QWidget* next = GetDlgItem(ID_WIZNEXT);
    QWidget* finish = GetDlgItem(ID_WIZFINISH);
    if (!back || !next || !finish)
        return;
    back->setEnabled(flags & PSWIZB_BACK);
    const bool finishing = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    next->setVisible(!finishing);
    next->setEnabled(flags & PSWIZB_NEXT);
    finish->setVisible(finishing);
    finish->setEnabled(flags & PSWIZB_FINISH);
    // Enter presses the one of the two that shows.
    if (auto* button = qobject_cast<QPushButton*>(next))
        button->setDefault(!finishing);
    if (auto* button = qobject_cast<QPushButton*>(finish))
        button->setDefault(finishing);
}

// Records the result and hides the window without destroying it here; DoModal hands both members
// to RunModal and returns the result.
void CPropertySheet::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    ShowWindow(SW_HIDE);
}

void CPropertySheet::PageModified()
{
    // Counted over all pages, so one page clearing its flag does not gray Apply while another
    // still has changes.
    bool modified = false;
    for (const CPropertyPage* page : m_pages)
        modified = modified || page->IsModified();
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW))
        apply->setEnabled(modified);
}

void CPropertySheet::ApplyAll()
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* page = m_pages[i];
        // Pages never shown have no window and nothing to apply. When a page refuses, it is
        // brought to the front; those before it have already applied, and Apply keeps its state.
        if (page->IsWindow() && !page->OnApply()) {
            ActivatePage(static_cast<int>(i));
            return;
        }
    }
    PageModified();
}

void CPropertySheet::OnWizard(int id)
{
    CPropertyPage* page = GetActivePage();
    if (!page)
        return;
    if (id == ID_WIZFINISH) {
        if (page->OnWizardFinish())
            EndDialog(ID_WIZFINISH);
        return;
    }
    const LRESULT answer = id == ID_WIZNEXT ? page->OnWizardNext() : page->OnWizardBack();
    if (answer == -1)
        return;
    // From page 1, Next with answer 0 goes to 2 and Back to 0. An answer that names no page's
    // template also falls back to this neighbour.
    int target = m_nActive + (id == ID_WIZNEXT ? 1 : -1);
    if (answer != 0)
        if (const int named = FindPageByTemplate(answer); named >= 0)
            target = named;
    // Back on the first page and Next on the last have no target, and then OnKillActive is not
    // asked.
    if (!GetPage(target))
        return;
    if (!page->OnKillActive())
        return;
    ActivatePage(target);
}

int CPropertySheet::FindPageByTemplate(LRESULT templateId) const
{
    // If several pages use the same template, the first one added is found.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->GetTemplateId() == templateId)
            return i;
    return -1;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        // A wizard has no OK: Enter while neither Next nor Finish can be pressed does nothing.
        if (m_bWizard)
            return TRUE;
        // Asked before the OnApply calls, since by default it is what brings the shown page's
        // controls into its data.
        if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
            return TRUE;
        for (CPropertyPage* page : m_pages)
            if (page->IsWindow() && !page->OnApply())
                return TRUE;
        EndDialog(IDOK);
        return TRUE;
    case ID_APPLY_NOW:
        if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
            return TRUE;
        ApplyAll();
        return TRUE;
    case IDCANCEL:
        // Only the shown page can veto, and it is asked before any page's OnReset, so a refused
        // Cancel has reset nothing.
        if (CPropertyPage* page = GetActivePage(); page && !page->OnQueryCancel())
            return TRUE;
        for (CPropertyPage* page : m_pages)
            if (page->IsWindow())
                page->OnReset();
        EndDialog(IDCANCEL);
        return TRUE;
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH:
        OnWizard(LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_CLOSE:
        // Closing the window takes the same path as the Cancel button, including the page's veto.
        // The message is not passed to the base class.
        OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    default:
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
}
