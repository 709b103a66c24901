// RecordFormat: the WAV formats a recording is made in, and how record-quality names map to them.
//
// A mailbox's record quality is the name of a wave format, chosen in the settings. Every format is
// 8 kHz mono, the rate of the line. Names are matched without regard to case by their key word
// ("A-Law", "u-Law"/"mu-Law", "GSM"); any other name, an empty one included, records 16-bit PCM,
// so that a quality written by an older installation still records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx::sound {

enum class RecordFormat
{
    Pcm16,
    ALaw,
    MuLaw,
    Gsm610
};

RecordFormat recordFormatForQuality(std::string_view qualityName);

// The name under which the settings offer a format; it maps back to the same format.
const char* qualityName(RecordFormat format);

// Every format's name, in the order the settings list them.
std::vector<std::string> recordQualityNames();

// libsndfile's format word for the format, in a WAV container.
int sndfileFormat(RecordFormat format);

} // namespace kx::sound
