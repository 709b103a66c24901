// CWnd: the base of every object the system calls a window.
//
// A window receives messages (message, wParam, lParam) through one virtual dispatch, WindowProc,
// whether they were sent (called at once) or posted (queued and dispatched by the message loop).
// A hidden window owns a plain QObject; a visible one (CWidgetWnd in platform/win/ui) owns its
// QWidget. The QObject is the Qt side of the window: it parents the window's endpoint, and it is
// deleted when the window is destroyed. The window's timers run on the window timer clock
// (WindowTimerClock.h).
//
// The CWnd object and its window live apart, as the system expects: the owner of the CWnd
// creates the window (Create), the window ends with DestroyWindow (or WM_CLOSE's default
// handling), and the owner deletes the object afterwards, or the object deletes itself in
// PostNcDestroy. Deleting a CWnd destroys its window first.
//
// A top-level window with a name is found by FindWindow in this process and, through its named
// endpoint (CEndpointServer), from other processes of the same user.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/HWND.h"
#include "platform/win/WinError.h"

#include <QObject>
#include <map>
#include <memory>
#include <string>

class CEndpointServer;

class CWnd
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates a hidden window. A non-empty name makes it findable; without a parent it is also
    // published to other processes, which fails with NameInUse when a live process serves that
    // name already. WM_CREATE is sent before the call returns.
    [[nodiscard]] kx::Result<void, kx::WinError> CreateHidden(const std::string& name = {},
                                                              HWND parent = {});

    // Sends WM_DESTROY and WM_NCDESTROY, kills the window's timers, withdraws its endpoint and
    // forgets its handle. Destroying the main window ends the message loop.
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsWindow() const { return m_hWnd ? TRUE : FALSE; }
    HWND GetParent() const { return m_hParent; }
    const std::string& GetWindowName() const { return m_strName; }
    QObject* GetObject() const { return m_pObject.get(); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Starts or restarts timer id (non-zero) of this window; WM_TIMER with wParam = id follows
    // every elapse milliseconds. Answers the id, or 0 when the window does not exist.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);
    // Whether a queued WM_TIMER from timer id may still be delivered (it is live and has not
    // been restarted since the message was queued).
    bool IsTimerLive(UINT_PTR id, std::uint64_t generation) const;

    // The live window of a handle in this process, or null.
    static CWnd* FromHandle(HWND hWnd);

    // Called by the message queue and by SendMessage: the one entry point of every message.
    // unhandled, when given, tells whether the message reached DefWindowProc (no handler of the
    // window took it).
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* unhandled = nullptr);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message it has no handler for: WM_CLOSE destroys it, everything
    // else answers 0.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs after the last message of the window; a window that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

    // For the visible base: makes object the window's Qt side and creates the window around it.
    [[nodiscard]] kx::Result<void, kx::WinError>
    CreateWithObject(std::unique_ptr<QObject> object, const std::string& name, HWND parent);
    // Lets go of the Qt side when the window is destroyed; the visible base hides it first.
    virtual void ReleaseObject(std::unique_ptr<QObject> object);

private:
    HWND m_hWnd;
    HWND m_hParent;
    std::string m_strName;
    std::unique_ptr<QObject> m_pObject;
    QMetaObject::Connection m_objectGone;
    std::unique_ptr<CEndpointServer> m_pEndpoint;
    std::map<UINT_PTR, std::uint64_t> m_timers; // each live timer's generation
    std::uint64_t m_nTimerGeneration = 0;
};
