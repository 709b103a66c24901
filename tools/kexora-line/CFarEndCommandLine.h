// CFarEndCommandLine: reads kexora-line's command line into a FarEndScript and the line to use,
// and holds the --help text that documents it. The steps are taken in the order written.
#pragma once

#include "platform/base/Result.h"
#include "tools/kexora-line/FarEndScript.h"

#include <QStringList>

class CFarEndCommandLine
{
public:
    struct Command
    {
        FarEndScript m_script;
        QString m_strLineName;
        QString m_strRuntimeDir; // empty: the system's own runtime directory
        bool m_bHelp = false;
    };

    // arguments as QCoreApplication::arguments() gives them, the program's name first. The
    // reason in words for a command line that cannot be used.
    [[nodiscard]] static kx::Result<Command, QString> parse(const QStringList& arguments);
    static QString helpText();
};
