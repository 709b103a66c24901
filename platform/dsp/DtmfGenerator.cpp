/*
 * Queues digits in a spandsp generator and renders them block by block: queue clears m_idle, and
 * generate sets it again once spandsp fills less than a whole block.
 */
#include "platform/dsp/DtmfGenerator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <spandsp.h>

namespace kx::dsp {

void DtmfGenerator::Free::operator()(dtmf_tx_state_s* state) const
{
    dtmf_tx_free(state);
}

DtmfGenerator::DtmfGenerator(int onMs, int offMs) : m_state(dtmf_tx_init(nullptr))
{
    if (!m_state)
        throw std::bad_alloc();
    dtmf_tx_set_timing(m_state.get(), onMs, offMs);
}

DtmfGenerator::~DtmfGenerator() = default;
DtmfGenerator::DtmfGenerator(DtmfGenerator&&) noexcept = default;
DtmfGenerator& DtmfGenerator::operator=(DtmfGenerator&&) noexcept = default;

bool DtmfGenerator::isDigit(char c)
{
    // strchr also finds the terminating zero of its string, so a zero character is ruled out
    // first.
    return c != '\0' && std::strchr("0123456789*#ABCDabcd", c) != nullptr;
}

static_assert(DtmfGenerator::kMaxQueuedDigits == MAX_DTMF_DIGITS);

kx::Result<void, DspError> DtmfGenerator::queue(std::string_view digits)
{
    if (!std::all_of(digits.begin(), digits.end(), isDigit))
        return kx::fail(DspError::InvalidDigit);
    if (digits.empty())
        return {};
    std::string upper(digits);
    // isDigit lets lower case through, so the letters are raised here: 'a' (97) becomes 'A' (65).
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'd' ? static_cast<char>(c - 32) : c; });
    // spandsp loads the whole string or nothing and answers 0 when it took it.
    if (dtmf_tx_put(m_state.get(), upper.data(), static_cast<int>(upper.size())) != 0)
        return kx::fail(DspError::DigitQueueFull);
    m_idle = false;
    return {};
}

int DtmfGenerator::generate(std::span<std::int16_t> out)
{
    int produced = 0;
    if (!m_idle) {
        produced = dtmf_tx(m_state.get(), out.data(), static_cast<int>(out.size()));
        // A short count means the queue ran out. If the last gap ends exactly with the block,
        // m_idle turns true only on the next call, which produces 0.
        if (produced < static_cast<int>(out.size()))
            m_idle = true;
    }
    std::fill(out.begin() + produced, out.end(), std::int16_t{0});
    return produced;
}

} // namespace kx::dsp
