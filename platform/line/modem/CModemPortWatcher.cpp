/*
 * Watches a list of folders and turns bursts of changes in them into one portsChanged signal. Each
 * directory change first renews the set of watched folders, then restarts a single-shot timer, and
 * the signal comes when that timer runs out. ports() asks the lister anew, so nothing here
 * remembers which ports there were.
 */
#include "platform/line/modem/CModemPortWatcher.h"

#include "platform/line/modem/CModemProbe.h"

#include <QFileInfo>

std::unique_ptr<CModemPortWatcher> CModemPortWatcher::System()
{
    return std::make_unique<CModemPortWatcher>(QStringList{QStringLiteral("/dev"),
                                                           QStringLiteral("/dev/serial"),
                                                           QStringLiteral("/dev/serial/by-id")},
                                               &CModemProbe::SystemPorts);
}

CModemPortWatcher::CModemPortWatcher(QStringList folders, Lister lister, QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_lister(std::move(lister))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CModemPortWatcher::portsChanged);
    // Starting a running timer begins its wait again: changes at 0, 200 and 400 ms give one signal
    // at 900 ms. Folders are renewed first, so one just made inside a watched folder is watched
    // for what appears in it next.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFolders();
        m_settle.start();
    });
    watchFolders();
}

CModemPortWatcher::~CModemPortWatcher() = default;

void CModemPortWatcher::watchFolders()
{
    // A folder that went is dropped by the watcher itself; one that came is added here.
    const QStringList watched = m_watcher.directories();
    for (const QString& folder : m_folders)
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_watcher.addPath(folder);
}
