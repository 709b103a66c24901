// ToneGenerator: a single tone of fixed length, such as the beep before a recording.
//
// Owns one spandsp tone generator and its descriptor. The media framework's recorder plays the
// beep through it before it starts to record.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct tone_gen_state_s;
struct tone_gen_descriptor_s;

namespace kx::dsp {

class ToneGenerator
{
public:
    ToneGenerator(int frequencyHz, int levelDbm0, int durationMs);
    ~ToneGenerator();
    ToneGenerator(ToneGenerator&&) noexcept;
    ToneGenerator& operator=(ToneGenerator&&) noexcept;

    // Writes the next samples of the tone, silence after its end. Returns the tone samples.
    int generate(std::span<std::int16_t> out);

    bool finished() const { return m_remaining == 0; }

private:
    struct Free
    {
        void operator()(tone_gen_state_s* state) const;
        void operator()(tone_gen_descriptor_s* descriptor) const;
    };
    std::unique_ptr<tone_gen_descriptor_s, Free> m_descriptor;
    std::unique_ptr<tone_gen_state_s, Free> m_state;
    int m_remaining;
};

} // namespace kx::dsp
