/*
 * Generates dial, ringback and busy tone with spandsp and adds them to a line's audio. set()
 * builds a new generator when the tone changes, and mixInto() draws one frame at a time from it,
 * keeping a sample position that tells when a cadence begins.
 */
#include "tools/kexora-modemsim/CSimLineTone.h"

#include "platform/dsp/LineAudio.h"

#include <algorithm>
#include <array>
#include <spandsp.h>

const char* toString(SimTone tone)
{
    switch (tone) {
    case SimTone::None:
        return "none";
    case SimTone::Dial:
        return "dial";
    case SimTone::Ringback:
        return "ringback";
    case SimTone::Busy:
        return "busy";
    }
    return "?";
}

void CSimLineTone::Free::operator()(tone_gen_state_s* state) const
{
    tone_gen_free(state);
}

void CSimLineTone::Free::operator()(tone_gen_descriptor_s* descriptor) const
{
    tone_gen_descriptor_free(descriptor);
}

CSimLineTone::CSimLineTone(int ringOnSamples, int ringOffSamples)
    : m_ringOn(ringOnSamples), m_ringOff(ringOffSamples)
{
}

CSimLineTone::~CSimLineTone() = default;

void CSimLineTone::set(SimTone tone)
{
    // Asking again for the running tone must not restart its cadence.
    if (tone == m_tone)
        return;
    m_tone = tone;
    m_position = 0;
    m_state.reset();
    m_descriptor.reset();
    int f1 = 0, f2 = 0, level = 0, on = 0, off = 0;
    switch (tone) {
    case SimTone::None:
        return;
    case SimTone::Dial:
        f1 = 350, f2 = 440, level = -13, on = 60 * kx::dsp::kSampleRate, off = 0;
        break;
    case SimTone::Ringback:
        f1 = 440, f2 = 480, level = -19, on = m_ringOn, off = m_ringOff;
        break;
    case SimTone::Busy:
        f1 = 480, f2 = 620, level = -24, on = kx::dsp::samplesForMs(500),
        off = kx::dsp::samplesForMs(500);
        break;
    }
    // spandsp takes the cadence in milliseconds.
    const int onMs = on / (kx::dsp::kSampleRate / 1000);
    const int offMs = off / (kx::dsp::kSampleRate / 1000);
    // Kept in samples, unlike the descriptor's times: busy tone has 4000 + 4000 = 8000.
    m_period = on + off;
    // The last argument makes the cadence repeat.
    m_descriptor.reset(
        tone_gen_descriptor_init(nullptr, f1, level, f2, level, onMs, offMs, 0, 0, 1));
    m_state.reset(tone_gen_init(nullptr, m_descriptor.get()));
}

bool CSimLineTone::mixInto(std::span<std::int16_t> frame)
{
    if (m_tone == SimTone::None)
        return false;
    // True for a frame that starts less than one frame length after a cadence begins: for busy
    // tone at positions 0, 8000 and 16000. The test for a positive period avoids a remainder by
    // zero.
    const bool onset = m_period > 0 && m_position % m_period < static_cast<long>(frame.size());
    m_position += static_cast<long>(frame.size());
    std::array<std::int16_t, kx::dsp::kFrameSamples> tone{};
    const int n =
        tone_gen(m_state.get(), tone.data(), static_cast<int>(std::min(frame.size(), tone.size())));
    // The sum is an int, so 32000 + 2000 is held at 32767 instead of wrapping to a negative
    // sample.
    for (int i = 0; i < n; ++i)
        frame[i] = static_cast<std::int16_t>(std::clamp(frame[i] + tone[i], -32768, 32767));
    return onset;
}
