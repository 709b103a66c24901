/*
 * Records one call to a sound file and measures the processor time it took. RecordMessageOn
 * listens on a hidden window, lets callIn start the call, then waits while window messages move
 * the recording along: a ring starts it and the stopped stream ends it.
 * RecordMessageOverTheVirtualLine supplies the framework, a temporary directory and the calling
 * process around that.
 */
#include "tools/bench/MessageRecording.h"

#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/win/Wait.h"
#include "tools/bench/CBenchWindow.h"
#include "tools/bench/ProcessorTime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <sndfile.h>

using namespace std::chrono_literals;

double SoundSeconds(const QString& path)
{
    // libsndfile wants the format field zero when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    // Frames count once for all channels: 480000 frames at 8000 Hz give 60 seconds.
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : 0;
}

std::optional<RecordedMessage> RecordMessageOn(const std::string& lineName, const QString& file,
                                               const std::function<void()>& callIn)
{
    CBenchWindow window;
    if (!window.CreateHidden().ok())
        return std::nullopt;
    auto line = QRVLine::New(lineName);
    if (!line || !line->Open(window.GetSafeHwnd(), 4, 0x2E))
        return std::nullopt;
    std::unique_ptr<QRVWave> wave;
    // spent is also the state: negative while waiting, 0 when answering or starting failed,
    // positive once measured.
    double start = 0, spent = -1;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        // With wave set, later rings cannot restart the clock or the recording.
        if (message == MSGID_QRV_RING && !wave) {
            start = ProcessorSeconds(RUSAGE_SELF);
            wave = QRVWave::New(line.get());
            if (line->Pickup(0) != QRV_OK ||
                wave->OpenRecord(line.get(), file.toStdString(), "", 0, FALSE, 0, 0, 0,
                                 window.GetSafeHwnd()) != QRV_OK ||
                wave->StartRecord() != QRV_OK)
                spent = 0;
        } else if (message == MSGID_QRV_STREAM_STOPPED && wave && lParam == wave->GetHandle()) {
            spent = ProcessorSeconds(RUSAGE_SELF) - start;
        } else if (message == MSGID_QRV_CALLER_ID) {
            QRVBlock::Free(wParam);
        }
    };
    callIn();
    if (kx::WaitUntil([&] { return spent >= 0; }, 30min) != kx::WaitResult::Satisfied || spent <= 0)
        return std::nullopt;
    // The file is closed before SoundSeconds opens it, and wave goes before the line it was made
    // from.
    wave->CloseRecord();
    wave.reset();
    line->Hangup();
    line.reset();
    RecordedMessage recorded;
    recorded.cpuSeconds = spent;
    recorded.messageSeconds = SoundSeconds(file);
    return recorded;
}

std::optional<RecordedMessage> RecordMessageOverTheVirtualLine(const QString& kexoraLine,
                                                               const QString& message)
{
    // Holds both the runtime directory shared with the far process and the recording, so the
    // length must be read before returning.
    QTemporaryDir dir;
    QRVApp app;
    if (!app.Initialize(dir.path().toStdString()))
        return std::nullopt;
    QProcess far;
    far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    far.setStandardOutputFile(QProcess::nullDevice());
    auto recorded = RecordMessageOn(kDefaultLineName, dir.filePath("message.wav"), [&] {
        // start does not wait for the program to end, so RecordMessageOn can go on to handle the
        // ring.
        far.start(kexoraLine,
                  {"--runtime-dir", dir.path(), "--realtime", "call", "--play", message});
    });
    (void)kx::WaitUntil([&] { return far.state() == QProcess::NotRunning; }, 30s);
    app.Shutdown();
    return recorded;
}
