/*
 * Turns requests and replies into length-prefixed bytes and back, and window names into socket
 * paths and back. The sender's encoder writes the fields that the matching decoder reads in the
 * same order, so the two must change together. On the receiving side, bytes gather in a buffer,
 * TakeFrame cuts one body off it, and a decoder accepts that body whole or returns nothing.
 * Nothing here keeps state between calls; the caller owns the buffer.
 */
#include "platform/win/CEndpointProtocol.h"

#include "platform/win/CWindowTable.h"
#include "platform/win/RuntimeDirectory.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <string_view>
#include <sys/un.h>

namespace {

const quint8 kRequestTag = 0x52; // 'R'
const quint8 kReplyTag = 0x41;   // 'A'

QByteArray Frame(const QByteArray& body)
{
    // The prefix counts the body alone, not itself: a 5-byte body gives 00 00 00 05 and a frame of
    // nine bytes.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

QByteArray ToBytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QByteArray CEndpointProtocol::EncodeRequest(const EndpointRequest& request)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // The casts fix each field's width on the wire, whatever the width of WPARAM and LPARAM. The
    // flag before the text tells an empty string from no string, since the text field is written
    // in both cases.
    out << kRequestTag << static_cast<quint8>(request.kind) << request.sequence
        << ToBytes(request.messageName) << static_cast<quint64>(request.wParam)
        << static_cast<qint64>(request.lParam) << request.text.has_value()
        << ToBytes(request.text.value_or(std::string()));
    return Frame(body);
}

QByteArray CEndpointProtocol::EncodeReply(const EndpointReply& reply)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kReplyTag << reply.sequence << static_cast<quint8>(reply.status)
        << static_cast<qint64>(reply.result);
    return Frame(body);
}

CEndpointProtocol::Take CEndpointProtocol::TakeFrame(QByteArray& buffer, QByteArray& body)
{
    if (buffer.size() < 4)
        return Take::NeedMore;
    // The length is checked before waiting for the body, so an oversized frame is refused from its
    // first four bytes instead of being buffered. The bound also keeps 4 + length below from
    // wrapping around.
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxFrame)
        return Take::Malformed;
    if (static_cast<quint32>(buffer.size()) < 4 + length)
        return Take::NeedMore;
    // Bytes after this frame stay in the buffer, so a caller loops until NeedMore: with 9 + 3
    // bytes buffered and a length of 5, three bytes remain for the next call.
    body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return Take::Frame;
}

std::optional<EndpointRequest> CEndpointProtocol::DecodeRequest(const QByteArray& body)
{
    QDataStream in(body);
    quint8 tag = 0;
    quint8 kind = 0;
    QByteArray name;
    quint64 wParam = 0;
    qint64 lParam = 0;
    bool hasText = false;
    QByteArray text;
    EndpointRequest request;
    in >> tag >> kind >> request.sequence >> name >> wParam >> lParam >> hasText >> text;
    // A short or trailing-garbage frame is malformed, never a half-read request.
    if (in.status() != QDataStream::Ok || !in.atEnd() || tag != kRequestTag ||
        (kind != static_cast<quint8>(EndpointRequest::Kind::Post) &&
         kind != static_cast<quint8>(EndpointRequest::Kind::Send)) ||
        name.isEmpty() || static_cast<std::size_t>(name.size()) > kMaxName)
        return std::nullopt;
    // The cast is sound only because the check above admits no value but Post and Send; a new kind
    // has to be added there too.
    request.kind = static_cast<EndpointRequest::Kind>(kind);
    request.messageName = name.toStdString();
    request.wParam = static_cast<WPARAM>(wParam);
    request.lParam = static_cast<LPARAM>(lParam);
    if (hasText)
        request.text = text.toStdString();
    return request;
}

std::optional<EndpointReply> CEndpointProtocol::DecodeReply(const QByteArray& body)
{
    QDataStream in(body);
    quint8 tag = 0;
    quint8 status = 0;
    qint64 result = 0;
    EndpointReply reply;
    in >> tag >> reply.sequence >> status >> result;
    // BadRequest is the highest status, so this one comparison covers the range; a status added
    // after it would be refused until the bound moves.
    if (in.status() != QDataStream::Ok || !in.atEnd() || tag != kReplyTag ||
        status > static_cast<quint8>(EndpointReply::Status::BadRequest))
        return std::nullopt;
    reply.status = static_cast<EndpointReply::Status>(status);
    reply.result = static_cast<LRESULT>(result);
    return reply;
}

kx::Result<std::string, kx::WinError> CEndpointProtocol::SocketPath(const std::string& name)
{
    if (name.empty() || name.size() > kMaxName)
        return kx::fail(kx::WinError::InvalidName);
    auto directory = kx::RuntimeDirectory();
    if (!directory)
        return kx::fail(directory.error());
    std::string path = directory.value() + "/";
    static const char kHex[] = "0123456789ABCDEF";
    // Folding comes first, so spellings that differ only in case share one path and thus one
    // endpoint.
    for (const char c : CWindowTable::FoldName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_') {
            path += c;
        } else {
            // The high four bits come first: a slash, 0x2F, becomes %2F, and a dot, 0x2E, becomes
            // %2E.
            path += '%';
            path += kHex[byte >> 4];
            path += kHex[byte & 0xF];
        }
    }
    path += ".wnd";
    // Escaping can triple a name's length, so one within kMaxName may still not fit. Equality
    // fails too, as sun_path needs room for the terminating null.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return kx::fail(kx::WinError::InvalidName);
    return path;
}

std::optional<std::string> CEndpointProtocol::WindowNameOf(const std::string& fileName)
{
    static constexpr std::string_view kSuffix = ".wnd";
    if (fileName.size() <= kSuffix.size() || !fileName.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view encoded(fileName.data(), fileName.size() - kSuffix.size());
    // Lower-case digits give -1, because SocketPath writes upper-case ones only.
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string name;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            name += encoded[i];
            continue;
        }
        // Both digits must lie inside the encoded part: in "a%4" the percent sign is at 1, and 1 +
        // 2 reaches the size of 3, so the name is refused.
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For %2E, high is 2 and low is 14, giving 2 * 16 + 14 = 46, the dot.
        name += static_cast<char>(high << 4 | low);
        i += 2;
    }
    if (name.empty() || name.size() > kMaxName)
        return std::nullopt;
    return name;
}
