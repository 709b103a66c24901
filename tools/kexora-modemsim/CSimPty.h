// CSimPty: the serial port of one simulated modem, a pseudo-terminal behind a fixed symlink.
//
// open() makes a fresh pseudo-terminal and points the symlink at its slave (the number the
// kernel hands out may be one a previous run used, so the link is always made anew); close()
// removes both, which is what a client sees when a USB modem is unplugged: its reads fail and
// the port's name is gone. The simulator keeps a slave descriptor of its own open, so that a
// client closing and reopening the port (as every modem program does) does not hang up the
// master. Reading can be paused: that is the modem's flow control towards the computer, since a
// pseudo-terminal has no CTS line; a writer then blocks in the kernel as on a real port.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class CSimPty : public QObject
{
    Q_OBJECT
public:
    explicit CSimPty(QString linkPath, QObject* parent = nullptr);
    ~CSimPty() override;

    // False with the reason in `error` when no pseudo-terminal could be made or linked.
    bool open(QString& error);
    void close();
    bool isOpen() const { return m_master >= 0; }
    const QString& linkPath() const { return m_linkPath; }
    const QString& slavePath() const { return m_slavePath; }

    // Queues bytes for the computer. What does not fit while the computer does not read is
    // dropped beyond `kMaxQueued` (a real modem's buffer overruns too).
    void write(const QByteArray& bytes);
    void setReading(bool reading);

    static constexpr qsizetype kMaxQueued = 1 << 16;

signals:
    void received(const QByteArray& bytes);

private:
    void onReadable();
    void flush();

    QString m_linkPath;
    QString m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_queued;
    bool m_reading = true;
};
