// CModemPortWatcher: tells when serial ports come and go, so that a modem plugged in after the
// start is found and one taken away is let go. The folders where their device nodes and stable
// names appear (normally /dev, /dev/serial and /dev/serial/by-id) are watched; a folder that is
// missing (no USB serial device has made /dev/serial/by-id yet) is watched once it appears. A
// change is told once the folders have been still for kSettleMs, since udev makes the node first
// and its links and permissions after it.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class CModemPortWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 500;

    // The ports there are now, as the watcher lists them.
    using Lister = std::function<QStringList()>;

    // The system's serial ports (CModemProbe::SystemPorts) in the folders they appear in.
    static std::unique_ptr<CModemPortWatcher> System();

    CModemPortWatcher(QStringList folders, Lister lister, QObject* parent = nullptr);
    ~CModemPortWatcher() override;

    QStringList ports() const { return m_lister(); }

signals:
    void portsChanged();

private:
    void watchFolders();

    QStringList m_folders;
    Lister m_lister;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
