/*
 * Decodes a sound file block by block into mono 16-bit samples at the requested rate. open()
 * checks the file and creates a resampler only if the rates differ. read() drains m_ready and
 * calls fill() whenever it is used up; fill() averages the channels of the next block and passes
 * the result on directly or through the resampler. The first short block sets m_atEnd, after which
 * the file is not read again.
 */
#include "platform/sound/SoundFileReader.h"

#include "platform/sound/CSndfileLibrary.h"

#include <algorithm>
#include <cmath>
#include <sndfile.h>

namespace kx::sound {

namespace {
// A frame holds one sample per channel, so a stereo block is 2048 floats.
constexpr std::size_t kBlockFrames = 1024;
// The sample rates a sound file can sensibly have; a header claiming more would make the
// resampler do millions of operations for every sample of the line.
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 384000;

// libsndfile gives 16-bit samples as value / 32768: the inverse brings them back exactly.
std::int16_t toSample(float value)
{
    // 0.5 becomes 16384, while 1.0 scales to 32768, one more than fits, and is clamped to 32767.
    const float scaled = std::round(value * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}
} // namespace

void SoundFileReader::Close::operator()(sf_private_tag* file) const
{
    // Get() needs no null check: a file handle exists only if the library was loaded, and
    // unique_ptr skips the deleter for a null handle.
    CSndfileLibrary::Get()->close(file);
}

kx::Result<SoundFileReader, SoundError> SoundFileReader::open(const std::string& path,
                                                              int outputRate)
{
    // Opening the file plainly first tells a missing or unreadable file from one that is not
    // sound.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe)
        return kx::fail(SoundError::CannotOpen);
    std::fclose(probe);

    const CSndfileLibrary* sndfile = CSndfileLibrary::Get();
    if (!sndfile)
        return kx::fail(SoundError::NoSoundLibrary);
    // libsndfile wants the format field zero when it opens a file for reading, and fills in the
    // rest itself.
    SF_INFO info{};
    SoundFileReader reader;
    reader.m_file.reset(sndfile->open(path.c_str(), SFM_READ, &info));
    if (!reader.m_file || info.channels < 1 || info.samplerate < 1)
        return kx::fail(SoundError::NotSound);
    if (info.samplerate < kMinFileRate || info.samplerate > kMaxFileRate)
        return kx::fail(SoundError::Unsupported);
    reader.m_channels = info.channels;
    reader.m_fileRate = info.samplerate;
    reader.m_fileFrames = info.frames;
    if (info.samplerate != outputRate)
        reader.m_resampler.emplace(info.samplerate, outputRate);
    return reader;
}

SoundFileReader::SoundFileReader(SoundFileReader&&) noexcept = default;
SoundFileReader& SoundFileReader::operator=(SoundFileReader&&) noexcept = default;
SoundFileReader::~SoundFileReader() = default;

std::uint32_t SoundFileReader::seconds() const
{
    // The divisor is at least 1000 after open(); 20000 frames at 8000 give 2 seconds.
    return static_cast<std::uint32_t>(m_fileFrames / m_fileRate);
}

std::size_t SoundFileReader::read(std::span<std::int16_t> out)
{
    std::size_t written = 0;
    while (written < out.size()) {
        if (m_readyPos == m_ready.size() && !fill())
            break;
        // Without a resampler, a first read of 1500 samples takes 1024 from one block and 476 from
        // the next, leaving 548 for later.
        const std::size_t n = std::min(out.size() - written, m_ready.size() - m_readyPos);
        for (std::size_t i = 0; i < n; ++i)
            out[written + i] = toSample(m_ready[m_readyPos + i]);
        written += n;
        m_readyPos += n;
    }
    return written;
}

// Makes the next mono samples at the output rate ready; false at the end of the sound.
bool SoundFileReader::fill()
{
    m_ready.clear();
    m_readyPos = 0;
    while (m_ready.empty()) {
        // Earlier input may still hold output, so the resampler is emptied before more of the file
        // is read.
        if (m_resampler) {
            m_ready.resize(kBlockFrames);
            m_ready.resize(m_resampler->pull(m_ready));
            if (!m_ready.empty())
                return true;
        }
        if (m_atEnd)
            return false;
        m_block.resize(kBlockFrames * static_cast<std::size_t>(m_channels));
        const sf_count_t frames = CSndfileLibrary::Get()->readFramesFloat(
            m_file.get(), m_block.data(), static_cast<sf_count_t>(kBlockFrames));
        // A negative count is taken as zero frames, so it ends the sound like any short block.
        std::vector<float> mono(static_cast<std::size_t>(std::max<sf_count_t>(frames, 0)));
        for (std::size_t f = 0; f < mono.size(); ++f) {
            float sum = 0.0f;
            for (int c = 0; c < m_channels; ++c)
                sum +=
                    m_block[f * static_cast<std::size_t>(m_channels) + static_cast<std::size_t>(c)];
            // Dividing by the channel count keeps the mix in range: 0.8 and 0.6 give 0.7, not 1.4.
            mono[f] = sum / static_cast<float>(m_channels);
        }
        if (frames < static_cast<sf_count_t>(kBlockFrames))
            m_atEnd = true;
        if (m_resampler) {
            m_resampler->push(mono);
            if (m_atEnd)
                m_resampler->finish();
        } else {
            m_ready = std::move(mono);
            // A file of exactly 2048 frames ends this way: two full blocks, then an empty one.
            if (m_ready.empty())
                return false;
        }
    }
    return true;
}

} // namespace kx::sound
