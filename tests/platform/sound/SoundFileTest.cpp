// Sound files: record formats round-trip, any WAV plays at the line's rate, writes are atomic,
// and a recording cut short by a full disk keeps what was written.
#include "platform/dsp/ToneGenerator.h"
#include "platform/sound/RecordFormat.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>
#include <vector>

using namespace kx::sound;

namespace {

// The line runs at 8 samples a millisecond, so tone(1000, 100) gives 800 samples. The duration
// goes to the generator as well, so that the tone lasts as long as the buffer.
std::vector<std::int16_t> tone(int hz, int ms)
{
    kx::dsp::ToneGenerator generator(hz, -10, ms);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 8));
    generator.generate(samples);
    return samples;
}

// Takes a return of 0 as the end of the sound. Only the n samples delivered are appended, so a
// short last block adds no stale data: 8000 samples read in full blocks are 24 times 333 and then
// 8.
std::vector<std::int16_t> readAll(SoundFileReader& reader)
{
    std::vector<std::int16_t> all;
    std::int16_t block[333]; // an odd size, not a multiple of any internal block
    while (std::size_t n = reader.read(block))
        all.insert(all.end(), block, block + n);
    return all;
}

// The mean level over all samples, in dB relative to the same 3.14 dBm0 full-scale sine
// reference as spandsp's meter.
float levelDbm0(std::span<const std::int16_t> samples)
{
    // Summed as double because two squares of -32768 already make 2^31, one more than a 32-bit int
    // holds.
    double sum = 0.0;
    for (std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    const double rms =
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
    // The 3.01 makes up for a sine's RMS lying that far below its peak, so a full-scale sine reads
    // 3.14. The floor of 1e-3 keeps log10 away from zero: silence, or no samples at all, reads
    // about -144 instead of minus infinity.
    return static_cast<float>(20.0 * std::log10(std::max(rms, 1e-3) / 32768.0) + 3.14 + 3.01);
}

// Writes `seconds` of a sine at `hz` as a float WAV with `rate` and `channels`.
void writeSine(const std::string& path, int rate, int channels, int hz, double seconds)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT returns from this helper only; the calling test runs on and fails later,
    // when it opens the file.
    ASSERT_NE(file, nullptr);
    const auto frames = static_cast<std::size_t>(rate * seconds);
    std::vector<float> data(frames * static_cast<std::size_t>(channels));
    // Samples are interleaved, so channel c of frame f lies at f * channels + c. Every channel
    // gets the same value, so averaging the channels or picking one of them gives the same level.
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            data[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * f / rate));
    sf_writef_float(file, data.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

} // namespace

TEST(RecordFormat, QualityNamesMapToTheirFormatsAndUnknownNamesToPcm)
{
    // The shortened and differently cased names show that a name need not match a full quality
    // name to be recognised. Whatever is not recognised, the empty name included, falls back to
    // PCM.
    const struct
    {
        const char* name;
        RecordFormat format;
    } cases[] = {
        {"CCITT A-Law, 8.000 kHz, 8 Bit, Mono", RecordFormat::ALaw},
        {"ccitt u-law", RecordFormat::MuLaw},
        {"mu-Law", RecordFormat::MuLaw},
        {"GSM 6.10, 8.000 kHz, Mono", RecordFormat::Gsm610},
        {"Telephone Quality", RecordFormat::Pcm16},
        {"", RecordFormat::Pcm16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordFormatForQuality(c.name), c.format);
    }
    // Each listed name must come back unchanged from name to format to name. This would fail if
    // two listed names shared a format, since qualityName can give only one of them.
    for (const std::string& name : recordQualityNames())
        EXPECT_STREQ(qualityName(recordFormatForQuality(name)), name.c_str());
}

TEST(SoundFile, EveryRecordFormatRoundTripsAtEightKilohertzMono)
{
    QTemporaryDir dir;
    const std::vector<std::int16_t> sent = tone(1000, 1000);
    const struct
    {
        RecordFormat format;
        int subtype;
    } cases[] = {
        {RecordFormat::Pcm16, SF_FORMAT_PCM_16},
        {RecordFormat::ALaw, SF_FORMAT_ALAW},
        {RecordFormat::MuLaw, SF_FORMAT_ULAW},
        {RecordFormat::Gsm610, SF_FORMAT_GSM610},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qualityName(c.format));
        const std::string path = dir.filePath(qualityName(c.format)).toStdString() + ".wav";
        auto writer = SoundFileWriter::create(path, c.format);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value()->write(sent).ok());
        ASSERT_TRUE(writer.value()->commit().ok());

        // Looks at the file with libsndfile directly, so that the encoding on disk is checked
        // independently of SoundFileReader. The info structure belongs to the caller and stays
        // valid after sf_close.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        sf_close(file);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_EQ(info.samplerate, 8000);
        EXPECT_EQ(info.channels, 1);

        auto reader = SoundFileReader::open(path);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.value().seconds(), 1u);
        std::vector<std::int16_t> back = readAll(reader.value());
        // GSM 6.10 in WAV stores blocks of 320 samples; libsndfile pads the end with up to one.
        ASSERT_GE(back.size(), sent.size());
        EXPECT_LE(back.size(), sent.size() + 320);
        // Cuts off any padding, which would otherwise count in the mean and pull the level down.
        back.resize(sent.size());
        // A-law, mu-law and GSM lose detail, so only the level is compared here. Exact samples are
        // the matter of the PCM test below.
        EXPECT_NEAR(levelDbm0(back), levelDbm0(sent), 1.5f);
    }
}

TEST(SoundFile, LineAudioInPcmReadsBackSampleForSample)
{
    QTemporaryDir dir;
    std::vector<std::int16_t> sent = tone(1000, 100);
    // Both extremes and the values around zero and half scale are where a detour through scaled
    // numbers shows first. For example, 16385 scaled by 32767/32768 is about 16384.49997 and would
    // round to 16384.
    sent.insert(sent.end(), {-32768, -32767, -16385, -1, 0, 1, 16384, 16385, 32766, 32767});
    const std::string path = dir.filePath("line.wav").toStdString();
    auto writer = SoundFileWriter::create(path, RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->write(sent).ok());
    ASSERT_TRUE(writer.value()->commit().ok());
    auto reader = SoundFileReader::open(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(readAll(reader.value()), sent);
}

TEST(SoundFile, UserWaveAtAnyRateIsResampledToTheLineWithoutAliasing)
{
    QTemporaryDir dir;
    // The rates cover whole ratios to 8000 (48000, 16000), fractional ones (44100, 22050) and no
    // change at all. The inaudible tone lies above what the line can carry, so it has to be
    // filtered out before the rate is reduced.
    const struct
    {
        int rate, channels, hz;
        bool audible; // below the line's 4 kHz band edge
    } cases[] = {
        {44100, 2, 1000, true}, {48000, 1, 440, true},   {22050, 1, 3000, true},
        {16000, 1, 1000, true}, {44100, 1, 6000, false}, // would alias to 2 kHz
        {8000, 1, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.hz << " Hz tone");
        const std::string path = dir.filePath("user.wav").toStdString();
        writeSine(path, c.rate, c.channels, c.hz, 1.0);
        auto reader = SoundFileReader::open(path);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.value().fileRate(), c.rate);
        const std::vector<std::int16_t> line = readAll(reader.value());
        // One second is 8000 line samples whatever the file's rate; the two samples of slack allow
        // for rounding at the ends of the resampling.
        EXPECT_NEAR(static_cast<double>(line.size()), 8000.0, 2.0);
        // A sine of amplitude 0.5 full scale is about -3 dBm0.
        if (c.audible)
            EXPECT_NEAR(levelDbm0(line), -3.0f, 1.5f);
        else
            EXPECT_LT(levelDbm0(line), -30.0f);
    }
}

TEST(SoundFile, MissingAndForeignFilesAreRefused)
{
    QTemporaryDir dir;
    auto missing = SoundFileReader::open(dir.filePath("none.wav").toStdString());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), SoundError::CannotOpen);

    QFile text(dir.filePath("note.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a sound");
    // Closing flushes the buffered text, so that the reader finds a file with content that is no
    // sound rather than an empty one.
    text.close();
    auto foreign = SoundFileReader::open(text.fileName().toStdString());
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error(), SoundError::NotSound);
}

// The cases sit on both sides of each bound: 1000 and 384000 are still accepted, one less and one
// more are not.
TEST(SoundFile, SampleRatesNoSoundFileHasAreRefusedAsUnsupported)
{
    QTemporaryDir dir;
    struct Case
    {
        int rate;
        bool accepted;
    };
    const Case cases[] = {
        {999, false}, {1000, true}, {384000, true}, {384001, false}, {999999999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A short WAV whose header claims the rate; libsndfile takes any rate it is given.
        const std::string path = dir.filePath("rate.wav").toStdString();
        SF_INFO info{};
        info.samplerate = c.rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // Enough frames to leave something at the highest rate: 384000 to 8000 is 48 to 1, so 64
        // frames make 1.33 line samples. That is why the accepted cases ask only for a result that
        // is not empty.
        const std::vector<short> samples(64, 1000);
        ASSERT_EQ(sf_write_short(file, samples.data(), 64), 64);
        sf_close(file);

        auto reader = SoundFileReader::open(path);
        if (c.accepted) {
            ASSERT_TRUE(reader.ok());
            EXPECT_FALSE(readAll(reader.value()).empty());
        } else {
            ASSERT_FALSE(reader.ok());
            EXPECT_EQ(reader.error(), SoundError::Unsupported);
        }
    }
}

TEST(SoundFileWriter, UncommittedRecordingLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("greeting.wav").toStdString();
    {
        auto first = SoundFileWriter::create(path, RecordFormat::Pcm16);
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(first.value()->write(tone(440, 500)).ok());
        ASSERT_TRUE(first.value()->commit().ok());
    }
    // The bytes are taken after the first writer is gone, so they are the finished file the second
    // one must leave alone.
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // Another format, pitch and length than the first recording, so that any trace of it in
        // the old file would change the bytes.
        auto second = SoundFileWriter::create(path, RecordFormat::ALaw);
        ASSERT_TRUE(second.ok());
        ASSERT_TRUE(second.value()->write(tone(1000, 2000)).ok());
    } // dropped without commit
    QFile after(QString::fromStdString(path));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // A single file in the folder means that the dropped writer also left no temporary file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(SoundFileWriter, CannotWriteIntoMissingFolderNorAfterCommit)
{
    QTemporaryDir dir;
    auto nowhere = SoundFileWriter::create(dir.filePath("no/such/folder/a.wav").toStdString(),
                                           RecordFormat::Pcm16);
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error(), SoundError::CannotWrite);

    // Committing without any samples is allowed, but it ends the writer: a later write and a
    // second commit both report failure.
    auto writer = SoundFileWriter::create(dir.filePath("a.wav").toStdString(), RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->commit().ok());
    EXPECT_FALSE(writer.value()->write(tone(440, 20)).ok());
    EXPECT_FALSE(writer.value()->commit().ok());
}

TEST(SoundFileWriter, FullDiskKeepsTheSamplesWrittenBeforeIt)
{
    QTemporaryDir dir;
    const struct
    {
        RecordFormat format;
        int bytesPerSample;
    } cases[] = {{RecordFormat::Pcm16, 2}, {RecordFormat::ALaw, 1}};
    const std::vector<std::int16_t> kept = tone(1000, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(qualityName(c.format));
        const std::string empty = dir.filePath("empty.wav").toStdString();
        // Measures the header by committing a recording without samples, since its size may differ
        // from one format to the other.
        ASSERT_TRUE(SoundFileWriter::create(empty, c.format).value()->commit().ok());
        const qint64 header = QFileInfo(QString::fromStdString(empty)).size();
        // The kept tone is 800 samples, so the file should end 1600 bytes after the header in PCM
        // and 800 bytes after it in A-law.
        const qint64 keptBytes = header + static_cast<qint64>(kept.size()) * c.bytesPerSample;

        const std::string path = dir.filePath("message.wav").toStdString();
        auto created = SoundFileWriter::create(path, c.format);
        ASSERT_TRUE(created.ok());
        SoundFileWriter& writer = *created.value();
        ASSERT_TRUE(writer.write(kept).ok());
        {
            // The disk fills part-way through the next write, leaving an odd tail behind.
            kx::FileSizeLimit full(static_cast<rlim_t>(keptBytes + 301));
            // These 1600 samples need 3200 bytes in PCM or 1600 in A-law, and only 301 are left.
            // In PCM the limit falls after 150 samples and one half, so a sample itself is cut in
            // two.
            EXPECT_FALSE(writer.write(tone(440, 200)).ok());
        }
        EXPECT_TRUE(writer.writeFailed());
        EXPECT_FALSE(writer.write(tone(440, 20)).ok()) << "there is room again; the failure sticks";
        // Only the write that succeeded as a whole counts; the part of the failed one that reached
        // the disk does not.
        EXPECT_EQ(writer.samplesWritten(), static_cast<std::int64_t>(kept.size()));
        {
            // The limit is back for the commit, which therefore has to finish the file without
            // needing more room than the failed write had.
            kx::FileSizeLimit stillFull(static_cast<rlim_t>(keptBytes + 301));
            ASSERT_TRUE(writer.commit().ok());
        }

        // The exact size shows that commit removed the partial tail. The frame count read below
        // shows that the header agrees with what is left.
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), keptBytes);
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        sf_close(file);
        EXPECT_EQ(info.frames, static_cast<sf_count_t>(kept.size()));
        auto reader = SoundFileReader::open(path);
        ASSERT_TRUE(reader.ok());
        const std::vector<std::int16_t> back = readAll(reader.value());
        ASSERT_EQ(back.size(), kept.size());
        // PCM must return the very samples; A-law is lossy, so its level has to do.
        if (c.format == RecordFormat::Pcm16)
            EXPECT_EQ(back, kept);
        else
            EXPECT_NEAR(levelDbm0(back), levelDbm0(kept), 1.5f);
        // Both formats use the same two names, so the files go before the next case starts.
        QFile::remove(QString::fromStdString(path));
        QFile::remove(QString::fromStdString(empty));
    }
}

TEST(SoundFileWriter, RecordingThatCannotStartOnAFullDiskLeavesNoFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("message.wav").toStdString();
    {
        kx::FileSizeLimit full(10); // not even the header fits
        auto writer = SoundFileWriter::create(path, RecordFormat::Pcm16);
        ASSERT_FALSE(writer.ok());
        EXPECT_EQ(writer.error(), SoundError::CannotWrite);
    }
    // Looked at after the writer and the limit are gone. Any file counts, so neither the recording
    // nor a temporary file may remain.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(SoundFileWriter, NewRecordingReadsUpToItsLastSecondWhileItIsMade)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("0A1B2C3D.WAV").toStdString();
    // The store keeps the name with an empty file before the recording begins.
    ASSERT_TRUE(QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly));
    // Unlike the finished greeting in the test above, an empty file at the path is no recording to
    // protect, so the new one may be seen under its own name before commit.
    auto writer = SoundFileWriter::create(path, RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    const struct
    {
        int writtenMs;
        std::int64_t atLeast; // frames another reader finds meanwhile
    } steps[] = {{500, 0}, {1500, 8000}, {3200, 3 * 8000}};
    // Carries on from step to step, as all steps belong to one recording. It grows by 20 ms a
    // write and the steps are multiples of that, so it ends each loop exactly at writtenMs.
    int written = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.writtenMs);
        for (; written < step.writtenMs; written += 20)
            ASSERT_TRUE(writer.value()->write(tone(440, 20)).ok());
        auto reader = SoundFileReader::open(path);
        ASSERT_TRUE(reader.ok()) << "the recording reads at any moment";
        // Only whole seconds are promised: after 1500 ms, 12000 samples are written and at least
        // 8000 must be visible. The upper bound keeps the header from claiming frames that were
        // not written yet.
        EXPECT_GE(reader.value().fileFrames(), step.atLeast);
        EXPECT_LE(reader.value().fileFrames(), written * 8);
    }
    ASSERT_TRUE(writer.value()->commit().ok());
    auto finished = SoundFileReader::open(path);
    ASSERT_TRUE(finished.ok());
    // Commit brings in the unfinished last second too: all 25600 samples, where 24000 were enough
    // before it.
    EXPECT_EQ(finished.value().fileFrames(), 3200 * 8);
}
