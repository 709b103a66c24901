/*
 * Every call rings the same bell, whatever kind is asked for.
 */
#include "platform/win/ui/MessageBeep.h"

#include <QApplication>

namespace {
int g_nBeeps = 0;
} // namespace

BOOL MessageBeep(UINT)
{
    ++g_nBeeps;
    QApplication::beep();
    return TRUE;
}

int MessageBeepCount()
{
    return g_nBeeps;
}
