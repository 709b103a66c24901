// ProgramSipAccount: a stopped kexora program's line made a SIP account of the tests' registrar,
// as its Options store one (the password in the account's private file), its answering machine
// answering at the first ring; the next start registers it.
#pragma once

#include <QString>

class KexoraProgram;

// The account `account` for the user "kexora" (password "kexora-secret") at `registrar`.
bool SetUpProgramSipAccount(const KexoraProgram& program, const QString& registrar,
                            const char* account);
