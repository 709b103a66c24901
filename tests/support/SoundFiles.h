// Sound files the tests make: samples as a 16-bit WAV file, and a steady tone (a caller's voice).
#pragma once

#include "platform/dsp/ToneGenerator.h"
#include "platform/sound/SoundFileWriter.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kx::test {

// False when the file could not be written.
inline bool WriteSampleFile(const QString& path, const std::vector<std::int16_t>& samples)
{
    auto writer =
        kx::sound::SoundFileWriter::create(path.toStdString(), kx::sound::RecordFormat::Pcm16);
    return writer.ok() && writer.value()->write(samples).ok() && writer.value()->commit().ok();
}

inline bool WriteToneFile(const QString& path, int hz, int milliseconds)
{
    kx::dsp::ToneGenerator tone(hz, -10, milliseconds);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(milliseconds) * 8);
    tone.generate(samples);
    return WriteSampleFile(path, samples);
}

} // namespace kx::test
