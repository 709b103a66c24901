// CSipVideoPath: a SIP call's video stream, the SIP line's CLineVideoPath.
//
// Asked for (request, or answerOffer taking the far end's offer), it has the stack send a
// re-INVITE that adds `m=video ... VP8` beside the call's audio; the far end's answer with video
// opens it, one without (or a refusal) refuses it. The far end's own re-INVITE that adds video,
// or its first INVITE that offers it, is answered without it and comes as offered (the latter
// once the call is up), since the user is asked first; one that takes the video off (port 0,
// a=inactive), or the call's end, closes it. The RTP and RTCP of the stream are
// the stack's, on its thread; what they carry comes here on the owner's thread.
#pragma once

#include "platform/line/CLineVideoPath.h"

#include <functional>

class CSipStack;

class CSipVideoPath : public CLineVideoPath
{
    Q_OBJECT

public:
    // `stack`: the line's stack while a call is connected, else null.
    explicit CSipVideoPath(std::function<CSipStack*()> stack, QObject* parent = nullptr);

    void request() override;
    void answerOffer(bool bAccept) override;
    void remove() override;
    bool isOpen() const override { return m_state == State::Open; }
    void send(std::vector<std::vector<std::uint8_t>> payloads, std::uint32_t nTimestamp) override;
    void requestKeyFrame() override;

    // The stack: the far end's answer or offer.
    void onOpened();
    void onRefused();
    void onOffered();
    // The far end took the video off, or the call ended.
    void onClosed();
    void onPacket(const Packet& packet);

private:
    enum class State
    {
        Off,
        Offered, // the far end's offer waits for the user
        Asking,  // the system's re-INVITE waits for the far end's answer
        Open,
    };

    std::function<CSipStack*()> m_stack;
    State m_state = State::Off;
};
