// The panel's layouts: switching, the window's shape, painting the background, the meter
// strings, the accelerators, and changing the skin.
#include "panel/CControlBitmapTable.h"
#include "panel/CControlPanel.h"
#include "panel/CControlVUMeter.h"
#include "panel/CPanelAddressList.h"
#include "panel/CPanelCallDisplay.h"
#include "panel/CSkinBracket.h"
#include "panel/CSkinRegion.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CAcceleratorTable.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/VirtualKeys.h"
#include "resources/module/ResourceIds.h"
#include "uisupport/BitmapHelpers.h"
#include "uisupport/CWaitCursor.h"
#include "uisupport/MessageBox.h"
#include "windows/CTreeWnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <cstdio>

namespace {

constexpr UINT kCaptionItem = 5073;
constexpr UINT kSpeakerMeter = 5065;
constexpr UINT kMicrophoneMeter = 5066;
constexpr WORD kTransparentColourString = 2107;

bool LayoutExists(const CPanelApp& app, UINT nLayout)
{
    CSkinBracket bracket(app.resources, app.settings);
    return nLayout <= 0xFFFF && CDialogTemplateReader(static_cast<WORD>(nLayout)).IsLoaded();
}

// "a,b" of a corner string; nothing when the string is missing or does not read.
QSize ReadCorner(const CResourceModule& module, UINT nId)
{
    const auto text = module.LoadString(nId);
    int a = 0, b = 0;
    if (!text || std::sscanf(text->c_str(), "%d,%d", &a, &b) != 2 || a < 0 || b < 0)
        return {0, 0};
    return {a, b};
}

} // namespace

UINT CControlPanel::LayoutStringId(UINT nLayout, UINT k)
{
    return (nLayout * 100 + 2000 + k) % 65536;
}

BOOL CControlPanel::IsVoiceMailLayout() const
{
    return m_nCurrentLayout == 6100 || m_nCurrentLayout == 6101 ? TRUE : FALSE;
}

BOOL CControlPanel::IsAdvancedCpi() const
{
    const std::string strName = m_app.settings.GetCurrentCpiName().value_or(std::string());
    return QString::fromStdString(strName).compare(QLatin1String("Sleekset Advanced"),
                                                   Qt::CaseInsensitive) == 0
               ? TRUE
               : FALSE;
}

QRect CControlPanel::WindowRect() const
{
    const QWidget* widget = GetWidget();
    return widget ? widget->geometry() : QRect();
}

void CControlPanel::MoveWindowTo(const QRect& rect)
{
    if (QWidget* widget = GetWidget())
        widget->setGeometry(rect);
}

void CControlPanel::SwitchLayout(UINT nFamily, UINT nAnchorId)
{
    SetLayout(nFamily + m_nCurrentLayout % 100, nAnchorId);
}

void CControlPanel::SetLayout(UINT nLayout, UINT nAnchorId)
{
    if (nLayout == 6400)
        nLayout = kPhoneLayout;
    if (nLayout == m_nCurrentLayout)
        return;
    CWaitCursor wait;
    // One bracket around the switch: each step's own finds the skin open.
    CSkinBracket skin(m_app.resources, m_app.settings);
    if (!LayoutExists(m_app, nLayout)) {
        // A missing layout falls back to the phone family with the same in-call offset, else to
        // the phone layout itself; each is asked for directly, so a skin that lacks them both
        // cannot send the switch round in circles.
        const UINT nInCall = kPhoneLayout + m_nCurrentLayout % 100;
        if (nInCall != nLayout && LayoutExists(m_app, nInCall))
            SetLayout(nInCall, 0);
        else if (nLayout != kPhoneLayout && LayoutExists(m_app, kPhoneLayout))
            SetLayout(kPhoneLayout, 0);
        return;
    }

    QWidget* widget = GetWidget();
    const QRect oldWindow = WindowRect();
    std::optional<QPoint> anchorBefore;
    CChildWnd* anchor = nAnchorId ? GetControl(nAnchorId) : nullptr;
    if (anchor && anchor->IsWindowVisible())
        anchorBefore = oldWindow.topLeft() + anchor->GetWindowRect().topLeft();

    const UINT nOldLayout = m_nCurrentLayout;
    m_nCurrentLayout = nLayout;
    QSize size;
    {
        CSkinBracket bracket(m_app.resources, m_app.settings);
        size = CDialogTemplateReader(static_cast<WORD>(nLayout)).GetSize();
    }
    // The new layout's background: the whole picture is drawn again, marked so before the
    // controls move and show, so that what each of them marks adds nothing to the region.
    RedrawPicture();
    if (nOldLayout != kNoLayout)
        HideChildControls(nOldLayout);
    ShowChildControls(nLayout);

    QPoint position = oldWindow.topLeft();
    const bool bMinimized = widget && widget->isMinimized();
    if (anchorBefore && !bMinimized && anchor->IsWindowVisible())
        position += *anchorBefore - (oldWindow.topLeft() + anchor->GetWindowRect().topLeft());
    else if (size.width() != oldWindow.width())
        position.setX(oldWindow.left() + oldWindow.width() - size.width());

    m_bBackgroundsPending = TRUE;
    ReadMeterStrings(nLayout);
    InitializeChildBackgrounds();
    m_pAddressList->ShowInWindow();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    position.setX(std::max(0, std::min(position.x(), screen.width() - size.width())));
    position.setY(std::max(0, std::min(position.y(), screen.height() - size.height())));
    MoveWindowTo(QRect(position, size));

    QRegion region;
    CalcWindowRegion(region, QRect(QPoint(0, 0), size));
    SetWindowShape(region);
    Invalidate();
    InstallAccelerators(nLayout);
    if (m_pCallDisplay)
        m_pCallDisplay->OnLayoutChanged(nLayout);
}

void CControlPanel::SetWindowShape(const QRegion& region)
{
    m_windowShape = region;
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // The shape goes to the window itself: a widget mask would also clip every paint to it,
    // which costs a rounded shape many times the painting.
    widget->winId();
    if (QWindow* window = widget->windowHandle())
        window->setMask(region);
}

void CControlPanel::HideChildControls(UINT nLayout)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    CDialogTemplateReader layout(static_cast<WORD>(nLayout));
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        if (CChildWnd* control = GetControl(layout.GetItemId(i)))
            control->ShowWindow(SW_HIDE);
    }
}

void CControlPanel::ShowChildControls(UINT nLayout)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    CDialogTemplateReader layout(static_cast<WORD>(nLayout));
    // A layout without a caption item has none: the panel cannot be dragged by it.
    m_captionRect = QRect();
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const QRect rect(layout.GetItemPos(i), layout.GetItemSize(i));
        const UINT nID = layout.GetItemId(i);
        if (CChildWnd* control = GetControl(nID)) {
            control->MoveWindow(rect, FALSE);
            control->ShowWindow(SW_SHOWNORMAL);
        } else if (nID == kCaptionItem) {
            m_captionRect = rect;
        }
    }
}

void CControlPanel::InitializeChildBackgrounds()
{
    m_pendingBackgrounds.clear();
    for (UINT nID :
         {5001u, 5002u, 5003u, 5065u, 5074u, 5066u, 5075u, 5036u, 5050u, 5092u, 5093u, 5126u}) {
        if (GetControl(nID))
            m_pendingBackgrounds.push_back(nID);
    }
}

void CControlPanel::ReadMeterStrings(UINT nLayout)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    const auto meter = [&](UINT k, UINT nMeterId, int& nStep) {
        int nMin = 0, nMax = 100, nSteps = 10;
        const auto text = bracket.Module().LoadString(LayoutStringId(nLayout, k));
        // A string that is not three numbers, with an empty range or no steps, gives the
        // defaults: nothing divides by zero later.
        if (!text || std::sscanf(text->c_str(), "%d,%d,%d", &nMin, &nMax, &nSteps) != 3 ||
            nMax <= nMin || nSteps <= 0) {
            nMin = 0;
            nMax = 100;
            nSteps = 10;
        }
        nStep = (nMax - nMin) / nSteps;
        if (auto* vu = dynamic_cast<CControlVUMeter*>(GetControl(nMeterId)))
            vu->SetRange(nMin, nMax);
    };
    meter(4, kSpeakerMeter, m_nSpeakerStep);
    meter(5, kMicrophoneMeter, m_nMicrophoneStep);
}

BOOL CControlPanel::CalcWindowRegion(QRegion& region, const QRect& client)
{
    CWaitCursor wait;
    CSkinBracket bracket(m_app.resources, m_app.settings);
    const CResourceModule& module = bracket.Module();
    if (m_nCurrentLayout > 0xFFFF)
        return FALSE;
    const WORD nLayout = static_cast<WORD>(m_nCurrentLayout);
    if (auto data = module.Find(CResourceName::FromText("REGION"), nLayout)) {
        if (auto shape = CSkinRegion::FromRegionData(data.value())) {
            region = *shape;
            return TRUE;
        }
    }
    std::array<QSize, 4> corners;
    for (UINT k = 0; k < 4; ++k)
        corners[k] = ReadCorner(module, LayoutStringId(m_nCurrentLayout, k));
    std::optional<QRgb> transparent;
    if (const auto text = module.LoadString(kTransparentColourString)) {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(text->c_str(), "%d,%d,%d", &r, &g, &b) == 3)
            transparent = qRgb(r & 0xFF, g & 0xFF, b & 0xFF);
    }
    const QImage& background = Background();
    region = CSkinRegion::Build(client.size(), corners, background.isNull() ? nullptr : &background,
                                transparent);
    return TRUE;
}

void CControlPanel::InstallAccelerators(UINT nLayout)
{
    for (QShortcut* shortcut : m_accelerators)
        delete shortcut;
    m_accelerators.clear();
    QWidget* widget = GetWidget();
    CSkinBracket bracket(m_app.resources, m_app.settings);
    auto data = bracket.Module().Find(RT_ACCELERATOR, static_cast<WORD>(nLayout));
    if (!widget || !data)
        return;
    auto table = CAcceleratorTable::Parse(data.value());
    if (!table)
        return;
    const HWND hWnd = GetSafeHwnd();
    for (const Accelerator& entry : table.value().Entries()) {
        const QKeySequence keys = AcceleratorKeySequence(entry);
        if (keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(keys, widget);
        const WORD nID = entry.cmd;
        QObject::connect(shortcut, &QShortcut::activated, widget,
                         [hWnd, nID] { ::PostMessage(hWnd, WM_COMMAND, nID, 0); });
        m_accelerators.push_back(shortcut);
    }
}

const QImage& CControlPanel::Background()
{
    // Read once per layout: a layout switch and a skin change drop it.
    if (m_pBackground && m_nBackgroundLayout == m_nCurrentLayout)
        return *m_pBackground;
    CSkinBracket bracket(m_app.resources, m_app.settings);
    QByteArray dib;
    DibPalette palette;
    QImage image;
    if (m_nCurrentLayout <= 0xFFFF &&
        LoadDibWithPalette(bracket.Module(), static_cast<WORD>(m_nCurrentLayout), dib, palette))
        image = DibToRgb32Image(dib);
    m_pBackground = std::make_unique<QImage>(std::move(image));
    m_nBackgroundLayout = m_nCurrentLayout;
    return *m_pBackground;
}

void CControlPanel::OnPaint(QPainter& dc)
{
    const QImage& background = Background();
    if (!background.isNull()) {
        dc.drawImage(QPoint(0, 0), background);
        if (m_bBackgroundsPending)
            GiveOutBackgrounds(background);
    }
    PaintControls(dc);
}

void CControlPanel::GiveOutBackgrounds(const QImage& background)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    std::vector<UINT> waiting;
    for (UINT nID : m_pendingBackgrounds) {
        auto* control = dynamic_cast<CControlBitmapTable*>(GetControl(nID));
        if (!control)
            continue;
        if (!control->IsWindowVisible()) {
            waiting.push_back(nID);
            continue;
        }
        control->SetBackgroundBitmap(m_nCurrentLayout, control->GetWindowRect());
        control->Invalidate(TRUE);
    }
    // The lists draw their rows over the same picture.
    for (UINT nID : {5046u, CPanelAddressList::kAddressList}) {
        if (auto* list = dynamic_cast<CTreeWnd*>(GetControl(nID));
            list && list->IsWindowVisible()) {
            // The layout's picture, placed so that the list shows the part it covers.
            const QRect rect(-list->GetWindowRect().topLeft(), background.size());
            list->SetBackgroundBitmap(m_nCurrentLayout, &rect);
            list->Invalidate(TRUE);
        }
    }
    m_pendingBackgrounds = std::move(waiting);
    m_bBackgroundsPending = FALSE;
}

void CControlPanel::Invalidate()
{
    if (QWidget* panel = GetWidget())
        panel->update();
}

void CControlPanel::Repaint()
{
    if (QWidget* panel = GetWidget(); panel && panel->isVisible())
        panel->repaint();
}

void CControlPanel::RedrawPicture()
{
    if (auto* panel = dynamic_cast<CMessageWidget*>(GetWidget()))
        panel->Invalidate(false);
}

void CControlPanel::PaintControls(QPainter& dc)
{
    // The skinned controls are painted here, over the background and in their stacking order,
    // each clipped to its rectangle as its own paint would be unless it paints inside it; only
    // those in the part painted.
    const auto* panel = dynamic_cast<const CMessageWidget*>(GetWidget());
    if (!panel)
        return;
    const QRect painted = panel->PaintRegion().boundingRect();
    // A painter clipped already keeps its clip for each control.
    const bool bClipped = dc.hasClipping();
    dc.save();
    const QTransform origin = dc.transform();
    for (QObject* child : panel->children()) {
        // Most of the controls are hidden, those of the other layouts.
        if (!child->isWidgetType() || static_cast<QWidget*>(child)->isHidden())
            continue;
        const QRect rect = static_cast<QWidget*>(child)->geometry();
        if (!painted.isEmpty() && !painted.intersects(rect))
            continue;
        auto* widget = dynamic_cast<CMessageWidget*>(child);
        if (!widget || !widget->IsPaintedByParent())
            continue;
        const auto* control =
            dynamic_cast<const CControlBitmapTable*>(FromHandle(widget->GetWindow()));
        const QRect client(QPoint(0, 0), rect.size());
        if (bClipped)
            dc.save();
        dc.setTransform(QTransform(origin).translate(rect.x(), rect.y()));
        if (bClipped)
            dc.setClipRect(client, Qt::IntersectClip);
        else if (!control || !control->PaintsInside())
            dc.setClipRect(client);
        else if (dc.hasClipping())
            dc.setClipping(false);
        widget->PaintWith(dc);
        if (bClipped)
            dc.restore();
    }
    dc.restore();
}

LRESULT CControlPanel::OnChangeSkin(LPARAM lParam)
{
    // The atom goes in every case, whatever becomes of the change.
    const auto atom = static_cast<ATOM>(lParam);
    const std::string strNew = GlobalGetAtomName(atom).value_or(std::string());
    GlobalDeleteAtom(atom);
    const std::string strCurrent = m_app.settings.GetCurrentCpiName().value_or(std::string());
    if (strNew.empty() || QString::fromStdString(strNew).compare(QString::fromStdString(strCurrent),
                                                                 Qt::CaseInsensitive) == 0)
        return 1;
    CWaitCursor wait;
    Repaint();
    if (!m_app.settings.SetCurrentCpiName(strNew))
        return 1;
    // A skin without the phone layout cannot be shown: the old skin stays.
    if (!LayoutExists(m_app, kPhoneLayout)) {
        m_app.settings.SetCurrentCpiName(strCurrent);
        MessageBoxId(this, IDS_SKINS_NOT_LOADED, IDS_APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    m_pBackground.reset();
    RemoveForeignControls();
    CreateCpiControls();
    RedrawPicture();
    return 1;
}
