#include "windows/CInformationBar.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CFrameWnd.h"
#include "resources/module/WindowsIds.h"

#include <QDockWidget>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeWidget>

namespace {

constexpr int kSubjectLimit = 256;

// The subject edit's losing the focus (EN_KILLFOCUS).
class FocusOutFilter : public QObject
{
public:
    explicit FocusOutFilter(std::function<void()> onFocusOut) : m_onFocusOut(std::move(onFocusOut))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_onFocusOut)
            m_onFocusOut();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusOut;
};

} // namespace

CInformationBar::CInformationBar() : CDialog(IDD_VIEWER_HEADER) {}

CInformationBar::~CInformationBar() = default;

BOOL CInformationBar::CreateBar(CFrameWnd& frame, std::function<void()> onSubjectDone)
{
    m_pFrame = &frame;
    if (!Create(&frame))
        return FALSE;
    QMainWindow* window = frame.GetMainWindow();
    m_pDock = new QDockWidget(window);
    m_pDock->setObjectName(QString::number(ID_VIEW_INFO_BAR));
    m_pDock->setTitleBarWidget(new QWidget(m_pDock));
    m_pDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    QWidget* bar = GetWidget();
    bar->setMinimumSize(bar->size());
    m_pDock->setWidget(bar);
    window->addDockWidget(Qt::TopDockWidgetArea, m_pDock);
    bar->show();
    if (auto* subject = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VIEWER_SUBJECT))) {
        subject->setMaxLength(kSubjectLimit);
        m_pFocusFilter = std::make_unique<FocusOutFilter>(std::move(onSubjectDone));
        subject->installEventFilter(m_pFocusFilter.get());
    }
    return m_tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_VIEWER_PARTS)),
                         IDC_VIEWER_PARTS);
}

BOOL CInformationBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pFrame)
        m_pFrame->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}
