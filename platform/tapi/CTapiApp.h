// CTapiApp: the telephony interface's application object.
//
// One per process, made by the application beside the media framework's QRVApp. Its lines are
// those of the line provider the media framework runs (Initialize hands it in); CTapiLine and
// CTapiPhone find their devices through the object that was initialised last (Current). The
// object also answers for the dialling locations, the re-initialisation flags and the
// make-call request recipient.
//
// Re-initialisation: when the provider's lines go away under the interface (the media framework
// was shut down or restarted by someone else), every line object bound to them is dead; the
// interface then reports that lines and phones require re-initialisation until the
// application shuts it down and initialises it again with the new provider.
//
// Make-call requests: while a recipient is registered, other programs of the user ask for a
// call by sending the registered message "kexoraRequestMakeCall" to the window
// "KexoraTapiRequests" (FindWindow finds it through its endpoint), wParam the atom of the number
// to call (canonical "+cc (area) number" or as dialled), lParam the atom of the called party's
// name or 0. The window takes the atoms (and deletes them), queues the request and calls the
// recipient's callback with LINEREQUESTMODE_MAKECALL; the callback fetches it with
// lineGetRequest. The message answers TRUE when the request was queued, FALSE when no recipient
// is registered or the number is missing.
#pragma once

#include "platform/tapi/TapiTypes.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CLineProvider;
class CTapiRequestWnd;

class CTapiApp
{
public:
    // (registration instance, request mode, 0, 0)
    using RequestCallback = std::function<void(DWORD, DWORD, DWORD, DWORD)>;

    static constexpr const char* kRequestWindowName = "KexoraTapiRequests";
    static constexpr const char* kRequestMessageName = "kexoraRequestMakeCall";

    CTapiApp();
    ~CTapiApp();
    CTapiApp(const CTapiApp&) = delete;
    CTapiApp& operator=(const CTapiApp&) = delete;

    // The initialised application object, or null.
    static CTapiApp* Current();

    // Serves the provider's lines (not owned; the caller shuts the interface down before the
    // provider goes) and clears the re-initialisation flags.
    void Initialize(CLineProvider* pProvider);
    // Stops serving lines; the request recipient stays registered.
    void Shutdown();
    CLineProvider* GetLineProvider() const { return m_pProvider; }

    DWORD GetNumLines() const;
    BOOL DoesLineRequireReinit() const { return m_bLineReinit ? TRUE : FALSE; }
    BOOL DoesPhoneRequireReinit() const { return m_bPhoneReinit ? TRUE : FALSE; }

    DWORD GetNumLocations() const;
    DWORD GetCurrentLocationId() const;
    // 0 when stored.
    LONG SetCurrentLocationId(DWORD dwId);

    // Mode LINEREQUESTMODE_MAKECALL only. Enabling creates the request window (an error when
    // its name is served by another running process); disabling drops it and every pending
    // request.
    LONG lineRegisterRequestRecipient(DWORD dwInstance, DWORD dwMode, BOOL bEnable,
                                      RequestCallback callback);
    // The oldest pending request; LINEERR_NOREQUEST when there is none.
    LONG lineGetRequest(DWORD dwMode, LINEREQMAKECALL& request);

private:
    friend class CTapiRequestWnd;
    // From the request window: queues the request and tells the recipient.
    BOOL QueueRequest(LINEREQMAKECALL request);
    void OnLinesGone();

    CLineProvider* m_pProvider = nullptr;
    std::unique_ptr<QObject> m_pWatch; // scopes the connections to the provider's lines
    bool m_bLineReinit = false;
    bool m_bPhoneReinit = false;
    std::unique_ptr<CTapiRequestWnd> m_pRequestWnd;
    DWORD m_dwRequestInstance = 0;
    RequestCallback m_requestCallback;
    std::deque<LINEREQMAKECALL> m_requests;
};
