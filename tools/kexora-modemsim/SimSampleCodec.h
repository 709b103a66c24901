// SimSampleCodec: turns the line's 8 kHz 16-bit samples into a voice modem's sample format and
// back. Stateless; a 16-bit sample split across two reads is kept by the caller.
#pragma once

#include "tools/kexora-modemsim/SimDialect.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace SimSampleCodec {

int bytesPerSample(SampleCoding coding);
void encode(SampleCoding coding, std::span<const std::int16_t> samples, std::string& out);
// Decodes whole samples from `bytes`; returns how many bytes it used.
std::size_t decode(SampleCoding coding, std::string_view bytes, std::vector<std::int16_t>& out);

} // namespace SimSampleCodec
