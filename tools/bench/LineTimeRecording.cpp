/*
 * Chooses the scratch directory once, at construction, and reopens the recording at each seconds()
 * call to work out its length.
 */
#include "tools/bench/LineTimeRecording.h"

#include "platform/sound/SoundFileReader.h"

#include <QDir>

namespace {

QString scratchTemplate()
{
    const QDir memory(QStringLiteral("/dev/shm"));
    return memory.exists() ? memory.filePath("kexora-bench-XXXXXX")
                           : QDir::temp().filePath("kexora-bench-XXXXXX");
}

} // namespace

LineTimeRecording::LineTimeRecording() : m_dir(scratchTemplate()) {}

std::optional<double> LineTimeRecording::seconds() const
{
    auto recording = kx::sound::SoundFileReader::open(path().toStdString());
    // Checking the rate first avoids dividing by zero; 80000 frames at 8000 give 10.0.
    if (!recording || recording.value().fileRate() <= 0)
        return std::nullopt;
    return double(recording.value().fileFrames()) / recording.value().fileRate();
}
