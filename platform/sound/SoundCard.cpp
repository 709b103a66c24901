/*
 * Opens playback and recording streams on the system's default output and input. Both entry points
 * look up the device, choose a Qt format for it and leave the rest to openStream, which builds the
 * matching stream and hands it over only once it has started. Nothing is remembered between calls,
 * so a change of default device takes effect with the next stream.
 */
#include "platform/sound/SoundCard.h"

#include "platform/sound/SoundCardPlayback.h"
#include "platform/sound/SoundCardRecording.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

namespace kx::sound {

namespace {
constexpr int kLineRate = 8000;

// The devices only exist for an application object; without one there is nothing to play on.
QAudioDevice defaultDevice(bool output)
{
    if (!QCoreApplication::instance())
        return {};
    return output ? QMediaDevices::defaultAudioOutput() : QMediaDevices::defaultAudioInput();
}

// Opens one stream of either kind on the default device.
template <typename StreamType, typename Callback>
kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError>
openStream(const QAudioDevice& device, QAudioFormat format, Callback callback,
           SoundDevice::Ended ended)
{
    // A null device also stands for a missing application object, because defaultDevice returns an
    // empty one then.
    if (device.isNull())
        return kx::fail(SoundError::NoSoundDevice);
    const std::optional<DeviceAudioFormat> converted = SoundCard::deviceFormat(format);
    if (!converted)
        return kx::fail(SoundError::DeviceFailed);
    // The stream takes the format twice: the Qt form opens the audio object, the converted form
    // sets up the converter.
    auto stream = std::make_unique<StreamType>(device, format, *converted, std::move(callback),
                                               std::move(ended));
    // On failure the stream is destroyed here, and its destructor stops it, so the caller gets the
    // error and no ended callback.
    if (!stream->start())
        return kx::fail(SoundError::DeviceFailed);
    return std::unique_ptr<SoundDevice::Stream>(std::move(stream));
}
} // namespace

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> SoundCard::play(Source source,
                                                                             Ended ended)
{
    const QAudioDevice device = defaultDevice(true);
    return openStream<SoundCardPlayback>(device, chooseFormat(device), std::move(source),
                                         std::move(ended));
}

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> SoundCard::record(Sink sink,
                                                                               Ended ended)
{
    const QAudioDevice device = defaultDevice(false);
    return openStream<SoundCardRecording>(device, chooseFormat(device), std::move(sink),
                                          std::move(ended));
}

std::optional<DeviceAudioFormat> SoundCard::deviceFormat(const QAudioFormat& format)
{
    // A preferred format may come back unset, and the converter needs a positive rate and channel
    // count.
    if (format.sampleRate() <= 0 || format.channelCount() <= 0)
        return std::nullopt;
    DeviceAudioFormat device{format.sampleRate(), format.channelCount(), DeviceSampleType::Int16};
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        device.sampleType = DeviceSampleType::UInt8;
        return device;
    case QAudioFormat::Int16:
        device.sampleType = DeviceSampleType::Int16;
        return device;
    case QAudioFormat::Int32:
        device.sampleType = DeviceSampleType::Int32;
        return device;
    case QAudioFormat::Float:
        device.sampleType = DeviceSampleType::Float;
        return device;
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        return std::nullopt;
    }
    return std::nullopt;
}

QAudioFormat SoundCard::chooseFormat(const QAudioDevice& device)
{
    QAudioFormat line;
    line.setSampleRate(kLineRate);
    line.setChannelCount(1);
    line.setSampleFormat(QAudioFormat::Int16);
    // A null device gets line format without being queried; openStream turns it away afterwards.
    if (device.isNull() || device.isFormatSupported(line))
        return line;
    // A device that takes only 48 kHz stereo float, for example, is opened that way, and
    // deviceFormat then yields 48000, 2 and Float.
    return device.preferredFormat();
}

} // namespace kx::sound
