// CSipLossConcealer: what a SIP call's audio plays on a tick with no packet due (one lost on the
// way, or the jitter buffer waiting for a late one).
//
// For a few ticks the sound goes on as it was: the last heard stretch continued one period of
// the signal at a time, the period being the lag over which the end of the sound best matches
// itself. A steady sound (a touch tone, a modem's carrier, a voiced word) so goes on without a
// step in its phase, where playing the last frame again would put a step at each of its ends: two
// such steps close together break a touch-tone receiver's run of blocks, and it hears the key
// twice. Nothing is faded, so a modem's signal keeps its level across the gap. A longer gap is
// silence.
#pragma once

#include "platform/line/LineTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CSipLossConcealer
{
public:
    // Ticks in a row that are concealed; the ones after them are silent.
    static constexpr int kConcealedTicks = 3;

    // A frame heard from the network, which is played as it is.
    void heard(const LineAudioFrame& frame);
    // The frame for a tick on which nothing was heard.
    LineAudioFrame conceal();
    // A new call: nothing earlier is continued.
    void reset();

private:
    static constexpr std::size_t kHistory = 2 * kLineFrameSamples;
    // Append a frame to the history, dropping its oldest.
    void keep(const LineAudioFrame& frame);
    std::size_t bestPeriod() const;

    std::array<std::int16_t, kHistory> m_history{}; // the last samples played, oldest first
    std::size_t m_nPeriod = kLineFrameSamples;
    int m_nConcealed = kConcealedTicks; // ticks concealed since the last one heard
};
