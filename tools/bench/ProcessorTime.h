// ProcessorTime: the processor time a benchmark counts, and the machine's load it ran under.
#pragma once

#include <QFile>
#include <ctime>
#include <sys/resource.h>

// User and system time of this process (RUSAGE_SELF, every thread), or of its children that have
// ended and been waited for (RUSAGE_CHILDREN), in seconds.
inline double ProcessorSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of the calling thread, in seconds.
inline double ThreadProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The load average over the last minute; -1 when it cannot be read.
inline double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}
