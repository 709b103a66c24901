/*
 * Builds a status bar of labels inside a main window and then shows, hides or queries it. The
 * texts are read once, in Create, from the module that is current at that moment. Until Create has
 * run there is no bar, so Show does nothing and IsVisible answers FALSE.
 */
#include "platform/win/ui/CStatusBar.h"

#include "platform/resources/CResourceModuleStack.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

BOOL CStatusBar::Create(QMainWindow& window, const std::vector<UINT>& indicators, UINT nIDIdleText)
{
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    m_pBar = new QStatusBar(&window);
    m_pBar->setObjectName("StatusBar");
    window.setStatusBar(m_pBar);
    for (std::size_t i = 0; i < indicators.size(); ++i) {
        auto* label = new QLabel(m_pBar);
        label->setContentsMargins(4, 0, 4, 0);
        // The first entry only claims the stretching pane: its id is not read, the text comes from
        // nIDIdleText.
        if (i == 0) {
            label->setText(
                QString::fromStdString(module.LoadString(nIDIdleText).value_or(std::string())));
            m_pBar->addWidget(label, 1);
        } else {
            label->setText(
                QString::fromStdString(module.LoadString(indicators[i]).value_or(std::string())));
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setEnabled(false);
            m_pBar->addPermanentWidget(label);
        }
        m_panes.push_back(label);
    }
    // The fly-by texts of menu items and buttons pass through the bar's message.
    QObject::connect(m_pBar, &QStatusBar::messageChanged, m_pBar, [this](const QString& text) {
        // Pane 0 gives way while a message is shown, and the empty text of a cleared message
        // brings it back.
        if (!m_panes.empty())
            m_panes.front()->setVisible(text.isEmpty());
    });
    return TRUE;
}

void CStatusBar::Show(BOOL bShow)
{
    if (m_pBar)
        m_pBar->setVisible(bShow != FALSE);
}

BOOL CStatusBar::IsVisible() const
{
    // Asked relative to the parent, so a bar that is switched on counts as visible even while its
    // window is hidden.
    return m_pBar && m_pBar->isVisibleTo(m_pBar->parentWidget()) ? TRUE : FALSE;
}
