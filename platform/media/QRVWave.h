// QRVWave: a sound stream: plays files or records one, on the line or on the computer.
//
// Playback on the line (OpenPlayback, then Play) plays a list of files joined by "|" as one
// stream; files that cannot be read are skipped, and opening fails only when none can. Any sound
// file plays, resampled to the line. Playback on the computer (OpenPlaybackDevice with -1) or on
// the line's telephone device (OpenPlaybackPhone with GetWaveDeviceId of the line) plays one
// file. Opening only checks the file; GetLength then tells its length, with no device needed.
//
// Recording on the line (OpenRecord, then StartRecord) writes the far end's audio into a WAV
// file in the format the quality names (RecordFormat). Options:
//   maxSeconds  the recording ends after this much line time (0: 6000 seconds);
//   beep        non-zero: a 1000 Hz beep of 400 ms sounds first and is not recorded;
//   o1          seconds of silence, after the caller has spoken, that end the recording
//               (0: silence does not end it);
//   o2          seconds of silence before the caller has spoken that end it (0: as o1);
//   o3          the silence threshold in tens of dB below 0 dBm0 (4: -40 dBm0; 0: -40 dBm0).
// A recording that ends on silence posts MSGID_QRV_SILENCE before its stream-stopped message.
// StopBeforeTone stops a recording on the line where the touch tone heard last began, when it comes
// within kDigitHoldSeconds of line time of the tone: the key that ended a greeting or a message is
// not in it. To cut there, the last kToneCutMs of what was heard are written only once no tone
// began in them, and after a tone what follows is held until the stop, or until the hold has
// passed. A recording told to cut key tones (SetKeyTones) also leaves out every other touch tone it
// hears, from where it began to where it ended (however long the key is held; the hold counts from
// its end), and keeps what came before and after: a key the caller presses while speaking is not in
// the message. Otherwise (a conversation) the tones that did not end it stay. The silence that ends
// a recording (o1) is no part of it: silence after the caller has spoken is held until sound
// follows, and dropped when it ends the recording. A recording on the line's telephone device
// (OpenRecordDevice with the line's wave device id) ends by itself at the first touch tone, without
// it: the person at the telephone ends a recording with a key, as a caller ends a greeting. On the
// telephone device while no call is up, playback and recording go to the line's own telephone
// set (a modem's handset, QRVLine::StartLocalAudio); without one they fail with QRVERR_NO_CALL. A
// recording into a new file is on the disk as it is made, readable at any moment up to the last
// second before what is held (a tone, or the silence since the caller last spoke); one over an
// existing file replaces it whole when the recording stops (SoundFileWriter). CloseRecord after the
// stop releases the stream's hold on it. A file that cannot be created fails StartRecord and leaves
// none.
//
// How a stream ends, and the reason its stream-stopped message carries:
//   playback  played to the end: 0; Stop: 0 (what played is whole); the call ended, or the
//             computer's sound device failed: 1;
//   recording maximum length, silence, Stop or the call ending: 0 with the file kept; the
//             computer's sound device failed: 1 with what it recorded kept; the file could not
//             be written on (the disk filled): 1 with what was written before kept; the finished
//             file could not be put in place: 1 and no file.
// The stream posts to the window given when it was opened.
#pragma once

#include "platform/dsp/SilenceDetector.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/media/QRVStream.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QRVWave : public QRVStream
{
public:
    static std::unique_ptr<QRVWave> New(QRVLine* line);
    ~QRVWave() override;

    LONG OpenPlayback(QRVLine* line, const std::string& files, DWORD mode, HWND window);
    LONG OpenPlaybackDevice(int device, const std::string& file, DWORD mode, HWND window);
    LONG OpenPlaybackPhone(int waveDevice, const std::string& file, DWORD mode, HWND window);
    LONG Play();
    // Pauses a running playback, or resumes a paused one.
    LONG Pause();
    // Move a playback, opened or running, to the computer (-1) or to the line's telephone device
    // (its wave device id); a running one goes on where it was. When the new device cannot take
    // it (no sound device; no call for the telephone device) the playback stays where it is and
    // the result says why. Moving to where it already plays does nothing.
    LONG SetOutputDevice(int device);
    LONG SetOutputPhone(int waveDevice);

    LONG OpenRecord(QRVLine* line, const std::string& file, const std::string& quality,
                    DWORD maxSeconds, BOOL beep, DWORD o1, DWORD o2, DWORD o3, HWND window);
    // Records from the computer's microphone (device -1) or the line's telephone device.
    LONG OpenRecordDevice(int device, const std::string& file, const std::string& quality,
                          DWORD maxSeconds, HWND window);
    // What a recording on the line does with the touch tones it hears that do not end it.
    enum class KeyTones
    {
        Kept,
        Cut
    };
    // Before StartRecord; a recording keeps them unless told.
    void SetKeyTones(KeyTones keys) { m_keyTones = keys; }
    LONG StartRecord();
    LONG CloseRecord();

    LONG Stop() override;
    // Stop, without the touch tone that ended the recording (see above).
    LONG StopBeforeTone();

    // A tone is detected this long after it began (spandsp needs two of its blocks, and the frame
    // that completes them is handed in whole), with room to spare.
    static constexpr int kToneCutMs = 100;
    // A stop this long after a tone is not the tone's doing; the held audio is kept.
    static constexpr int kDigitHoldSeconds = 3;

    // The length in seconds of the file opened for playback (the first one of a list), or of
    // what was recorded.
    DWORD GetLength() const;
    // How much of a playback has been played, in milliseconds: what went to the device or the
    // line so far.
    DWORD GetPosition() const;

private:
    enum class Mode
    {
        None,
        PlayLine,
        PlayDevice,
        RecordLine,
        RecordDevice
    };
    enum class Phase
    {
        Closed,
        Opened,
        Running,
        Finished
    };

    explicit QRVWave(QRVLine* line);

    void OnLineInput(const LineAudioFrame& in) override;
    bool OnLineOutput(LineAudioFrame& out) override;
    void OnCallEnded(bool farEndHungUp) override;
    void OnDigitHeard() override;
    void OnToneEnded() override;

    std::size_t ReadPlaylist(std::span<std::int16_t> out);
    void Record(std::span<const std::int16_t> samples);
    // Writes what is held but the last keep samples; false when the file could not be written.
    bool WriteHeld(std::size_t keep);
    // When key tones are cut: leaves out what was held from the last tone's start but the last
    // keep samples.
    void DropTone(std::size_t keep);
    // cutTone: leave out what was held since the last touch tone.
    void Finish(WPARAM reason, bool cutTone = false);
    // Opening on the line: the stream is still closed and has a line (the one given, if any).
    LONG TakeLine(QRVLine* line);
    // The file, format and length of a recording being opened.
    LONG SetRecordTarget(const std::string& file, const std::string& quality, DWORD maxSeconds);
    // A playback opened or running: one that SetOutputDevice and SetOutputPhone may move.
    bool IsMovablePlayback() const;
    // Starts the running playback's stream on the computer's sound device.
    LONG PlayOnDevice();
    LONG OpenDeviceCommon(int device, HWND window, Mode deviceMode, Mode phoneMode);
    // Attaches a playback or recording on the line; one on the telephone device while no call
    // is up starts the line's own telephone set.
    LONG StartOnLine(bool recording);
    void StopTelephoneSet();

    Mode m_mode = Mode::None;
    Phase m_phase = Phase::Closed;
    bool m_bOnTelephoneSet = false; // opened on the line's telephone device
    bool m_bLocalAudio = false;     // it plays or records on the line's own telephone set
    bool m_bPaused = false;
    std::vector<std::string> m_files;
    std::size_t m_nextFile = 0;
    std::optional<kx::sound::SoundFileReader> m_reader;
    DWORD m_dwFirstLength = 0;

    std::string m_strRecordFile;
    kx::sound::RecordFormat m_format = kx::sound::RecordFormat::Pcm16;
    std::unique_ptr<kx::sound::SoundFileWriter> m_writer;
    std::int64_t m_nMaxSamples = 0;
    std::int64_t m_nRecorded = 0;     // written and held
    std::vector<std::int16_t> m_held; // heard, not yet written
    bool m_bAfterDigit = false;       // a tone began at m_nToneAt in m_held
    bool m_bToneSounding = false;     // and has not ended yet
    std::size_t m_nToneAt = 0;        // where the tone began; once cut, where it was
    bool m_bEndAtKey = false;         // a telephone-device recording: a key ends it
    KeyTones m_keyTones = KeyTones::Kept;
    std::int64_t m_nSamplesPlayed = 0;
    std::optional<kx::dsp::ToneGenerator> m_beep;
    std::optional<kx::dsp::SilenceDetector> m_silence;
    std::unique_ptr<kx::sound::SoundDevice::Stream> m_deviceStream;
};
