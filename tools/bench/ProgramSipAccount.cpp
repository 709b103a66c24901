/*
 * Points this process at another program's data and configuration directories through the
 * environment, then stores a SIP account there, ties the configuration's line to it and writes the
 * password file.
 */
#include "tools/bench/ProgramSipAccount.h"

#include "platform/kxhelp/kxhelp.h"
#include "tools/bench/KexoraProgram.h"

#include <QDir>
#include <QFile>
#include <string>
#include <utility>

// The three variables stay set in the calling process after the return; nothing here restores
// them.
bool SetUpProgramSipAccount(const KexoraProgram& program, const QString& registrar,
                            const char* account)
{
    // The settings' calls find the program's hives through its environment.
    for (const char* name : {"KEXORA_DATA_DIR", "KEXORA_CONFIG_DIR", "XDG_RUNTIME_DIR"})
        qputenv(name, program.environment().value(name).toUtf8());
    const std::string key = std::string("SIP Accounts\\") + account;
    bool done = true;
    // The call stands before `&& done`, so one failed write does not keep the later ones from
    // being tried, yet the result stays false.
    for (const auto& [name, value] : {std::pair{"Registrar", registrar.toStdString()},
                                      {"User", std::string("kexora")},
                                      {"DisplayName", std::string("Kexora Bench")},
                                      {"Transport", std::string("udp")},
                                      {"LocalAddress", std::string("127.0.0.1")}})
        done = kxhelpSetRegistryUserString(key, name, value) && done;
    const std::string configuration = kxhelpGetCurrentConfigurationName();
    done = kxhelpSetConfigString(configuration, "TapiLineName", account) && done;
    for (const char* setting : {"AnswerRings", "TollSaverRings"})
        done = kxhelpSetConfigLineInt(configuration, 1, setting, 1) && done;
    const QString secrets =
        program.environment().value("KEXORA_CONFIG_DIR") + QStringLiteral("/sip-secrets");
    QDir().mkpath(secrets);
    QFile::setPermissions(secrets,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Spaces become underscores: an account "SIP bench" gets SIP_bench.secret.
    QFile secret(secrets + QStringLiteral("/") + QString::fromUtf8(account).replace(' ', '_') +
                 QStringLiteral(".secret"));
    // Access is narrowed while the file is still empty, before the password goes in. 13 is the
    // literal's length in bytes, so the two change together.
    if (!secret.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        secret.write("kexora-secret") != 13)
        return false;
    return done;
}
