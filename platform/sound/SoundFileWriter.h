// SoundFileWriter: records line audio into a WAV file of a record format, atomically.
//
// Owns one SNDFILE written through a QSaveFile: the samples go to a temporary file beside the
// target, and `commit` puts the finished file in place at once, so a crash never leaves a
// half-written file and never damages the file that was there. A write that fails (the disk
// filled) is sticky: it and every later write fail and write nothing, and `commit` still puts
// in place a whole WAV file holding the samples of the writes before it, its header saying so,
// so a recording cut short by a full disk keeps what was recorded. A file that cannot be
// created, or a commit that fails, leaves nothing. Dropping the writer without commit discards
// the recording. Used by the media framework's recorder, the sound card's recording and the
// far end's recorder.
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

    // Finishes the file and puts it in place; afterwards nothing more can be written. After a
    // failed write the file put in place holds the samplesWritten() written before it.
    [[nodiscard]] kx::Result<void, SoundError> commit();

    std::int64_t samplesWritten() const { return m_samples; }
    // A write has failed: the recording ends at samplesWritten().
    bool writeFailed() const { return m_failed; }

private:
    struct Close
    {
        void operator()(sf_private_tag* file) const;
    };

    SoundFileWriter() = default;

    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<sf_private_tag, Close> m_file;
    std::int64_t m_samples = 0;
    std::int64_t m_endOfWritten = 0; // where the last whole write ended in the temporary file
    bool m_failed = false;
};

} // namespace kx::sound
