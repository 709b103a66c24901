// CGhostscript: PDF and PostScript to fax pages and to plain text through Ghostscript (gs),
// run with -dSAFER and an argument list. Pages are rendered to 1728 pels across at the fax
// resolution, each page of the document fitted to a fax page of the paper given. Without gs
// installed every call fails with RenderError::GhostscriptMissing, whose text says what to
// install.
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/FaxPaper.h"
#include "platform/faxutil/RenderError.h"
#include "platform/imaging/CFaxImage.h"

#include <QImage>
#include <QString>
#include <vector>

namespace kx {

class CGhostscript
{
public:
    static bool IsInstalled();
    [[nodiscard]] static Result<std::vector<QImage>, RenderError>
    RenderPages(const QString& document, FaxResolution resolution, FaxPaper paper);
    // The paper of the document's first page; a PostScript document that sets no page size is
    // on the paper given, as a printer would print it.
    [[nodiscard]] static Result<FaxPaper, RenderError> FirstPagePaper(const QString& document,
                                                                      FaxPaper unstated);
    [[nodiscard]] static Result<QString, RenderError> ExtractText(const QString& document);
};

} // namespace kx
