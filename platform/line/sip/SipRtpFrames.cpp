/*
 * Each payload gets a buffer of its own with room left in front for the RTP header, and a failed
 * allocation ends the frame there.
 */
#include "platform/line/sip/SipRtpFrames.h"

extern "C" {
#include <re.h>
}

void sendRtpFrame(struct rtp_sock* socket, const struct sa& peer, int payloadType,
                  std::uint32_t timestamp, const std::vector<std::vector<std::uint8_t>>& payloads)
{
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        mbuf* packet = mbuf_alloc(RTP_HEADER_SIZE + payloads[i].size());
        if (!packet)
            return;
        packet->pos = RTP_HEADER_SIZE;
        (void)mbuf_write_mem(packet, payloads[i].data(), payloads[i].size());
        // Writing moved the position past the payload; rtp_send expects it at the payload's start.
        packet->pos = RTP_HEADER_SIZE;
        (void)rtp_send(socket, &peer, false, i + 1 == payloads.size(),
                       static_cast<std::uint8_t>(payloadType), timestamp, packet);
        mem_deref(packet);
    }
}
