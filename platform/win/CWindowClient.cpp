/*
 * Asks windows that other processes publish as local sockets to handle a message, and brings back
 * their answers. Send, Post and their string forms build a request and pass it through Exchange to
 * ExchangeWithEach, which opens one connection per window and waits for them together. The event
 * loop moves the bytes during that wait; afterwards each exchange turns what it has received into
 * a result or an error. Exists and PublishedWindows send no request: they work from the socket
 * path and the runtime directory's file names.
 */
#include "platform/win/CWindowClient.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CLocalStream.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// While a peer works on our request it may send requests back (a client asking the server that
// notifies it whether the line is off hook): this process's endpoints go on serving them. Its
// posted messages, timers' among them, stay queued until the answer is in, so that no event of
// its own runs in the middle of the caller's work.
kx::WaitResult WaitHoldingPosted(const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout)
{
    // The null window is a filter that no queued message passes, not even a task posted to no
    // window.
    return kx::WaitUntilForWindow(HWND{}, condition, timeout);
}

// One request over a fresh connection: it connects, writes the request once connected and takes
// the reply, all from the event loop, so that several can be under way at once. Finished() says
// when its result is known; a result asked for before then is the time-out's.
class CExchange
{
public:
    // A failure found here is kept in m_early instead of being reported at once, so a bad name in
    // a list of windows takes its place among the outcomes like any other. After such a failure
    // m_pStream may be null.
    CExchange(const std::string& windowName, const EndpointRequest& request)
        : m_sequence(request.sequence)
    {
        auto path = CEndpointProtocol::SocketPath(windowName);
        if (!path) {
            m_early = path.error();
            return;
        }
        if (request.messageName.empty() ||
            request.messageName.size() > CEndpointProtocol::kMaxName) {
            m_early = kx::WinError::NotRegisteredMessage;
            return;
        }
        m_pStream = CLocalStream::ConnectTo(path.value());
        if (!m_pStream) {
            m_early = kx::WinError::WindowNotFound;
            return;
        }
        // The reply may arrive in pieces, so bytes gather in m_buffer until they make a whole
        // frame. A partial frame sets neither m_reply nor m_bMalformed, and the wait goes on.
        m_pStream->OnChange([this] {
            m_buffer += m_pStream->TakeReceived();
            QByteArray body;
            const auto take = CEndpointProtocol::TakeFrame(m_buffer, body);
            if (take == CEndpointProtocol::Take::Frame)
                m_reply = CEndpointProtocol::DecodeReply(body);
            // A whole frame whose body does not decode counts as malformed too, which ends the
            // exchange without waiting for the time-out.
            m_bMalformed = take == CEndpointProtocol::Take::Malformed ||
                           (take == CEndpointProtocol::Take::Frame && !m_reply);
        });
        m_pStream->Write(CEndpointProtocol::EncodeRequest(request));
    }
    // The stream's callback holds this, so the object must stay at one address.
    CExchange(const CExchange&) = delete;
    CExchange& operator=(const CExchange&) = delete;

    // m_early has to be tested first: it is set in each case where there is no stream to ask.
    bool Finished() const { return m_early || m_reply || m_bMalformed || !m_pStream->IsOpen(); }

    // The order of the tests decides the error. An early failure wins, then a reply with the right
    // sequence number. A reply with another number, or with a status not listed, falls through to
    // ProtocolError. Only when nothing arrived does the state of the connection tell a time-out
    // from a dropped peer.
    kx::Result<LRESULT, kx::WinError> Outcome() const
    {
        if (m_early)
            return kx::fail(*m_early);
        if (m_reply && m_reply->sequence == m_sequence) {
            switch (m_reply->status) {
            case EndpointReply::Status::Done:
                return m_reply->result;
            case EndpointReply::Status::WindowGone:
                return kx::fail(kx::WinError::WindowNotFound);
            case EndpointReply::Status::BadRequest:
                return kx::fail(kx::WinError::RequestRefused);
            }
        }
        if (m_reply || m_bMalformed)
            return kx::fail(kx::WinError::ProtocolError);
        // With no early error, reply or malformed frame left at this point, Finished() is true
        // only if the stream has closed.
        if (!Finished())
            return kx::fail(kx::WinError::TimedOut);
        // Dropped without an answer: the peer refused us (another user's window) or went away.
        return kx::fail(kx::WinError::ConnectionFailed);
    }

private:
    std::optional<kx::WinError> m_early;
    quint32 m_sequence;
    std::unique_ptr<CLocalStream> m_pStream;
    QByteArray m_buffer;
    std::optional<EndpointReply> m_reply;
    bool m_bMalformed = false;
};

// Requests to several windows at once, with one deadline for all: a window that does not answer
// costs the others nothing.
std::vector<kx::Result<LRESULT, kx::WinError>>
ExchangeWithEach(const std::vector<std::string>& windowNames,
                 const std::function<EndpointRequest()>& makeRequest,
                 std::chrono::milliseconds timeout)
{
    // Held by pointer, so that the vector can grow without moving an exchange that its callback
    // refers to.
    std::vector<std::unique_ptr<CExchange>> exchanges;
    // Every request is started before the wait begins, so the windows work side by side: three
    // that take 100 ms each cost about 100 ms, not 300.
    for (const std::string& name : windowNames)
        exchanges.push_back(std::make_unique<CExchange>(name, makeRequest()));
    (void)WaitHoldingPosted(
        [&] {
            // An exchange that failed early counts as finished, and an empty list satisfies the
            // condition at once.
            return std::all_of(exchanges.begin(), exchanges.end(),
                               [](const auto& exchange) { return exchange->Finished(); });
        },
        timeout);
    // One outcome per name, in the order of windowNames. The wait's own result is not needed,
    // since an exchange still open after it reports TimedOut itself.
    std::vector<kx::Result<LRESULT, kx::WinError>> outcomes;
    for (const auto& exchange : exchanges)
        outcomes.push_back(exchange->Outcome());
    return outcomes;
}

kx::Result<LRESULT, kx::WinError> Exchange(const std::string& windowName,
                                           const EndpointRequest& request,
                                           std::chrono::milliseconds timeout)
{
    // One name gives exactly one outcome, so front() has an element even when the exchange failed.
    return ExchangeWithEach(
               {windowName}, [&] { return request; }, timeout)
        .front();
}

EndpointRequest MakeRequest(EndpointRequest::Kind kind, const std::string& messageName,
                            WPARAM wParam, LPARAM lParam)
{
    EndpointRequest request;
    request.kind = kind;
    // A constant is enough because each connection carries a single request; the reply only has to
    // repeat it.
    request.sequence = 1;
    request.messageName = messageName;
    request.wParam = wParam;
    request.lParam = lParam;
    return request;
}

// Counted in bytes, not characters: a text of 255 bytes passes, one of 256 is refused.
constexpr std::size_t kMaxAtomText = 255;

} // namespace

bool CWindowClient::Exists(const std::string& windowName)
{
    auto path = CEndpointProtocol::SocketPath(windowName);
    return path && CLocalListener::IsLive(path.value());
}

std::vector<std::string> CWindowClient::PublishedWindows()
{
    std::vector<std::string> names;
    auto directory = kx::RuntimeDirectory();
    if (!directory)
        return names;
    // QDir::System is needed because sockets are not regular files, and QDir::Files alone would
    // leave them out.
    const QStringList files = QDir(QString::fromStdString(directory.value()))
                                  .entryList({"*.wnd"}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // A file whose name does not turn back into a window name is skipped. Nothing is connected
        // to here, so a listed name does not prove that its window still answers; Exists checks
        // that.
        if (auto name = CEndpointProtocol::WindowNameOf(file.toStdString()))
            names.push_back(std::move(*name));
    }
    return names;
}

kx::Result<LRESULT, kx::WinError> CWindowClient::Send(const std::string& windowName,
                                                      const std::string& messageName, WPARAM wParam,
                                                      LPARAM lParam,
                                                      std::chrono::milliseconds timeout)
{
    return Exchange(windowName,
                    MakeRequest(EndpointRequest::Kind::Send, messageName, wParam, lParam), timeout);
}

std::vector<kx::Result<LRESULT, kx::WinError>>
CWindowClient::SendToEach(const std::vector<std::string>& windowNames,
                          const std::string& messageName, WPARAM wParam, LPARAM lParam,
                          std::chrono::milliseconds timeout)
{
    return ExchangeWithEach(
        windowNames,
        [&] { return MakeRequest(EndpointRequest::Kind::Send, messageName, wParam, lParam); },
        timeout);
}

kx::Result<void, kx::WinError> CWindowClient::Post(const std::string& windowName,
                                                   const std::string& messageName, WPARAM wParam,
                                                   LPARAM lParam, std::chrono::milliseconds timeout)
{
    // A post waits for the peer's reply as well, so the caller learns of a missing window or a
    // refusal. The reply's value is dropped, and only success or the error is passed on.
    auto result = Exchange(
        windowName, MakeRequest(EndpointRequest::Kind::Post, messageName, wParam, lParam), timeout);
    if (!result)
        return kx::fail(result.error());
    return {};
}

kx::Result<LRESULT, kx::WinError> CWindowClient::SendString(const std::string& windowName,
                                                            const std::string& messageName,
                                                            const std::string& text, LPARAM lParam,
                                                            std::chrono::milliseconds timeout)
{
    // Tested before any connection is made, so a text that is too long never reaches the peer.
    if (text.size() > kMaxAtomText)
        return kx::fail(kx::WinError::RequestRefused);
    // The text travels in its own field, and wParam goes out as 0.
    auto request = MakeRequest(EndpointRequest::Kind::Send, messageName, 0, lParam);
    request.text = text;
    return Exchange(windowName, request, timeout);
}

kx::Result<void, kx::WinError> CWindowClient::PostString(const std::string& windowName,
                                                         const std::string& messageName,
                                                         const std::string& text, LPARAM lParam,
                                                         std::chrono::milliseconds timeout)
{
    if (text.size() > kMaxAtomText)
        return kx::fail(kx::WinError::RequestRefused);
    // Same limit and layout as SendString, but with the Post kind and, as in Post, without the
    // reply's value.
    auto request = MakeRequest(EndpointRequest::Kind::Post, messageName, 0, lParam);
    request.text = text;
    auto result = Exchange(windowName, request, timeout);
    if (!result)
        return kx::fail(result.error());
    return {};
}
