// CTrayIcon: a window's icon in the desktop's notification area, on QSystemTrayIcon.
//
// The owner window adds it with an icon and a tip (at most 63 characters) and removes it; a
// click on the icon posts the owner the callback message with the icon's id in wParam and the
// mouse message in lParam (WM_LBUTTONUP for a click, WM_LBUTTONDBLCLK, WM_RBUTTONUP for the
// context click, WM_MBUTTONUP), as the system's notification icons do. Add answers whether the
// desktop shows it: FALSE where the desktop has no notification area (the icon is kept, and
// clicks are still delivered, for tests).
#pragma once

#include "platform/win/HWND.h"

#include <QIcon>
#include <QSystemTrayIcon>
#include <memory>
#include <string>

class CTrayIcon
{
public:
    CTrayIcon(HWND hOwner, UINT nID, UINT nCallbackMessage);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    BOOL Add(const QIcon& icon, const std::string& strTip);
    BOOL Remove();
    bool IsAdded() const { return m_pIcon != nullptr; }
    QString GetToolTip() const;
    // What a click of the given kind on the icon does.
    void Activate(QSystemTrayIcon::ActivationReason reason);

private:
    HWND m_hOwner;
    UINT m_nID;
    UINT m_nCallbackMessage;
    std::unique_ptr<QSystemTrayIcon> m_pIcon;
};
