// CLineVideoPath: a line device's way of adding a picture to the connected voice call.
//
// A device that has one gives it through CLineDevice::videoPath (a SIP line: a video stream that
// a re-INVITE adds to the same call); the others carry voice alone. The video-phone stack asks for
// the video (request): opened, or refused, follows. The far end may offer video of its own
// (offered): the call goes on without it until the user takes it (answerOffer), which asks for
// it as the system's own request does. Open, the stream carries VP8 (RFC 7741 payloads, a 90 kHz
// clock): send puts one frame's payloads on the network, packetReceived hands over each one that
// comes, the far end's wish for a key frame comes as keyFrameWanted and requestKeyFrame asks it
// for one. remove takes the video off the call again; closed says that the far end did, or that
// the call ended. The call's sound stays on the device's own audio path and codecs throughout.
// The path belongs to the device and serves its current call; every call starts without video.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

class CLineVideoPath : public QObject
{
    Q_OBJECT

public:
    struct Packet
    {
        std::uint16_t m_nSequence = 0;
        std::uint32_t m_nTimestamp = 0;
        bool m_bMarker = false; // the frame's last packet
        std::vector<std::uint8_t> m_payload;
    };

    explicit CLineVideoPath(QObject* parent = nullptr) : QObject(parent) {}

    // Asks that the connected call carry video both ways; opened or refused follows, later or
    // from inside the call when the answer is known at once.
    virtual void request() = 0;
    // The user's answer to the far end's offer: taken, it is asked for (opened or refused
    // follows); declined, the call stays voice only.
    virtual void answerOffer(bool bAccept) = 0;
    // Takes the video off the call; the voice call goes on.
    virtual void remove() = 0;
    virtual bool isOpen() const = 0;
    // One encoded frame's payloads, all with the RTP timestamp given (90 kHz).
    virtual void send(std::vector<std::vector<std::uint8_t>> payloads,
                      std::uint32_t nTimestamp) = 0;
    // Asks the far end for a key frame (RTCP PLI).
    virtual void requestKeyFrame() = 0;

signals:
    void offered();
    void opened();
    void refused();
    // The video ended by the far end's doing or with the call; never after remove().
    void closed();
    void packetReceived(const CLineVideoPath::Packet& packet);
    void keyFrameWanted();
};
