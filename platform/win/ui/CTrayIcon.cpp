/*
 * Shows a system tray icon and reports mouse actions on it to an owner window as posted messages.
 * Add creates the icon, Activate translates Qt's activation reasons into mouse messages, and
 * Remove takes the icon away again. The message carries the icon's id in wParam and the mouse
 * message in lParam.
 */
#include "platform/win/ui/CTrayIcon.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"

namespace {

constexpr std::size_t kMaxTip = 63;
constexpr UINT kMiddleButtonUp = 0x0208;

} // namespace

CTrayIcon::CTrayIcon(HWND hOwner, UINT nID, UINT nCallbackMessage)
    : m_hOwner(hOwner), m_nID(nID), m_nCallbackMessage(nCallbackMessage)
{
}

CTrayIcon::~CTrayIcon() = default;

BOOL CTrayIcon::Add(const QIcon& icon, const std::string& strTip)
{
    // A second Add replaces the earlier icon, whose connection ends with it.
    m_pIcon = std::make_unique<QSystemTrayIcon>(icon);
    m_pIcon->setToolTip(QString::fromStdString(strTip.substr(0, kMaxTip)));
    QObject::connect(m_pIcon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { Activate(reason); });
    // Without a tray the icon object is kept though not shown, so GetToolTip still answers and
    // Remove returns TRUE.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return FALSE;
    m_pIcon->show();
    return TRUE;
}

BOOL CTrayIcon::Remove()
{
    if (!m_pIcon)
        return FALSE;
    m_pIcon->hide();
    m_pIcon.reset();
    return TRUE;
}

QString CTrayIcon::GetToolTip() const
{
    return m_pIcon ? m_pIcon->toolTip() : QString();
}

void CTrayIcon::Activate(QSystemTrayIcon::ActivationReason reason)
{
    if (!m_pIcon)
        return;
    // Also covers a reason that no case below names.
    UINT nMouse = WM_LBUTTONUP;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Unknown:
        nMouse = WM_LBUTTONUP;
        break;
    case QSystemTrayIcon::DoubleClick:
        nMouse = WM_LBUTTONDBLCLK;
        break;
    case QSystemTrayIcon::Context:
        nMouse = WM_RBUTTONUP;
        break;
    case QSystemTrayIcon::MiddleClick:
        nMouse = kMiddleButtonUp;
        break;
    }
    ::PostMessage(m_hOwner, m_nCallbackMessage, m_nID, static_cast<LPARAM>(nMouse));
}
