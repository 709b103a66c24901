// The frames a peer sends to a window's endpoint: split a byte stream into frames and decode each
// as a request and as a reply. Whatever decodes, encodes and decodes again to the same.
#include "platform/win/CEndpointProtocol.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool SameRequest(const EndpointRequest& a, const EndpointRequest& b)
{
    return a.kind == b.kind && a.sequence == b.sequence && a.messageName == b.messageName &&
           a.wParam == b.wParam && a.lParam == b.lParam && a.text == b.text;
}

// The one frame body of an encoded frame.
QByteArray BodyOf(QByteArray frame)
{
    QByteArray body;
    kx::fuzz::Expect(CEndpointProtocol::TakeFrame(frame, body) == CEndpointProtocol::Take::Frame,
                     "an encoded frame is one whole frame");
    kx::fuzz::Expect(frame.isEmpty(), "an encoded frame leaves nothing behind");
    return body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray buffer = kx::fuzz::Bytes(data, size);
    QByteArray body;
    while (CEndpointProtocol::TakeFrame(buffer, body) == CEndpointProtocol::Take::Frame) {
        if (const auto request = CEndpointProtocol::DecodeRequest(body)) {
            const auto again = CEndpointProtocol::DecodeRequest(
                BodyOf(CEndpointProtocol::EncodeRequest(*request)));
            kx::fuzz::Expect(again && SameRequest(*request, *again),
                             "a decoded request encodes and decodes to the same");
        }
        if (const auto reply = CEndpointProtocol::DecodeReply(body)) {
            const auto again =
                CEndpointProtocol::DecodeReply(BodyOf(CEndpointProtocol::EncodeReply(*reply)));
            kx::fuzz::Expect(again && again->sequence == reply->sequence &&
                                 again->status == reply->status && again->result == reply->result,
                             "a decoded reply encodes and decodes to the same");
        }
    }
    return 0;
}
