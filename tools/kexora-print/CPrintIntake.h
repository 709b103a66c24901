// CPrintIntake: the fax printer's intake. Takes a print job (a file, or standard input), makes
// fax pages and a text rendition of it, puts them into the print spool and hands the job to the
// fax printer driver of the running system ("kexoraAllocPrintJob", then "kexoraDeallocPrintJob"
// when it has been handed over). When no system runs, or the handing over fails, it says so and
// removes everything it made.
#pragma once

#include "platform/base/Result.h"

#include <QString>
#include <string>

namespace kx {

enum class IntakeError
{
    NotRunning,   // no running system serves the fax printer
    CannotRead,   // the job could not be read
    CannotRender, // the job could not be turned into fax pages (the detail says why)
    CannotSpool,  // the spool could not be used or written
    Refused,      // the running system did not take the job
};

struct IntakeFailure
{
    IntakeError error;
    std::string detail;
    // kexora-print's exit status, which the print queue's backend goes by: 2 unreadable, 3 not
    // convertible, 4 no running system, 5 the spool failed, 6 the system refused the job.
    int ExitCode() const;
};

class CPrintIntake
{
public:
    // input: a file path, or "-" for standard input. title: the job's name; empty for the
    // file's name.
    [[nodiscard]] static Result<void, IntakeFailure> Print(const QString& input, QString title);
};

} // namespace kx
