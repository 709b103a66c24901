// SoundFileWriter: records line audio into a WAV file of a record format, atomically.
//
// Owns one SNDFILE written through a QSaveFile: the samples go to a temporary file beside the
// target, and `commit` puts the finished file in place at once, so a crash or a full disk never
// leaves a half-written file and never damages the file that was there. Errors are sticky: after
// the first failed write every write and the commit fail. Dropping the writer without commit
// discards the recording. Used by the media framework's recorder, the sound card's recording
// and the far end's recorder.
#pragma once

#include "platform/base/Result.h"
#include "platform/sound/RecordFormat.h"
#include "platform/sound/SoundError.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class QSaveFile;
struct sf_private_tag;

namespace kx::sound {

class SoundFileWriter
{
public:
    static constexpr int kLineRate = 8000;

    [[nodiscard]] static kx::Result<std::unique_ptr<SoundFileWriter>, SoundError>
    create(const std::string& path, RecordFormat format);

    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Appends 8 kHz mono samples.
    [[nodiscard]] kx::Result<void, SoundError> write(std::span<const std::int16_t> samples);

    // Finishes the file and puts it in place; afterwards nothing more can be written.
    [[nodiscard]] kx::Result<void, SoundError> commit();

    std::int64_t samplesWritten() const { return m_samples; }

private:
    struct Close
    {
        void operator()(sf_private_tag* file) const;
    };

    SoundFileWriter() = default;

    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<sf_private_tag, Close> m_file;
    std::int64_t m_samples = 0;
    bool m_failed = false;
};

} // namespace kx::sound
