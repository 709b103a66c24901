// Gives each test process directories of its own: the runtime directory (named windows, locks,
// the virtual line's sockets), the data directory and the configuration directories; and Letter
// as the user's paper (PAPERSIZE). Test programs run in parallel, and without this two of them
// would meet under one window name or one registry, or page on the machine's own paper.
// A fixture that needs fresh directories per test holds one of its own.
#pragma once

#include <QTemporaryDir>

class TestIsolation
{
public:
    // Absent: the data directory is named but not made, for tests of what makes it.
    enum class DataDirectory
    {
        Made,
        Absent
    };

    explicit TestIsolation(DataDirectory data = DataDirectory::Made);
    bool IsReady() const { return m_dir.isValid(); }
    // A path in the temporary directory ("data/MAILBOX.IDX", or a file beside the folders).
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
