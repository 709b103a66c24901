// MessageRecording: a message recorded by the media framework over a line, as an answering
// machine takes it (the first ring answered, the recording ended by the far end's hang-up), and
// the processor time this process spent on it from the ring to the recording's end.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

struct RecordedMessage
{
    double cpuSeconds = 0;
    double messageSeconds = 0;
    double perMinute() const { return cpuSeconds / (messageSeconds / 60); }
};

// The length of a sound file in seconds; 0 where it cannot be read.
double SoundSeconds(const QString& path);

// Over the line of that name (the media framework already initialised): callIn makes the far
// end call; the message goes to file.
std::optional<RecordedMessage> RecordMessageOn(const std::string& lineName, const QString& file,
                                               const std::function<void()>& callIn);

// Over the virtual line, from kexora-line (the program at kexoraLine) playing the message at
// real time, a frame every 20 ms.
std::optional<RecordedMessage> RecordMessageOverTheVirtualLine(const QString& kexoraLine,
                                                               const QString& message);
