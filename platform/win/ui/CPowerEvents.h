// CPowerEvents: the system's suspend and resume as WM_POWERBROADCAST to a window.
//
// logind announces both on the system bus (org.freedesktop.login1.Manager's PrepareForSleep:
// true before the machine sleeps, false after it woke); they reach the window as
// PBT_APMSUSPEND, and PBT_APMRESUMESUSPEND with data 0. logind asks nobody before a suspend, so
// no query arrives. Without a system bus nothing arrives.
#pragma once

#include "platform/win/HWND.h"

#include <memory>

class QObject;

class CPowerEvents
{
public:
    explicit CPowerEvents(HWND target);
    ~CPowerEvents();

    // What the bus's signal does.
    void OnPrepareForSleep(bool bSleeping);

private:
    HWND m_hTarget;
    std::unique_ptr<QObject> m_pListener;
};
