// SoundCard: the computer's speaker and microphone through Qt Multimedia.
//
// Implements SoundDevice on the system's default audio output and input (QMediaDevices). Each
// stream opens its device in line audio (8 kHz mono 16-bit) when the device takes it, else in
// the device's preferred format, and converts between the two (DeviceAudioConverter). A computer
// without the device gives NoSoundDevice at once; a device that offers no usable format or does
// not start gives DeviceFailed. The streams (SoundCardPlayback, SoundCardRecording) belong to the
// caller and call back from the event loop only.
//
// The application owns one SoundCard for its whole run and hands it to the media framework
// (QRVApp::SetSoundDevice), whose wave streams play and record on the computer through it.
#pragma once

#include "platform/sound/DeviceAudioConverter.h"
#include "platform/sound/SoundDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <optional>

namespace kx::sound {

class SoundCard : public SoundDevice
{
public:
    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> play(Source source,
                                                                       Ended ended) override;
    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> record(Sink sink,
                                                                         Ended ended) override;

    // The converter's view of a Qt audio format; none for a sample format it does not know.
    static std::optional<DeviceAudioFormat> deviceFormat(const QAudioFormat& format);

private:
    // The format a stream opens `device` with: line audio when the device takes it.
    static QAudioFormat chooseFormat(const QAudioDevice& device);
};

} // namespace kx::sound
