/*
 * Plays a list of sound files or records one file, either on a line or on the computer's sound
 * device. An Open method chooses m_mode and moves m_phase from Closed to Opened, Play or
 * StartRecord moves it to Running, and Finish to Finished. Playback pulls samples through
 * ReadPlaylist, from the line's frames or the device's callback. Recording pushes them through
 * Record into m_held, where the newest samples wait so that a touch tone or closing silence can
 * still be cut before WriteHeld passes them to the file.
 */
#include "platform/media/QRVWave.h"

#include "platform/dsp/LineAudio.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {
constexpr DWORD kDefaultMaxSeconds = 6000;
constexpr int kBeepHz = 1000;
constexpr int kBeepDbm0 = -12;
constexpr int kBeepMs = 400;
constexpr std::size_t kToneCutSamples = QRVWave::kToneCutMs * kx::dsp::kSampleRate / 1000;

// What a sound-device failure means to the caller of the wave stream.
LONG FromSoundError(kx::sound::SoundError error)
{
    return error == kx::sound::SoundError::NoSoundDevice ? QRVERR_NO_DEVICE : QRVERR_FAILED;
}

// The computer's sound device the application handed in, or null.
kx::sound::SoundDevice* ComputerSoundDevice()
{
    return QRVApp::Current() ? QRVApp::Current()->GetSoundDevice() : nullptr;
}
} // namespace

std::unique_ptr<QRVWave> QRVWave::New(QRVLine* line)
{
    return std::unique_ptr<QRVWave>(new QRVWave(line));
}

QRVWave::QRVWave(QRVLine* line) : QRVStream(line) {}

QRVWave::~QRVWave()
{
    m_deviceStream.reset(); // no callback after this
    StopTelephoneSet();
}

LONG QRVWave::OpenPlayback(QRVLine* line, const std::string& files, DWORD /*mode*/, HWND window)
{
    if (const LONG usable = TakeLine(line); usable != QRV_OK)
        return usable;
    for (const QString& file : QString::fromStdString(files).split('|', Qt::SkipEmptyParts))
        m_files.push_back(file.toStdString());
    // Skip to the first file that can be read; the others are checked as they come.
    while (m_nextFile < m_files.size() && !m_reader) {
        auto reader = kx::sound::SoundFileReader::open(m_files[m_nextFile++]);
        if (reader.ok()) {
            // Only the first readable file's length is kept, and GetLength reports it for a
            // playback of several files too.
            m_dwFirstLength = reader.value().seconds();
            m_reader.emplace(std::move(reader).value());
        }
    }
    if (!m_reader) {
        m_files.clear();
        return QRVERR_NO_FILE;
    }
    SetNotifyWindow(window);
    m_mode = Mode::PlayLine;
    m_phase = Phase::Opened;
    return QRV_OK;
}

LONG QRVWave::TakeLine(QRVLine* line)
{
    if (m_phase != Phase::Closed)
        return QRVERR_BAD_STATE;
    if (line)
        m_pLine = line;
    return m_pLine ? QRV_OK : QRVERR_NO_DEVICE;
}

LONG QRVWave::OpenDeviceCommon(int device, HWND window, Mode deviceMode, Mode phoneMode)
{
    // -1 selects the computer's sound device; any other number must be the wave device of the
    // stream's own line.
    if (device == -1) {
        m_mode = deviceMode;
    } else {
        if (!m_pLine || device != m_pLine->GetWaveDeviceId())
            return QRVERR_NO_DEVICE;
        m_mode = phoneMode;
    }
    SetNotifyWindow(window);
    m_phase = Phase::Opened;
    return QRV_OK;
}

LONG QRVWave::OpenPlaybackDevice(int device, const std::string& file, DWORD mode, HWND window)
{
    if (m_phase != Phase::Closed)
        return QRVERR_BAD_STATE;
    // The two playback openers forward to each other by device number: -1 is handled here and the
    // rest there, so a call is passed on at most once.
    if (device != -1)
        return OpenPlaybackPhone(device, file, mode, window);
    auto reader = kx::sound::SoundFileReader::open(file);
    if (!reader.ok())
        return QRVERR_NO_FILE;
    m_dwFirstLength = reader.value().seconds();
    m_reader.emplace(std::move(reader).value());
    return OpenDeviceCommon(-1, window, Mode::PlayDevice, Mode::PlayLine);
}

LONG QRVWave::OpenPlaybackPhone(int waveDevice, const std::string& file, DWORD mode, HWND window)
{
    if (waveDevice == -1)
        return OpenPlaybackDevice(-1, file, mode, window);
    if (!m_pLine || waveDevice != m_pLine->GetWaveDeviceId())
        return QRVERR_NO_DEVICE;
    const LONG opened = OpenPlayback(nullptr, file, mode, window);
    m_bOnTelephoneSet = opened == QRV_OK;
    return opened;
}

LONG QRVWave::StartOnLine(bool recording)
{
    if (!m_pLine)
        return QRVERR_NO_CALL;
    if (m_pLine->IsOnHook()) {
        // The telephone device without a call: the line's own telephone set.
        if (!m_bOnTelephoneSet)
            return QRVERR_NO_CALL;
        if (m_pLine->StartLocalAudio(recording) != QRV_OK)
            return QRVERR_NO_CALL; // no set of its own, or not now
        m_bLocalAudio = true;
    }
    AttachToLine();
    return QRV_OK;
}

void QRVWave::StopTelephoneSet()
{
    // Clearing the flag in the same step lets Finish and the destructor both call this, with the
    // line told once.
    if (std::exchange(m_bLocalAudio, false) && m_pLine)
        m_pLine->StopLocalAudio();
}

LONG QRVWave::Play()
{
    if (m_phase != Phase::Opened || (m_mode != Mode::PlayLine && m_mode != Mode::PlayDevice))
        return QRVERR_BAD_STATE;
    if (m_mode == Mode::PlayLine) {
        if (const LONG started = StartOnLine(false); started != QRV_OK)
            return started;
    } else if (const LONG started = PlayOnDevice(); started != QRV_OK) {
        return started;
    }
    m_phase = Phase::Running;
    return QRV_OK;
}

LONG QRVWave::SetOutputDevice(int device)
{
    if (device != -1)
        return SetOutputPhone(device);
    if (!IsMovablePlayback())
        return QRVERR_BAD_STATE;
    if (m_mode == Mode::PlayDevice)
        return QRV_OK;
    if (m_phase == Phase::Running) {
        // The computer takes over first: when it cannot, the line plays on.
        if (const LONG started = PlayOnDevice(); started != QRV_OK)
            return started;
        // Both outputs read through the same m_reader and m_nextFile, so playback goes on from the
        // sample reached.
        DetachFromLine();
    }
    m_mode = Mode::PlayDevice;
    return QRV_OK;
}

LONG QRVWave::SetOutputPhone(int waveDevice)
{
    if (waveDevice == -1)
        return SetOutputDevice(-1);
    if (!IsMovablePlayback())
        return QRVERR_BAD_STATE;
    if (!m_pLine || waveDevice != m_pLine->GetWaveDeviceId())
        return QRVERR_NO_DEVICE;
    if (m_mode == Mode::PlayLine)
        return QRV_OK;
    if (m_phase == Phase::Running) {
        // The telephone device plays on the call; without one the computer plays on.
        if (m_pLine->IsOnHook())
            return QRVERR_NO_CALL;
        m_deviceStream->stop();
        m_deviceStream.reset();
        AttachToLine();
    }
    m_mode = Mode::PlayLine;
    return QRV_OK;
}

bool QRVWave::IsMovablePlayback() const
{
    return (m_mode == Mode::PlayLine || m_mode == Mode::PlayDevice) &&
           (m_phase == Phase::Opened || m_phase == Phase::Running);
}

LONG QRVWave::PlayOnDevice()
{
    kx::sound::SoundDevice* device = ComputerSoundDevice();
    if (!device)
        return QRVERR_NO_DEVICE;
    // ReadPlaylist returns fewer samples than asked once the list is used up. An end reported as
    // SourceDry is a normal finish, and other ends count as errors.
    auto stream =
        device->play([this](std::span<std::int16_t> out) { return ReadPlaylist(out); },
                     [this](kx::sound::SoundDevice::End end) {
                         Finish(end == kx::sound::SoundDevice::End::SourceDry ? QRV_REASON_DONE
                                                                              : QRV_REASON_ERROR);
                     });
    if (!stream.ok())
        return FromSoundError(stream.error());
    m_deviceStream = std::move(stream).value();
    m_deviceStream->setPaused(m_bPaused);
    return QRV_OK;
}

LONG QRVWave::Pause()
{
    if (m_phase != Phase::Running || (m_mode != Mode::PlayLine && m_mode != Mode::PlayDevice))
        return QRVERR_BAD_STATE;
    m_bPaused = !m_bPaused;
    if (m_deviceStream)
        m_deviceStream->setPaused(m_bPaused);
    return QRV_OK;
}

LONG QRVWave::OpenRecord(QRVLine* line, const std::string& file, const std::string& quality,
                         DWORD maxSeconds, BOOL beep, DWORD o1, DWORD o2, DWORD o3, HWND window)
{
    if (const LONG usable = TakeLine(line); usable != QRV_OK)
        return usable;
    if (const LONG target = SetRecordTarget(file, quality, maxSeconds); target != QRV_OK)
        return target;
    if (beep)
        m_beep.emplace(kBeepHz, kBeepDbm0, kBeepMs);
    // o1 and o2 are seconds turned into samples, and either one being non-zero turns on silence
    // detection. The threshold is minus ten times o3, with 4 standing in for 0: o3 of 3 gives -30,
    // 0 gives -40.
    if (o1 || o2) {
        const float threshold = -10.0f * static_cast<float>(o3 ? o3 : 4);
        m_silence.emplace(threshold, static_cast<std::int64_t>(o1) * kx::dsp::kSampleRate,
                          static_cast<std::int64_t>(o2) * kx::dsp::kSampleRate);
    }
    SetNotifyWindow(window);
    m_mode = Mode::RecordLine;
    m_phase = Phase::Opened;
    return QRV_OK;
}

LONG QRVWave::OpenRecordDevice(int device, const std::string& file, const std::string& quality,
                               DWORD maxSeconds, HWND window)
{
    if (m_phase != Phase::Closed)
        return QRVERR_BAD_STATE;
    if (const LONG target = SetRecordTarget(file, quality, maxSeconds); target != QRV_OK)
        return target;
    const LONG opened = OpenDeviceCommon(device, window, Mode::RecordDevice, Mode::RecordLine);
    // A line recording opened by device number ends at the first touch tone and may use the line's
    // own telephone set when there is no call.
    m_bEndAtKey = opened == QRV_OK && m_mode == Mode::RecordLine;
    m_bOnTelephoneSet = m_bEndAtKey;
    return opened;
}

LONG QRVWave::SetRecordTarget(const std::string& file, const std::string& quality, DWORD maxSeconds)
{
    if (file.empty())
        return QRVERR_BAD_INPUT;
    m_strRecordFile = file;
    m_format = kx::sound::recordFormatForQuality(quality);
    m_nMaxSamples = static_cast<std::int64_t>(maxSeconds ? maxSeconds : kDefaultMaxSeconds) *
                    kx::dsp::kSampleRate;
    return QRV_OK;
}

LONG QRVWave::StartRecord()
{
    if (m_phase != Phase::Opened || (m_mode != Mode::RecordLine && m_mode != Mode::RecordDevice))
        return QRVERR_BAD_STATE;
    kx::sound::SoundDevice* device = nullptr;
    if (m_mode == Mode::RecordLine) {
        // Checked before the file is created, so a start refused for want of a call never touches
        // the file. StartOnLine checks again when it runs.
        if (!m_pLine || (m_pLine->IsOnHook() && !m_bOnTelephoneSet))
            return QRVERR_NO_CALL;
    } else {
        device = ComputerSoundDevice();
        if (!device)
            return QRVERR_NO_DEVICE;
    }
    auto writer = kx::sound::SoundFileWriter::create(m_strRecordFile, m_format);
    if (!writer.ok())
        return QRVERR_NO_FILE;
    m_writer = std::move(writer).value();
    if (m_mode == Mode::RecordLine) {
        if (const LONG started = StartOnLine(true); started != QRV_OK) {
            // The file was created before the line was tried, so a failed start has to remove it
            // again.
            m_writer->discard();
            m_writer.reset();
            return started;
        }
    } else {
        auto stream =
            device->record([this](std::span<const std::int16_t> in) { Record(in); },
                           // A recording only ends by itself when the device fails.
                           [this](kx::sound::SoundDevice::End) { Finish(QRV_REASON_ERROR); });
        if (!stream.ok()) {
            m_writer->discard(); // nothing was recorded: no file
            m_writer.reset();
            return FromSoundError(stream.error());
        }
        m_deviceStream = std::move(stream).value();
    }
    m_phase = Phase::Running;
    return QRV_OK;
}

LONG QRVWave::CloseRecord()
{
    if (m_phase == Phase::Running)
        return QRVERR_BAD_STATE;
    // GetLength reads a finished recording's size from the writer, so it answers 0 after this.
    m_writer.reset();
    return QRV_OK;
}

LONG QRVWave::Stop()
{
    // A stream that was opened but not started is refused; one never opened or already finished
    // has nothing to stop and reports success.
    if (m_phase != Phase::Running)
        return m_phase == Phase::Opened ? QRVERR_BAD_STATE : QRV_OK;
    Finish(QRV_REASON_DONE);
    return QRV_OK;
}

LONG QRVWave::StopBeforeTone()
{
    if (m_phase != Phase::Running)
        return m_phase == Phase::Opened ? QRVERR_BAD_STATE : QRV_OK;
    // The true flag makes Finish throw away the held samples instead of writing them, if
    // m_bAfterDigit is still set.
    Finish(QRV_REASON_DONE, true);
    return QRV_OK;
}

DWORD QRVWave::GetLength() const
{
    if (m_mode == Mode::RecordLine || m_mode == Mode::RecordDevice) {
        if (m_phase == Phase::Running)
            return static_cast<DWORD>(m_nRecorded / kx::dsp::kSampleRate);
        return m_writer ? static_cast<DWORD>(m_writer->samplesWritten() / kx::dsp::kSampleRate) : 0;
    }
    return m_dwFirstLength;
}

void QRVWave::OnLineInput(const LineAudioFrame& in)
{
    if (m_mode != Mode::RecordLine || (m_beep && !m_beep->finished()))
        return;
    Record(in);
}

bool QRVWave::OnLineOutput(LineAudioFrame& out)
{
    if (m_mode == Mode::RecordLine) {
        if (!m_beep || m_beep->finished())
            return false;
        m_beep->generate(out);
        return true;
    }
    // A paused playback still claims the frame, with silence, and reads nothing, so it resumes
    // where it stopped.
    if (m_bPaused) {
        out.fill(0);
        return true;
    }
    const std::size_t n = ReadPlaylist(out);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::int16_t{0});
    // A list ending exactly on a frame boundary fills that frame, so the end shows on the next
    // one, which reads 0 samples and goes out silent.
    if (n < out.size())
        Finish(QRV_REASON_DONE); // this frame carries the last samples
    return true;
}

void QRVWave::OnCallEnded(bool /*farEndHungUp*/)
{
    Finish(m_mode == Mode::PlayLine ? QRV_REASON_ERROR : QRV_REASON_DONE);
}

std::size_t QRVWave::ReadPlaylist(std::span<std::int16_t> out)
{
    std::size_t written = 0;
    // Fills one buffer across file boundaries so that there is no gap: with 160 samples wanted and
    // 100 left in a file, the next readable file supplies the other 60. Files that cannot be
    // opened are skipped.
    while (written < out.size() && m_reader) {
        written += m_reader->read(out.subspan(written));
        if (written == out.size())
            break;
        m_reader.reset();
        while (m_nextFile < m_files.size() && !m_reader) {
            auto reader = kx::sound::SoundFileReader::open(m_files[m_nextFile++]);
            if (reader.ok())
                m_reader.emplace(std::move(reader).value());
        }
    }
    m_nSamplesPlayed += static_cast<std::int64_t>(written);
    return written;
}

DWORD QRVWave::GetPosition() const
{
    // Multiplied before dividing to keep the milliseconds: at 8000 samples a second, 4000 played
    // give 500. Silence sent during a pause is not counted.
    return static_cast<DWORD>(m_nSamplesPlayed * 1000 / kx::dsp::kSampleRate);
}

void QRVWave::OnDigitHeard()
{
    if (m_mode != Mode::RecordLine || m_phase != Phase::Running)
        return;
    // A key straight after another: the earlier tone ran into this one.
    if (m_bToneSounding)
        DropTone(kToneCutSamples);
    // Only the last tone may end the recording: what came before it stays.
    if (m_bAfterDigit && !WriteHeld(kToneCutSamples)) {
        Finish(QRV_REASON_ERROR);
        return;
    }
    // From here Record holds samples back instead of writing them, until the hold time runs out.
    m_bAfterDigit = true;
    m_bToneSounding = true;
    // The tone's start is reckoned back from the end of m_held, so the frame it was found in must
    // already be there. With 1000 samples held and a cut of 400 it lies at 600; with fewer held
    // than the cut, at 0.
    m_nToneAt = m_held.size() - std::min(m_held.size(), kToneCutSamples);
    if (m_bEndAtKey)
        Finish(QRV_REASON_DONE, true);
}

void QRVWave::OnToneEnded()
{
    if (m_mode != Mode::RecordLine || m_phase != Phase::Running || !m_bToneSounding)
        return;
    // With KeyTones::Cut the tone's samples go now. m_bAfterDigit stays set, so what follows is
    // still held in case StopBeforeTone comes.
    DropTone(0);
    m_bToneSounding = false;
}

void QRVWave::Record(std::span<const std::int16_t> samples)
{
    if (m_phase != Phase::Running || !m_writer)
        return;
    // Clips the buffer at the length limit: with 47900 of 48000 samples recorded, only 100 of 160
    // are taken.
    const std::int64_t room = m_nMaxSamples - m_nRecorded;
    const auto take = static_cast<std::size_t>(
        std::min<std::int64_t>(room, static_cast<std::int64_t>(samples.size())));
    m_held.insert(m_held.end(), samples.begin(),
                  samples.begin() + static_cast<std::ptrdiff_t>(take));
    m_nRecorded += static_cast<std::int64_t>(take);
    const bool silenceEnds = m_silence && m_silence->process(samples);
    // The silence since the caller last spoke, which is dropped if it ends the recording.
    const std::size_t silent =
        m_silence && m_silence->heardSound() ? static_cast<std::size_t>(m_silence->silentRun()) : 0;
    // Only the line hears touch tones.
    const std::size_t cut = m_mode == Mode::RecordLine ? kToneCutSamples : 0;
    constexpr std::size_t kHold = kDigitHoldSeconds * kx::dsp::kSampleRate;
    // A tone being cut is held whole, however long the key is held.
    const bool cuttingTone = m_bToneSounding && m_keyTones == KeyTones::Cut;
    if (m_bAfterDigit && !cuttingTone && m_held.size() > m_nToneAt + kHold)
        m_bAfterDigit = false; // the caller goes on after the key: nothing more to cut
    // Holds back whichever is longer, the delay needed to detect a tone or the current silence,
    // since either may yet be cut.
    if (!m_bAfterDigit && !WriteHeld(std::max(cut, silent))) {
        Finish(QRV_REASON_ERROR);
        return;
    }
    // The limit is tested first, so when both ends come together the silence is not cut here and
    // no silence message is posted.
    if (m_nRecorded >= m_nMaxSamples) {
        Finish(QRV_REASON_DONE);
        return;
    }
    if (silenceEnds) {
        // m_held may hold less than the measured silence, hence the minimum. With 24000 held and
        // 16000 silent, 8000 remain for Finish.
        const std::size_t dropped = std::min(silent, m_held.size());
        m_held.resize(m_held.size() - dropped);
        m_nRecorded -= static_cast<std::int64_t>(dropped);
        // Posted before Finish so that it precedes the stream-stopped message.
        Post(MSGID_QRV_SILENCE, 0, 0);
        Finish(QRV_REASON_DONE);
    }
}

// Writes the oldest samples and keeps the newest: 1000 held with keep at 400 writes 600. The erase
// shifts positions in m_held without adjusting m_nToneAt, so callers that go on recording do this
// only with no key pending or just before setting m_nToneAt anew. Having too few samples to write
// counts as success.
bool QRVWave::WriteHeld(std::size_t keep)
{
    if (m_held.size() <= keep)
        return true;
    const std::size_t count = m_held.size() - keep;
    const bool written = m_writer->write(std::span<const std::int16_t>(m_held).first(count)).ok();
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(count));
    return written;
}

// Removes the samples from the tone's start up to the last keep ones. With 2000 held, the tone at
// 600 and keep at 400, samples 600 to 1599 go. They are also taken off m_nRecorded, so a cut tone
// does not use up the length limit. Does nothing unless m_keyTones is Cut.
void QRVWave::DropTone(std::size_t keep)
{
    if (m_keyTones != KeyTones::Cut || !m_bAfterDigit || m_held.size() <= m_nToneAt + keep)
        return;
    const std::size_t count = m_held.size() - keep - m_nToneAt;
    const auto from = m_held.begin() + static_cast<std::ptrdiff_t>(m_nToneAt);
    m_held.erase(from, from + static_cast<std::ptrdiff_t>(count));
    m_nRecorded -= static_cast<std::int64_t>(count);
}

// The one place a running stream ends: the recording is committed without the tone that ended
// it, the device let go and the stream-stopped message posted.
void QRVWave::Finish(WPARAM reason, bool cutTone)
{
    if (m_phase != Phase::Running)
        return;
    // Changed first, so a Record or Finish reached from the steps below returns at once.
    m_phase = Phase::Finished;
    if (m_deviceStream) {
        m_deviceStream->stop();
        m_deviceStream.reset();
    }
    if (m_writer) {
        if (m_bToneSounding)
            DropTone(0); // the recording ended during a tone
        // With cutTone and a key pending the held samples are dropped unwritten, which still
        // counts as a whole recording; otherwise everything left is written.
        const bool whole = (cutTone && m_bAfterDigit) || WriteHeld(0);
        m_held.clear();
        // commit stands first in the test so that it runs even when the last write failed. The
        // writer itself is kept for GetLength.
        if (!m_writer->commit().ok() || !whole)
            reason = QRV_REASON_ERROR;
    }
    NotifyStopped(reason);
    StopTelephoneSet();
}
