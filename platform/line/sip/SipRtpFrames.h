// One encoded video frame onto a libre RTP socket: its payloads as packets of one timestamp, the
// marker on the last. Both modules that run libre send their VP8 so (the SIP line's video path,
// the video stack's own agent), each on its SIP thread.
#pragma once

#include <cstdint>
#include <vector>

struct rtp_sock;
struct sa;

// A packet the socket refuses is lost as on the network.
void sendRtpFrame(struct rtp_sock* socket, const struct sa& peer, int payloadType,
                  std::uint32_t timestamp, const std::vector<std::vector<std::uint8_t>>& payloads);
