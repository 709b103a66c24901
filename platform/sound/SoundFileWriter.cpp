#include "platform/sound/SoundFileWriter.h"

#include <QSaveFile>
#include <QString>
#include <sndfile.h>
#include <unistd.h>

namespace kx::sound {

void SoundFileWriter::Close::operator()(sf_private_tag* file) const
{
    sf_close(file);
}

kx::Result<std::unique_ptr<SoundFileWriter>, SoundError>
SoundFileWriter::create(const std::string& path, RecordFormat format)
{
    std::unique_ptr<SoundFileWriter> writer(new SoundFileWriter());
    writer->m_save = std::make_unique<QSaveFile>(QString::fromStdString(path));
    if (!writer->m_save->open(QIODevice::WriteOnly))
        return kx::fail(SoundError::CannotWrite);
    SF_INFO info{};
    info.samplerate = kLineRate;
    info.channels = 1;
    info.format = sndfileFormat(format);
    // libsndfile writes through the temporary file's descriptor and seeks back for the header.
    writer->m_file.reset(sf_open_fd(writer->m_save->handle(), SFM_WRITE, &info, SF_FALSE));
    if (!writer->m_file)
        return kx::fail(SoundError::CannotWrite);
    writer->m_endOfWritten = ::lseek(writer->m_save->handle(), 0, SEEK_CUR);
    return writer;
}

SoundFileWriter::~SoundFileWriter()
{
    m_file.reset();
    if (m_save)
        m_save->cancelWriting(); // not committed: the target stays as it was
}

kx::Result<void, SoundError> SoundFileWriter::write(std::span<const std::int16_t> samples)
{
    if (m_failed || !m_file)
        return kx::fail(SoundError::CannotWrite);
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(m_file.get(), samples.data(), count) != count) {
        m_failed = true;
        return kx::fail(SoundError::CannotWrite);
    }
    m_samples += count;
    // libsndfile writes the samples straight to the descriptor, so its offset ends them.
    m_endOfWritten = ::lseek(m_save->handle(), 0, SEEK_CUR);
    return {};
}

kx::Result<void, SoundError> SoundFileWriter::commit()
{
    if (!m_file)
        return kx::fail(SoundError::CannotWrite);
    if (m_failed) {
        // Cut what the failed write left, so that the header libsndfile writes on closing counts
        // the samples of the whole writes only; the header is rewritten in place.
        const int fd = m_save->handle();
        if (m_endOfWritten < 0 || ::ftruncate(fd, m_endOfWritten) != 0 ||
            ::lseek(fd, m_endOfWritten, SEEK_SET) != m_endOfWritten) {
            m_file.reset();
            return kx::fail(SoundError::CannotWrite);
        }
    }
    sf_write_sync(m_file.get());
    const bool closed = sf_close(m_file.release()) == 0;
    if (!closed || !m_save->commit()) {
        m_failed = true;
        return kx::fail(SoundError::CannotWrite);
    }
    m_save.reset();
    return {};
}

} // namespace kx::sound
