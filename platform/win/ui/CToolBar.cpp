/*
 * Builds a tool bar from a bitmap strip and a list of command ids, and keeps its buttons in step
 * with the program. Create cuts the images, makes one action per non-zero id and records the pairs
 * in m_buttons, which SetToolTips, Update and GetButton then work from. A click goes to the
 * callback given to Create, while state comes back through Update. Whether tips show is held in
 * m_bToolTips and mirrored in a property of the bar, which an event filter on the buttons reads.
 */
#include "platform/win/ui/CToolBar.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CCmdUI.h"

#include <QAction>
#include <QBitmap>
#include <QEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <algorithm>

namespace {

constexpr int kImageSize = 16;
constexpr const char* kToolTipsProperty = "kxToolTips";

// A button shows its action's text as tip even without a tool tip of its own: while tips are
// off the bar's buttons show none.
class ToolTipGate : public QObject
{
public:
    explicit ToolTipGate(QToolBar& bar) : QObject(&bar), m_bar(bar) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the event, so Qt never gets to show the tip. The property is
        // read at each event, so a change takes effect at once.
        if (event->type() == QEvent::ToolTip && !m_bar.property(kToolTipsProperty).toBool())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QToolBar& m_bar;
};

} // namespace

BOOL CToolBar::Create(QMainWindow& window, WORD nIDBitmap, const std::vector<UINT>& ids,
                      const std::function<void(UINT)>& onCommand)
{
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    auto strip = module.LoadBitmap(nIDBitmap);
    const auto images = std::count_if(ids.begin(), ids.end(), [](UINT nID) { return nID != 0; });
    // Separators do not count: the ids {5, 0, 7} need two images, a strip at least 32 pixels wide.
    // The test comes before anything is created, so a failure leaves m_pBar as it was.
    if (!strip || strip.value().width() < kImageSize * static_cast<int>(images))
        return FALSE;
    QImage image = strip.value().convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which overwrites this very pixel. Every pixel of the same colour
    // becomes clear, inside the images too.
    const QRgb transparent = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));

    m_pBar = new QToolBar(&window);
    m_pBar->setObjectName("ToolBar");
    m_pBar->setIconSize(QSize(kImageSize, kImageSize));
    m_pBar->setMovable(true);
    m_pBar->setAllowedAreas(Qt::AllToolBarAreas);
    window.addToolBar(Qt::TopToolBarArea, m_pBar);
    // Taken from the member, so a SetToolTips call made before Create still counts.
    m_pBar->setProperty(kToolTipsProperty, m_bToolTips != FALSE);
    auto* gate = new ToolTipGate(*m_pBar);
    int nImage = 0;
    for (const UINT nID : ids) {
        if (nID == 0) {
            m_pBar->addSeparator();
            continue;
        }
        // nImage advances only here, past the separator branch, so images stay matched to buttons.
        const QPixmap pixmap = QPixmap::fromImage(
            image.copy(nImage++ * kImageSize, 0, kImageSize, std::min(kImageSize, image.height())));
        const std::string text = module.LoadString(nID).value_or(std::string());
        // "Open a file\nOpen" is cut at 11: the tip is "Open", the status text "Open a file".
        // Without a line break both get the whole string.
        const auto cut = text.find('\n');
        const QString tip =
            QString::fromStdString(cut == std::string::npos ? text : text.substr(cut + 1));
        QAction* action = m_pBar->addAction(QIcon(pixmap), tip);
        action->setData(nID);
        action->setStatusTip(QString::fromStdString(text.substr(0, cut)));
        QObject::connect(action, &QAction::triggered, m_pBar, [onCommand, nID] { onCommand(nID); });
        if (QWidget* button = m_pBar->widgetForAction(action))
            button->installEventFilter(gate);
        m_buttons.emplace_back(nID, action);
    }
    return TRUE;
}

void CToolBar::SetToolTips(BOOL bOn)
{
    m_bToolTips = bOn;
    if (m_pBar)
        m_pBar->setProperty(kToolTipsProperty, bOn != FALSE);
    for (auto& [nID, action] : m_buttons) {
        const std::string text =
            CResourceModuleStack::Process().Current().LoadString(nID).value_or(std::string());
        const auto cut = text.find('\n');
        // With an empty tool tip Qt falls back to the action's text, which is why switching tips
        // off also needs the filter.
        action->setToolTip(bOn && cut != std::string::npos
                               ? QString::fromStdString(text.substr(cut + 1))
                               : QString());
        action->setStatusTip(bOn ? QString::fromStdString(text.substr(0, cut)) : QString());
    }
}

void CToolBar::Show(BOOL bShow)
{
    if (m_pBar)
        m_pBar->setVisible(bShow != FALSE);
}

BOOL CToolBar::IsVisible() const
{
    return m_pBar && m_pBar->isVisibleTo(m_pBar->parentWidget()) ? TRUE : FALSE;
}

void CToolBar::Update(const std::function<void(CCmdUI&)>& onUpdate)
{
    for (auto& [nID, action] : m_buttons) {
        CCmdUI update(nID);
        onUpdate(update);
        action->setEnabled(update.IsEnabled() != FALSE);
        // A command that reports no check leaves the button's check state alone; one that does
        // makes the button checkable from then on.
        if (update.GetCheck()) {
            action->setCheckable(true);
            action->setChecked(*update.GetCheck() != 0);
        }
    }
}

// Separators are not recorded, so an id of 0 gives nullptr, as does an unknown one.
QAction* CToolBar::GetButton(UINT nID) const
{
    for (const auto& [id, action] : m_buttons)
        if (id == nID)
            return action;
    return nullptr;
}
