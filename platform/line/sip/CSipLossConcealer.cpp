#include "platform/line/sip/CSipLossConcealer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The lags tried as the sound's period (5 to 30 ms) and how much of the sound's end is compared
// with the stretch one lag before it. Long lags let a sound of two tones (a touch tone) find one
// that fits both; the history holds the longest lag and the stretch compared.
constexpr std::size_t kShortestPeriod = 40;
constexpr std::size_t kLongestPeriod = 240;
constexpr std::size_t kCompared = 80;

} // namespace

static_assert(kLongestPeriod + kCompared <= 2 * kLineFrameSamples);

void CSipLossConcealer::heard(const LineAudioFrame& frame)
{
    keep(frame);
    m_nConcealed = 0;
}

LineAudioFrame CSipLossConcealer::conceal()
{
    LineAudioFrame frame{};
    if (m_nConcealed >= kConcealedTicks)
        return frame;
    if (m_nConcealed++ == 0)
        m_nPeriod = bestPeriod();
    // Each sample is the one a period before it, which for the first period's samples lies in the
    // history and for the later ones in this frame.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = i < m_nPeriod ? m_history[kHistory - m_nPeriod + i] : frame[i - m_nPeriod];
    keep(frame);
    return frame;
}

void CSipLossConcealer::reset()
{
    m_history.fill(0);
    m_nConcealed = kConcealedTicks;
}

void CSipLossConcealer::keep(const LineAudioFrame& frame)
{
    std::copy(m_history.begin() + frame.size(), m_history.end(), m_history.begin());
    std::copy(frame.begin(), frame.end(), m_history.end() - frame.size());
}

std::size_t CSipLossConcealer::bestPeriod() const
{
    std::size_t best = kShortestPeriod;
    long long bestDifference = std::numeric_limits<long long>::max();
    const std::size_t end = kHistory - kCompared;
    for (std::size_t lag = kShortestPeriod; lag <= kLongestPeriod; ++lag) {
        long long difference = 0;
        for (std::size_t i = 0; i < kCompared; ++i)
            difference += std::abs(m_history[end + i] - m_history[end - lag + i]);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = lag;
        }
    }
    return best;
}
