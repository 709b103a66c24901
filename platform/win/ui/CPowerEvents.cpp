/*
 * Turns logind's PrepareForSleep signal into WM_POWERBROADCAST messages sent to one window. The
 * bus calls the listener, whose Sleeping signal runs OnPrepareForSleep.
 */
#include "platform/win/ui/CPowerEvents.h"

#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CSleepListener.h"
#include "platform/win/ui/WindowCommands.h"

#include <QDBusConnection>

CPowerEvents::CPowerEvents(HWND target)
    : m_hTarget(target), m_pListener(std::make_unique<CSleepListener>())
{
    // The listener is also the context object, so this connection, whose lambda holds this, ends
    // when the listener is deleted.
    QObject::connect(static_cast<CSleepListener*>(m_pListener.get()), &CSleepListener::Sleeping,
                     m_pListener.get(), [this](bool bSleeping) { OnPrepareForSleep(bSleeping); });
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                m_pListener.get(), SLOT(PrepareForSleep(bool)));
}

// Defined here, where QObject is a complete type; the header only declares it.
CPowerEvents::~CPowerEvents() = default;

void CPowerEvents::OnPrepareForSleep(bool bSleeping)
{
    ::SendMessage(m_hTarget, WM_POWERBROADCAST, bSleeping ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND,
                  0);
}
