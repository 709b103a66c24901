// ToneFile: a WAV file of one tone (8 kHz, 16-bit), as a benchmark's far end plays it.
#pragma once

#include "platform/dsp/ToneGenerator.h"
#include "platform/sound/SoundFileWriter.h"

#include <QString>
#include <cstdint>
#include <vector>

inline bool WriteToneFile(const QString& path, int hz, int ms)
{
    kx::dsp::ToneGenerator tone(hz, -10, ms);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms) * 8);
    tone.generate(samples);
    auto writer =
        kx::sound::SoundFileWriter::create(path.toStdString(), kx::sound::RecordFormat::Pcm16);
    return writer.ok() && writer.value()->write(samples).ok() && writer.value()->commit().ok();
}
