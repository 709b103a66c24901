// CLifecycleFrame: the window procedure of the message windows' top-level frames (the mailbox
// window, a message's viewer), over whichever platform frame each derives from (a plain frame, an
// MDI frame). It hands the frame's creation, a request to close it, its destruction and its
// activation to the frame's own handlers, and everything else, and the destruction after the
// handler, to the platform frame.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinMessages.h"

template <class Frame> class CLifecycleFrame : public Frame
{
protected:
    // WM_CREATE: 0, or -1 to fail the creation.
    virtual int OnCreate() = 0;
    // WM_CLOSE: the frame destroys itself, or stays open.
    virtual void OnClose() = 0;
    // WM_DESTROY, before the platform frame's own handling.
    virtual void OnDestroy() = 0;
    // WM_ACTIVATE: the frame became active, or lost its activation.
    virtual void OnActivate(BOOL bActive) = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            return OnCreate();
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            break;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        default:
            break;
        }
        return Frame::WindowProc(message, wParam, lParam);
    }
};
