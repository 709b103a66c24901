// CPrintSpool: the fax printer's spool, where a print job waits between the intake that made it
// and the running system that takes it.
//
// The spool is "print" in the user's runtime directory (mode 0700). A job is a directory named by
// its id, holding the job's fax pages ("pages.tif"), its text rendition ("text.txt") and its
// description ("job.txt": the document name). The intake creates a job and, when the handing
// over fails, removes it; the fax printer driver of the running system removes it when the job
// ends. Job ids that arrive from outside are checked: only plain names of existing job
// directories are accepted, so no message can point the driver at another path.
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/CDocumentRenderer.h"

#include <QString>
#include <string_view>

namespace kx {

enum class SpoolError
{
    NoSpool,     // the runtime directory or the spool cannot be used
    CannotWrite, // the job's files could not be written
    NoSuchJob,   // the id names no job (or is no plain name)
};

constexpr std::string_view toString(SpoolError error)
{
    switch (error) {
    case SpoolError::NoSpool:
        return "the print spool cannot be used";
    case SpoolError::CannotWrite:
        return "the print job could not be written";
    case SpoolError::NoSuchJob:
        return "there is no such print job";
    }
    return "unknown error";
}

struct SpoolJob
{
    QString id;
    QString directory;
    QString title;
    int pages = 0;
    QString faxFile;
    QString textFile;
};

class CPrintSpool
{
public:
    [[nodiscard]] static Result<QString, SpoolError> Root();
    // Writes a new job from a rendered document.
    [[nodiscard]] static Result<SpoolJob, SpoolError> Create(const RenderedDocument& document);
    [[nodiscard]] static Result<SpoolJob, SpoolError> Open(const QString& id);
    static void Remove(const SpoolJob& job);
};

} // namespace kx
