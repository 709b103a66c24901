/*
 * Produces one tone block by block through spandsp, with m_remaining holding the tone samples
 * still to come; finished tests it for zero.
 */
#include "platform/dsp/ToneGenerator.h"

#include "platform/dsp/LineAudio.h"

#include <algorithm>
#include <new>
#include <spandsp.h>

namespace kx::dsp {

void ToneGenerator::Free::operator()(tone_gen_state_s* state) const
{
    tone_gen_free(state);
}

void ToneGenerator::Free::operator()(tone_gen_descriptor_s* descriptor) const
{
    tone_gen_descriptor_free(descriptor);
}

// The second frequency, the later on and off times and the repeat flag are zero, so the tone
// sounds once.
ToneGenerator::ToneGenerator(int frequencyHz, int levelDbm0, int durationMs)
    : m_descriptor(
          tone_gen_descriptor_init(nullptr, frequencyHz, levelDbm0, 0, 0, durationMs, 0, 0, 0, 0)),
      m_remaining(samplesForMs(durationMs))
{
    if (!m_descriptor)
        throw std::bad_alloc();
    m_state.reset(tone_gen_init(nullptr, m_descriptor.get()));
    if (!m_state)
        throw std::bad_alloc();
}

ToneGenerator::~ToneGenerator() = default;
ToneGenerator::ToneGenerator(ToneGenerator&&) noexcept = default;
ToneGenerator& ToneGenerator::operator=(ToneGenerator&&) noexcept = default;

int ToneGenerator::generate(std::span<std::int16_t> out)
{
    const int wanted = std::min(m_remaining, static_cast<int>(out.size()));
    int produced = 0;
    if (wanted > 0)
        produced = tone_gen(m_state.get(), out.data(), wanted);
    // Fewer samples than wanted means spandsp's tone has ended, so the remainder is dropped;
    // otherwise finished might never become true.
    m_remaining = produced < wanted ? 0 : m_remaining - produced;
    // A 125 ms tone has 1000 samples: after six blocks of 160, the seventh holds 40 of tone and
    // 120 of silence.
    std::fill(out.begin() + produced, out.end(), std::int16_t{0});
    return produced;
}

} // namespace kx::dsp
