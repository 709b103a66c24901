// The environment of a kexora process (or its companions) under test: its data, configuration
// and runtime directories under one fresh temporary directory ("data", "config", "run"), on the
// offscreen platform. StoredInboxSize (StoredInbox.h) reads the same directories back.
#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KEXORA_DATA_DIR", root.filePath("data"));
    env.insert("KEXORA_CONFIG_DIR", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}
