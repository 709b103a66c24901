// SoundFileWriter: records line audio into a WAV file of a record format.
//
// Owns one SNDFILE written through a CDurableFile. A recording into a new file (or into an empty
// one that was made to reserve its name) is written where it stands as it is made: every second
// of sound its header is brought up to date and the file flushed to the disk, so that a crash or
// a kill loses at most the last second and the file reads as a whole WAV file at any moment. A
// recording over an existing sound file is written beside it and put in place whole by `commit`,
// so that the file that was there stays whole until then.
//
// A write that fails (the disk filled) is sticky: it and every later write fail and write
// nothing. A new recording still keeps the samples of the writes before it, its header saying
// so; a recording over an existing file keeps the old file. A file that cannot be created leaves
// nothing. Dropping the writer without commit keeps a new recording as far as its last flushed
// second and leaves an existing file as it was. Used by the media framework's recorder, the
// sound card's recording and the far end's recorder.
#pragma once

#include "platform/base/Result.h"
#include "platform/sound/RecordFormat.h"
#include "platform/sound/SoundError.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct sf_private_tag;

namespace kx {
class CDurableFile;
}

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
    // failed write a new recording holds the samplesWritten() written before it.
    [[nodiscard]] kx::Result<void, SoundError> commit();

    // Gives the recording up before anything was recorded: a file made for it goes, an
    // existing file stays as it was. Afterwards nothing more can be written.
    void discard();

    std::int64_t samplesWritten() const { return m_samples; }
    // A write has failed: the recording ends at samplesWritten().
    bool writeFailed() const { return m_failed; }

private:
    struct Close
    {
        void operator()(sf_private_tag* file) const;
    };

    SoundFileWriter();
    // Brings the header up to date and flushes the file (a recording made in place).
    void Checkpoint();

    std::unique_ptr<kx::CDurableFile> m_save;
    std::unique_ptr<sf_private_tag, Close> m_file; // writes through m_save, so closed before it
    bool m_bInPlace = false;
    std::int64_t m_samples = 0;
    std::int64_t m_nSinceCheckpoint = 0;
    std::int64_t m_endOfWritten = 0; // where the last whole write ended in the file
    bool m_failed = false;
};

} // namespace kx::sound
