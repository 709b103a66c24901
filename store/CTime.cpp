/*
 * Reads the system clock as whole UTC seconds since 1970.
 */
#include "store/CTime.h"

#include <QDateTime>

CTime CTime::GetCurrentTime()
{
    return CTime(QDateTime::currentSecsSinceEpoch());
}
