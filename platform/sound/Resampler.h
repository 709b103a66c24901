// Resampler: converts a stream of samples from one rate to another.
//
// Band-limited interpolation with a Hann-windowed sinc whose cut-off lies below half the lower of
// the two rates, so that music at 44.1 kHz played on the 8 kHz line does not alias. Samples are
// pushed in and pulled out in blocks of any size; `finish` flushes the tail. SoundFileReader
// uses it to bring any file to the line's rate, the sound card to bring the line to the
// device's rate and back.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kx::sound {

class Resampler
{
public:
    Resampler(int inputRate, int outputRate);

    void push(std::span<const float> input);
    // No more input: the last samples can now be pulled.
    void finish();
    // Writes as many output samples as are ready, at most out.size(); returns their number.
    std::size_t pull(std::span<float> out);

private:
    float interpolate(double position) const;

    double m_step;   // input samples per output sample
    double m_cutoff; // cycles per input sample
    int m_halfWidth; // input samples each side of an output sample
    std::vector<float> m_input;
    double m_position; // index in m_input of the next output sample
    bool m_finished = false;
};

} // namespace kx::sound
