// CEndpointProtocol: the frames that cross a named endpoint, and where an endpoint lives.
//
// A frame is a 32-bit big-endian length and a QDataStream body. A client sends requests: a post
// or a send of a registered message by its name, with wParam and lParam, or with a string that
// the receiving window gets as a new atom in wParam. The server answers every request with a
// reply carrying the request's sequence number: for a post once it is queued, for a send with the
// window's result. Used by CEndpointServer and CEndpointConnection only.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinError.h"

#include <QByteArray>
#include <optional>
#include <string>

struct EndpointRequest
{
    enum class Kind : quint8
    {
        Post = 1,
        Send = 2,
    };
    Kind kind = Kind::Post;
    quint32 sequence = 0;
    std::string messageName;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::optional<std::string> text; // replaces wParam with an atom
};

struct EndpointReply
{
    enum class Status : quint8
    {
        Done = 0,
        WindowGone = 1, // the window was destroyed before it could take the message
        BadRequest = 2, // a message the window does not handle, or a string too long for an atom
    };
    quint32 sequence = 0;
    Status status = Status::Done;
    LRESULT result = 0;
};

class CEndpointProtocol
{
public:
    // Frames larger than this are refused as a protocol error.
    static constexpr quint32 kMaxFrame = 4096;
    static constexpr std::size_t kMaxName = 255;

    static QByteArray EncodeRequest(const EndpointRequest& request);
    static QByteArray EncodeReply(const EndpointReply& reply);

    enum class Take
    {
        Frame,     // one frame was taken from the buffer
        NeedMore,  // the buffer holds no whole frame yet
        Malformed, // the connection must be dropped
    };
    // Takes the first whole frame body off buffer.
    static Take TakeFrame(QByteArray& buffer, QByteArray& body);
    static std::optional<EndpointRequest> DecodeRequest(const QByteArray& body);
    static std::optional<EndpointReply> DecodeReply(const QByteArray& body);

    // The socket path of a window name in the runtime directory. The name is folded to one case
    // and every byte other than a letter, digit, '-' or '_' is written as %XX, so no name can
    // reach outside the directory.
    [[nodiscard]] static kx::Result<std::string, kx::WinError> SocketPath(const std::string& name);
    // The (folded) window name of an endpoint's file name in the runtime directory; nothing for a
    // file that is no endpoint (the lock, the message table, a line's socket).
    static std::optional<std::string> WindowNameOf(const std::string& fileName);
};
