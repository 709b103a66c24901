// CSleepListener: receives logind's PrepareForSleep from the system bus, which delivers signals
// to a slot by name, and passes it on as its own signal (CPowerEvents listens).
#pragma once

#include <QObject>

class CSleepListener : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void Sleeping(bool bSleeping);

public slots:
    void PrepareForSleep(bool bSleeping) { emit Sleeping(bSleeping); }
};
