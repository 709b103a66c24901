// LineTimeRecording: the fax benchmarks' measure of a call's line time, the length of what
// kexora-line recorded (--record) of the call. The recording lies on a file system in memory
// where there is one (/dev/shm), so that its writes and its flush once a second of line time
// cost the far end as little as they can; they still count in its processor time.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <optional>

class LineTimeRecording
{
public:
    LineTimeRecording();

    bool isValid() const { return m_dir.isValid(); }
    // The file to give kexora-line's --record.
    QString path() const { return m_dir.filePath("heard.wav"); }
    // The line time of the call last recorded there, in seconds.
    std::optional<double> seconds() const;

private:
    QTemporaryDir m_dir;
};
