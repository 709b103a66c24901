/*
 * Records mono 16-bit samples through libsndfile into a CDurableFile, with the Device functions
 * serving as the library's file callbacks. After create(), write() appends until commit() or
 * discard() ends the recording. m_bInPlace decides how failures and unfinished recordings are
 * treated, and m_endOfWritten marks where the last whole write ended. The sound file must be
 * closed before m_save goes, because closing still writes through it.
 */
#include "platform/sound/SoundFileWriter.h"

#include "platform/file/CDurableFile.h"
#include "platform/sound/CSndfileLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sndfile.h>

namespace kx::sound {

namespace {

QIODevice& DeviceOf(void* user)
{
    return *static_cast<QIODevice*>(user);
}

sf_count_t DeviceLength(void* user)
{
    return DeviceOf(user).size();
}

sf_count_t DeviceSeek(sf_count_t offset, int whence, void* user)
{
    QIODevice& device = DeviceOf(user);
    // SEEK_SET uses the offset as it is. At position 44, an offset of -4 with SEEK_CUR leads to
    // 40.
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += device.pos();
    else if (whence == SEEK_END)
        target += device.size();
    return device.seek(target) ? target : -1;
}

sf_count_t DeviceRead(void* data, sf_count_t count, void* user)
{
    return DeviceOf(user).read(static_cast<char*>(data), count);
}

sf_count_t DeviceWrite(const void* data, sf_count_t count, void* user)
{
    const qint64 put = DeviceOf(user).write(static_cast<const char*>(data), count);
    // QIODevice reports an error as -1, but libsndfile expects a byte count, so an error becomes a
    // write of nothing.
    return put < 0 ? 0 : put;
}

sf_count_t DeviceTell(void* user)
{
    return DeviceOf(user).pos();
}

// The order must follow the fields of SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO kDeviceIo = {DeviceLength, DeviceSeek, DeviceRead, DeviceWrite, DeviceTell};

} // namespace

void SoundFileWriter::Close::operator()(sf_private_tag* file) const
{
    CSndfileLibrary::Get()->close(file);
}

SoundFileWriter::SoundFileWriter() = default;

kx::Result<std::unique_ptr<SoundFileWriter>, SoundError>
SoundFileWriter::create(const std::string& path, RecordFormat format)
{
    std::unique_ptr<SoundFileWriter> writer(new SoundFileWriter());
    const QString target = QString::fromStdString(path);
    const QFileInfo existing(target);
    // An existing file with content has something to lose, so it is not written in place.
    writer->m_bInPlace = !existing.exists() || (existing.isFile() && existing.size() == 0);
    writer->m_save = std::make_unique<kx::CDurableFile>(
        target, writer->m_bInPlace ? kx::CDurableFile::Placement::InPlace
                                   : kx::CDurableFile::Placement::Aside);
    const CSndfileLibrary* sndfile = CSndfileLibrary::Get();
    // Checked before m_save is opened, so a missing library leaves the target unopened.
    if (!sndfile)
        return kx::fail(SoundError::NoSoundLibrary);
    if (!writer->m_save->open(QIODevice::ReadWrite))
        return kx::fail(SoundError::CannotWrite);
    SF_INFO info{};
    info.samplerate = kLineRate;
    info.channels = 1;
    info.format = sndfileFormat(format);
    // libsndfile writes, and seeks back for the header, through the durable file.
    writer->m_file.reset(sndfile->openVirtual(&kDeviceIo, SFM_WRITE, &info, writer->m_save.get()));
    if (!writer->m_file || writer->m_save->failure()) {
        writer->discard(); // not even a header: no recording
        return kx::fail(SoundError::CannotWrite);
    }
    // The position just after the header: if the very first write fails, commit() cuts back to
    // here.
    writer->m_endOfWritten = writer->m_save->pos();
    // Puts the header on disk before any sample. If that fails, m_failed is set and the first
    // write() reports it.
    if (writer->m_bInPlace)
        writer->Checkpoint();
    return writer;
}

SoundFileWriter::~SoundFileWriter()
{
    m_file.reset();
    // Not committed: a recording made in place keeps what reached the disk; one beside an
    // existing file is discarded and that file stays as it was.
    m_save.reset();
}

kx::Result<void, SoundError> SoundFileWriter::write(std::span<const std::int16_t> samples)
{
    // m_file is null after commit() or discard(), which is what makes later writes fail.
    if (m_failed || !m_file)
        return kx::fail(SoundError::CannotWrite);
    const auto count = static_cast<sf_count_t>(samples.size());
    if (CSndfileLibrary::Get()->writeShort(m_file.get(), samples.data(), count) != count ||
        m_save->failure()) {
        m_failed = true;
        return kx::fail(SoundError::CannotWrite);
    }
    // Reached only by a whole write, so the count and the end position stay in step.
    m_samples += count;
    m_endOfWritten = m_save->pos();
    m_nSinceCheckpoint += count;
    // With blocks of 160 samples, every 50th block brings the count to 8000 and triggers a
    // checkpoint.
    if (m_bInPlace && m_nSinceCheckpoint >= kLineRate)
        Checkpoint();
    return {};
}

kx::Result<void, SoundError> SoundFileWriter::commit()
{
    if (!m_file)
        return kx::fail(SoundError::CannotWrite);
    if (m_failed) {
        if (!m_bInPlace) {
            m_file.reset();
            m_save.reset(); // the file that was there stays whole
            return kx::fail(SoundError::CannotWrite);
        }
        // Cut what the failed write left, so that the header libsndfile writes on closing counts
        // the samples of the whole writes only; the header is rewritten in place.
        if (!m_save->resizeAfterFailure(m_endOfWritten)) {
            m_file.reset();
            return kx::fail(SoundError::CannotWrite);
        }
    }
    const CSndfileLibrary* sndfile = CSndfileLibrary::Get();
    sndfile->writeSync(m_file.get());
    // release() gives up ownership, so the handle is not closed a second time and the result of
    // closing can be checked.
    const bool closed = sndfile->close(m_file.release()) == 0;
    // If closing fails, m_save is not committed, so a recording made aside does not replace the
    // existing file.
    if (!closed || !m_save->commit()) {
        m_failed = true;
        return kx::fail(SoundError::CannotWrite);
    }
    m_save.reset();
    return {};
}

void SoundFileWriter::discard()
{
    if (!m_save)
        return;
    m_file.reset();
    // The path is taken now because m_save is gone by the time the file is removed.
    const QString path = m_save->fileName();
    m_save->cancelWriting();
    m_save.reset();
    // This also removes an empty file that stood there before the recording.
    if (m_bInPlace)
        QFile::remove(path);
}

void SoundFileWriter::Checkpoint()
{
    m_nSinceCheckpoint = 0;
    CSndfileLibrary::Get()->command(m_file.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
    // The header update runs through the file callbacks, so its errors show in failure(); syncing
    // afterwards sends header and samples to disk together.
    if (m_save->failure() || !m_save->sync())
        m_failed = true;
}

} // namespace kx::sound
