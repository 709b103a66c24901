/*
 * Keeps a sliding buffer of input and a fractional read position in it. push appends, pull
 * computes outputs while enough input lies ahead and then trims the used history, and finish adds
 * silence so that the last samples can be reached.
 */
#include "platform/sound/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx::sound {

namespace {
constexpr int kZeroCrossings = 8; // sinc lobes each side: sharper cut-off for more work
}

// For 48000 to 8000 the step is 6, the cut-off 0.075 and the half-width 54 (8 / 0.15 = 53.3,
// rounded up). Each value uses earlier ones, so the order in which the members are declared
// matters.
Resampler::Resampler(int inputRate, int outputRate)
    : m_step(static_cast<double>(inputRate) / outputRate),
      m_cutoff(0.45 * std::min(inputRate, outputRate) / inputRate),
      m_halfWidth(static_cast<int>(std::ceil(kZeroCrossings / (2.0 * m_cutoff)))),
      // Start with silence before the first sample, so the first output is centred on it.
      m_input(static_cast<std::size_t>(m_halfWidth), 0.0f), m_position(m_halfWidth)
{
}

void Resampler::push(std::span<const float> input)
{
    m_input.insert(m_input.end(), input.begin(), input.end());
}

void Resampler::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Stands in for the input that the window of the last real sample reaches forward to.
    m_input.insert(m_input.end(), static_cast<std::size_t>(m_halfWidth) + 1, 0.0f);
}

std::size_t Resampler::pull(std::span<float> out)
{
    std::size_t produced = 0;
    // The furthest position whose window is wholly in the buffer. It is a double because it can be
    // negative: -1 before the first push.
    const double last = static_cast<double>(m_input.size()) - m_halfWidth - 1;
    while (produced < out.size() && m_position <= last) {
        out[produced++] = interpolate(m_position);
        m_position += m_step;
    }
    // Keep only the history that later outputs still reach back to.
    const auto drop = static_cast<std::ptrdiff_t>(std::floor(m_position)) - m_halfWidth;
    if (drop > 0 && static_cast<std::size_t>(drop) <= m_input.size()) {
        m_input.erase(m_input.begin(), m_input.begin() + drop);
        // The position is an index into the buffer, so it moves back by as much as was erased; its
        // fraction is kept.
        m_position -= static_cast<double>(drop);
    }
    return produced;
}

float Resampler::interpolate(double position) const
{
    // At equal rates the position stays a whole number, so samples pass through unfiltered.
    if (m_step == 1.0)
        return m_input[static_cast<std::size_t>(position)];
    const auto centre = static_cast<std::ptrdiff_t>(std::floor(position));
    double sum = 0.0;
    // These are the 2 * m_halfWidth samples around the position; the window falls to zero at a
    // distance of m_halfWidth, so those further out add nothing.
    for (std::ptrdiff_t k = centre - m_halfWidth + 1; k <= centre + m_halfWidth; ++k) {
        if (k < 0 || k >= static_cast<std::ptrdiff_t>(m_input.size()))
            continue;
        const double x = position - static_cast<double>(k);
        const double arg = 2.0 * m_cutoff * x;
        // At zero the quotient would be 0/0; its limit is 1.
        const double sinc =
            arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / m_halfWidth);
        // The factor 2 * m_cutoff brings the weights' sum close to 1, so the level is kept.
        sum += m_input[static_cast<std::size_t>(k)] * 2.0 * m_cutoff * sinc * window;
    }
    return static_cast<float>(sum);
}

} // namespace kx::sound
