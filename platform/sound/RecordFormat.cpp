/*
 * Ties each recording format to its settings name and to its libsndfile format word. Names are
 * turned into formats by searching for key words, so the names offered here must keep those words
 * to map back to their own format.
 */
#include "platform/sound/RecordFormat.h"

#include <algorithm>
#include <cctype>
#include <sndfile.h>

namespace kx::sound {

namespace {

// recordQualityNames follows this order; a format missing here is not offered.
constexpr RecordFormat kFormats[] = {RecordFormat::Pcm16, RecordFormat::ALaw, RecordFormat::MuLaw,
                                     RecordFormat::Gsm610};

bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

RecordFormat recordFormatForQuality(std::string_view qualityName)
{
    std::string name(qualityName);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F may have.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (contains(name, "a-law") || contains(name, "alaw"))
        return RecordFormat::ALaw;
    // "mulaw" needs no test of its own, as it contains "ulaw".
    if (contains(name, "u-law") || contains(name, "mu-law") || contains(name, "ulaw"))
        return RecordFormat::MuLaw;
    if (contains(name, "gsm"))
        return RecordFormat::Gsm610;
    // The PCM name has no key word and gets its format through this fallback.
    return RecordFormat::Pcm16;
}

const char* qualityName(RecordFormat format)
{
    switch (format) {
    case RecordFormat::Pcm16:
        return "PCM, 8.000 kHz, 16 Bit, Mono";
    case RecordFormat::ALaw:
        return "CCITT A-Law, 8.000 kHz, 8 Bit, Mono";
    case RecordFormat::MuLaw:
        return "CCITT u-Law, 8.000 kHz, 8 Bit, Mono";
    case RecordFormat::Gsm610:
        return "GSM 6.10, 8.000 kHz, Mono";
    }
    return "";
}

std::vector<std::string> recordQualityNames()
{
    std::vector<std::string> names;
    for (RecordFormat format : kFormats)
        names.emplace_back(qualityName(format));
    return names;
}

int sndfileFormat(RecordFormat format)
{
    // The word joins a container and a sample encoding with a bitwise or.
    switch (format) {
    case RecordFormat::Pcm16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case RecordFormat::ALaw:
        return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case RecordFormat::MuLaw:
        return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case RecordFormat::Gsm610:
        return SF_FORMAT_WAV | SF_FORMAT_GSM610;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

} // namespace kx::sound
