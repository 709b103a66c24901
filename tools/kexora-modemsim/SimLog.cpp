/*
 * Writes time-stamped lines to standard error, flushing after each one, and holds the trace
 * switch, which callers must consult themselves because line() ignores it.
 */
#include "tools/kexora-modemsim/SimLog.h"

#include <QDateTime>
#include <cstdio>

namespace {
bool g_trace = false;
}

namespace SimLog {

void setTrace(bool trace)
{
    g_trace = trace;
}

bool trace()
{
    return g_trace;
}

void line(const std::string& text)
{
    const QByteArray stamp =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    std::fprintf(stderr, "%s %s\n", stamp.constData(), text.c_str());
    std::fflush(stderr);
}

} // namespace SimLog
