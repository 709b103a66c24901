#include "platform/win/CWindowClient.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CEndpointServer.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

namespace {

std::chrono::milliseconds Remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// While a peer works on our request it may send requests back (a client asking the server that
// notifies it whether the line is off hook): this process's endpoints go on serving them. Its
// posted messages, timers' among them, stay queued until the answer is in, so that no event of
// its own runs in the middle of the caller's work.
kx::WaitResult WaitHoldingPosted(const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout)
{
    return kx::WaitUntilForWindow(HWND{}, condition, timeout);
}

// One request over a fresh connection: connect, write, wait for the reply or the deadline.
kx::Result<LRESULT, kx::WinError> Exchange(const std::string& windowName,
                                           const EndpointRequest& request,
                                           std::chrono::milliseconds timeout)
{
    auto path = CEndpointProtocol::SocketPath(windowName);
    if (!path)
        return kx::fail(path.error());
    if (request.messageName.empty() || request.messageName.size() > CEndpointProtocol::kMaxName)
        return kx::fail(kx::WinError::NotRegisteredMessage);
    if (!CEndpointServer::IsLive(path.value()))
        return kx::fail(kx::WinError::WindowNotFound);

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    bool bFailed = false;
    QObject::connect(&socket, &QLocalSocket::errorOccurred, [&bFailed] { bFailed = true; });
    socket.connectToServer(QString::fromStdString(path.value()));
    if (WaitHoldingPosted([&] { return bFailed || socket.state() == QLocalSocket::ConnectedState; },
                          Remaining(deadline)) != kx::WaitResult::Satisfied ||
        bFailed)
        return kx::fail(bFailed ? kx::WinError::ConnectionFailed : kx::WinError::TimedOut);

    socket.write(CEndpointProtocol::EncodeRequest(request));
    QByteArray buffer;
    std::optional<EndpointReply> reply;
    bool bMalformed = false;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        buffer += socket.readAll();
        QByteArray body;
        const auto take = CEndpointProtocol::TakeFrame(buffer, body);
        if (take == CEndpointProtocol::Take::Frame)
            reply = CEndpointProtocol::DecodeReply(body);
        bMalformed = take == CEndpointProtocol::Take::Malformed ||
                     (take == CEndpointProtocol::Take::Frame && !reply);
    });
    const kx::WaitResult waited = WaitHoldingPosted(
        [&] {
            return reply || bMalformed || bFailed ||
                   socket.state() == QLocalSocket::UnconnectedState;
        },
        Remaining(deadline));
    if (reply && reply->sequence == request.sequence) {
        switch (reply->status) {
        case EndpointReply::Status::Done:
            return reply->result;
        case EndpointReply::Status::WindowGone:
            return kx::fail(kx::WinError::WindowNotFound);
        case EndpointReply::Status::BadRequest:
            return kx::fail(kx::WinError::RequestRefused);
        }
    }
    if (reply || bMalformed)
        return kx::fail(kx::WinError::ProtocolError);
    if (waited == kx::WaitResult::TimedOut)
        return kx::fail(kx::WinError::TimedOut);
    // Dropped without an answer: the peer refused us (another user's window) or went away.
    return kx::fail(kx::WinError::ConnectionFailed);
}

EndpointRequest MakeRequest(EndpointRequest::Kind kind, const std::string& messageName,
                            WPARAM wParam, LPARAM lParam)
{
    EndpointRequest request;
    request.kind = kind;
    request.sequence = 1;
    request.messageName = messageName;
    request.wParam = wParam;
    request.lParam = lParam;
    return request;
}

constexpr std::size_t kMaxAtomText = 255;

} // namespace

bool CWindowClient::Exists(const std::string& windowName)
{
    auto path = CEndpointProtocol::SocketPath(windowName);
    return path && CEndpointServer::IsLive(path.value());
}

std::vector<std::string> CWindowClient::PublishedWindows()
{
    std::vector<std::string> names;
    auto directory = kx::RuntimeDirectory();
    if (!directory)
        return names;
    const QStringList files = QDir(QString::fromStdString(directory.value()))
                                  .entryList({"*.wnd"}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& file : files) {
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

kx::Result<void, kx::WinError> CWindowClient::Post(const std::string& windowName,
                                                   const std::string& messageName, WPARAM wParam,
                                                   LPARAM lParam, std::chrono::milliseconds timeout)
{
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
    if (text.size() > kMaxAtomText)
        return kx::fail(kx::WinError::RequestRefused);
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
    auto request = MakeRequest(EndpointRequest::Kind::Post, messageName, 0, lParam);
    request.text = text;
    auto result = Exchange(windowName, request, timeout);
    if (!result)
        return kx::fail(result.error());
    return {};
}
