// CSipFaxPath: a SIP call's fax as T.38 packets, the SIP line's CLineFaxPath.
//
// Asked for (request), it has the stack offer `m=image ... udptl t38` in a re-INVITE; the far
// end's answer opens it, or refuses it (a 488, or an answer with audio), and so does the far
// end's own re-INVITE to T.38, which the stack answers. Open, the call's IFP packets travel in
// UDPTL datagrams (CUdptl) on a socket of the call's own, from and to the owner's thread: the
// datagrams are read as they come, on that thread, and handed to the front end the fax stream
// made (makeFrontEnd), the packets it sends go out at once, each copy spandsp asks for as one
// datagram again. Packets that come before the front end is made wait for it. The call's end,
// or its move back to audio, closes the path; a front end that outlives it sends nothing.
#pragma once

#include "platform/line/CLineFaxPath.h"
#include "platform/line/sip/CUdptl.h"
#include "platform/line/sip/SipT38.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <vector>

class CSipFaxPath : public CLineFaxPath
{
    Q_OBJECT

public:
    // `ask` has the stack offer T.38 on the call; `audioAllowed` is the account's choice.
    CSipFaxPath(bool audioAllowed, std::function<void()> ask, QObject* parent = nullptr);
    ~CSipFaxPath() override;

    void request() override;
    bool isOpen() const override { return m_nSocket >= 0; }
    bool audioAllowed() const override { return m_bAudioAllowed; }
    std::unique_ptr<kx::dsp::FaxFrontEnd> makeFrontEnd(kx::dsp::FaxRole role) override;

    // The stack: the call's fax moved to T.38 on `socket` (the path's own descriptor), towards
    // the far end's media, as both ends agreed it.
    void open(int socket, const SipT38Media& agreed);
    // The stack: the far end keeps the call's fax on the audio.
    void refuse();
    // The call ended or went back to audio.
    void close();

private:
    class FrontEnd;

    void onReadable();
    void send(std::span<const std::uint8_t> ifp, int count);

    bool m_bAudioAllowed;
    std::function<void()> m_ask;
    bool m_bAsking = false;
    int m_nSocket = -1;
    sockaddr_storage m_remote{};
    socklen_t m_nRemoteLength = 0;
    SipT38Media m_agreed;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::optional<CUdptl> m_sending;
    std::optional<CUdptl> m_receiving;
    FrontEnd* m_pFrontEnd = nullptr;     // the fax stream's, while both live
    std::vector<CUdptl::Packet> m_early; // what came before the front end was made
};
