/*
 * Builds a property sheet from a dialog template. SetLayoutTemplate loads the template; OnCreate
 * later turns it into controls, a page rectangle and a tab row, and PlaceSheet then sizes and
 * positions the window. The order matters: the start page must exist before its units can scale
 * anything, and the controls must exist before the page area can be looked up among them. Without
 * a loaded template OnCreate hands over to the base class.
 */
#include "platform/win/ui/CTemplatePropertySheet.h"

#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CPropertyPage.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTabBar>

CTemplatePropertySheet::CTemplatePropertySheet(UINT captionId, CWnd* pParent, UINT selectPage)
    : CPropertySheet(captionId, pParent, selectPage)
{
}

CTemplatePropertySheet::~CTemplatePropertySheet() = default;

BOOL CTemplatePropertySheet::SetLayoutTemplate(WORD templateId, WORD pageAreaId)
{
    m_pLayout = std::make_unique<CDialogTemplateReader>(templateId);
    m_wPageAreaId = pageAreaId;
    // Dropping the reader here is what makes OnCreate fall back to the base layout.
    if (!m_pLayout->IsLoaded()) {
        m_pLayout.reset();
        return FALSE;
    }
    return TRUE;
}

int CTemplatePropertySheet::OnCreate()
{
    if (!m_pLayout)
        return CPropertySheet::OnCreate();
    QWidget* sheet = GetWidget();
    // The sheet keeps only moving and closing of the window menu's commands.
    sheet->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The start page first: its font and dialog units lay out the sheet.
    if (!ActivatePage(GetStartPage()))
        return -1;
    const CDialogUnits units = StartPageUnits();
    if (CPropertyPage* page = GetActivePage())
        sheet->setFont(page->GetWidget()->font());

    for (int n = 0; n < m_pLayout->GetItemCount(); ++n) {
        // An item that yields no control or no window is skipped, and the rest are still placed.
        if (!m_pLayout->CreateItem(n, *this, m_b3d))
            continue;
        QWidget* control = m_pLayout->FindItemWindow(n, *this);
        if (!control)
            continue;
        const QPoint pos = m_pLayout->GetItemPos(n);
        const QSize size = m_pLayout->GetItemSize(n);
        control->setGeometry(units.MapRect(pos.x(), pos.y(), size.width(), size.height()));
        control->setFont(sheet->font());
    }
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW))
        apply->setEnabled(false);

    QTabBar* tabs = CreateTabRow();
    if (!tabs)
        return -1;

    // The page area, and the tab row on top of it (placed twice: the row's height may change
    // with its width).
    QWidget* area = GetDlgItem(m_wPageAreaId);
    // Without a control of that id the pages get the whole sheet.
    const QRect pageRect = area ? area->geometry() : QRect(QPoint(0, 0), sheet->size());
    SetPageRect(pageRect);
    for (int pass = 0; pass < 2; ++pass) {
        const int height = tabs->sizeHint().height();
        // For a page area at left 7, top 30, width 200 and a row 22 high, the row goes to x 6, y 8
        // and is 203 wide, ending just above the pages.
        tabs->setGeometry(pageRect.left() - 1, pageRect.top() - height, pageRect.width() + 3,
                          height);
    }
    // The first activation came before the page rectangle was known; this one follows SetPageRect.
    ActivatePage(GetStartPage());
    tabs->setFocus(Qt::OtherFocusReason);
    PlaceSheet(units);
    return 0;
}

// Needs m_pLayout, which OnCreate has checked before it calls this.
void CTemplatePropertySheet::PlaceSheet(const CDialogUnits& units)
{
    QWidget* sheet = GetWidget();
    const QPoint pos = m_pLayout->GetPos();
    const QSize size = m_pLayout->GetSize();
    QRect rect = units.MapRect(pos.x(), pos.y(), size.width(), size.height());
    // The template's position counts from the corner of the parent's frame; without a parent
    // widget it stays a screen position.
    if (auto* parent = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(GetParent())))
        if (parent->GetWidget())
            rect.translate(parent->GetWidget()->frameGeometry().topLeft());
    if (m_pLayout->GetStyle() & WS_CAPTION)
        rect.translate(0, sheet->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // Onto the screen: left, right, top, bottom in that order.
    const QScreen* screen = sheet->screen() ? sheet->screen() : QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    if (rect.left() < full.left())
        rect.moveLeft(full.left());
    // The moves keep the size: on a screen 1024 wide, a sheet 300 wide at x 900 ends at 1199, and
    // moveRight(1023) puts it at x 724.
    if (rect.right() > full.right())
        rect.moveRight(full.right());
    if (rect.top() < full.top())
        rect.moveTop(full.top());
    if (rect.bottom() > full.bottom())
        rect.moveBottom(full.bottom());
    sheet->setFixedSize(rect.size());
    sheet->move(rect.topLeft());
}
