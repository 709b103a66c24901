// ResidentKb: the resident set of the benchmark's own process.
#pragma once

#include <QByteArray>
#include <QFile>
#include <malloc.h>

// In kilobytes (0 when /proc cannot tell), once the heap has given back what it holds free: what
// was freed is not counted as kept.
inline long ResidentKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}
