/*
 * Builds the header bar from its dialog template, then connects the subject field and the parts
 * tree. The frame's callback moves into an event filter that the bar owns, and it runs on each
 * focus loss of the subject field. The bar must be created first, since both controls are looked
 * up in it.
 */
#include "windows/CInformationBar.h"

#include "resources/module/WindowsIds.h"

#include <QEvent>
#include <QLineEdit>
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
        // The event goes on unconsumed, so the edit still handles its own focus loss.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusOut;
};

} // namespace

CInformationBar::CInformationBar() : CDialogBar(IDD_VIEWER_HEADER) {}

CInformationBar::~CInformationBar() = default;

BOOL CInformationBar::CreateInfoBar(CFrameWnd& frame, std::function<void()> onSubjectDone)
{
    if (!CreateBar(frame, ID_VIEW_INFO_BAR))
        return FALSE;
    if (auto* subject = qobject_cast<QLineEdit*>(GetDlgItem(IDC_VIEWER_SUBJECT))) {
        subject->setMaxLength(kSubjectLimit);
        m_pFocusFilter = std::make_unique<FocusOutFilter>(std::move(onSubjectDone));
        subject->installEventFilter(m_pFocusFilter.get());
    }
    return m_tree.Attach(qobject_cast<QTreeWidget*>(GetDlgItem(IDC_VIEWER_PARTS)),
                         IDC_VIEWER_PARTS);
}
