// Sound files (greetings, prompts, hold music, a user's WAV) as the line plays them: opened,
// mixed to mono and resampled to the line's rate. What plays, recorded again as the line's PCM,
// plays back sample for sample.
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <vector>

namespace {

// At most ten seconds of line audio: a longer file only repeats the same paths.
std::vector<std::int16_t> Play(kx::sound::SoundFileReader& reader)
{
    std::vector<std::int16_t> samples(10 * kx::sound::SoundFileWriter::kLineRate);
    samples.resize(reader.read(samples));
    return samples;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kx::fuzz::WriteInput(kx::fuzz::Bytes(data, size), "sound.wav");
    auto reader = kx::sound::SoundFileReader::open(path.toStdString());
    if (!reader)
        return 0;
    (void)reader.value().seconds();
    const std::vector<std::int16_t> played = Play(reader.value());
    if (played.empty())
        return 0;
    const std::string saved = kx::fuzz::ScratchPath("saved.wav").toStdString();
    auto writer = kx::sound::SoundFileWriter::create(saved, kx::sound::RecordFormat::Pcm16);
    kx::fuzz::Expect(writer.ok() && writer.value()->write(played).ok() &&
                         writer.value()->commit().ok(),
                     "played audio can be recorded");
    auto again = kx::sound::SoundFileReader::open(saved);
    kx::fuzz::Expect(again.ok() && Play(again.value()) == played,
                     "recorded audio plays back sample for sample");
    return 0;
}
