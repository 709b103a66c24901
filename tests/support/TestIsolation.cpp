#include "TestIsolation.h"

#include <QDir>

TestIsolation::TestIsolation(DataDirectory data)
{
    if (!m_dir.isValid())
        return;
    // Fax pages come out on the same paper whatever the machine's own paper says; a test of
    // another paper sets its own.
    qputenv("PAPERSIZE", "letter");
    const struct
    {
        const char* variable;
        const char* folder;
    } places[] = {
        {"XDG_RUNTIME_DIR", "run"},
        {"KEXORA_DATA_DIR", "data"},
        {"KEXORA_CONFIG_DIR", "config"},
        // Files that other parts of the desktop find there, such as the fax application record.
        {"XDG_CONFIG_HOME", "xdg-config"},
    };
    for (const auto& place : places) {
        const QString path = m_dir.filePath(place.folder);
        qputenv(place.variable, QFile::encodeName(path));
        if (data == DataDirectory::Absent && qstrcmp(place.variable, "KEXORA_DATA_DIR") == 0)
            continue;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
}
