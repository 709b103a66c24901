// Gives each test process directories of its own: the runtime directory (named windows, locks,
// the virtual line's sockets), the data directory and the configuration directories. Test programs
// run in parallel, and without this two of them would meet under one window name or one registry.
// A test that needs a fresh directory per test still sets its own.
#pragma once

#include <QTemporaryDir>

class TestIsolation
{
public:
    TestIsolation();
    bool IsReady() const { return m_dir.isValid(); }
    // A path in the temporary directory ("data/MAILBOX.IDX", or a file beside the folders).
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
