/*
 * Converts between 16-bit linear samples and the byte formats of a dialect, using spandsp for the
 * two G.711 codings. Both directions append to the caller's buffer and leave what it already
 * holds.
 */
#include "tools/kexora-modemsim/SimSampleCodec.h"

#include <spandsp.h>

namespace SimSampleCodec {

int bytesPerSample(SampleCoding coding)
{
    return coding == SampleCoding::SignedLinear16 ? 2 : 1;
}

void encode(SampleCoding coding, std::span<const std::int16_t> samples, std::string& out)
{
    for (std::int16_t s : samples) {
        switch (coding) {
        case SampleCoding::SignedLinear16:
            out += static_cast<char>(s & 0xff);
            out += static_cast<char>((s >> 8) & 0xff);
            break;
        case SampleCoding::UnsignedLinear8:
            // Keeps the high byte and moves it to an unsigned range: -32768 becomes 0, 0 becomes
            // 128 and 32767 becomes 255.
            out += static_cast<char>((s >> 8) + 128);
            break;
        case SampleCoding::MuLaw:
            out += static_cast<char>(linear_to_ulaw(s));
            break;
        case SampleCoding::ALaw:
            out += static_cast<char>(linear_to_alaw(s));
            break;
        }
    }
}

std::size_t decode(SampleCoding coding, std::string_view bytes, std::vector<std::int16_t>& out)
{
    const std::size_t width = static_cast<std::size_t>(bytesPerSample(coding));
    // Rounds down to whole samples, so bytes[i + 1] below stays in range. Five bytes of 16-bit
    // data use four, and the caller must present the fifth again.
    const std::size_t whole = bytes.size() / width * width;
    for (std::size_t i = 0; i < whole; i += width) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        switch (coding) {
        case SampleCoding::SignedLinear16:
            out.push_back(
                static_cast<std::int16_t>(b | (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
            break;
        case SampleCoding::UnsignedLinear8:
            // The low byte is not restored: 255 gives 32512, not 32767.
            out.push_back(static_cast<std::int16_t>((b - 128) * 256));
            break;
        case SampleCoding::MuLaw:
            out.push_back(ulaw_to_linear(b));
            break;
        case SampleCoding::ALaw:
            out.push_back(alaw_to_linear(b));
            break;
        }
    }
    return whole;
}

} // namespace SimSampleCodec
