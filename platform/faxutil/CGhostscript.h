// CGhostscript: PDF and PostScript to fax pages and to plain text through Ghostscript (gs),
// run with -dSAFER and an argument list. Pages are rendered to 1728 pels across at the fax
// resolution, each page of the document fitted to a Letter fax page. Without gs installed every
// call fails with RenderError::GhostscriptMissing, whose text says what to install.
#pragma once

#include "platform/base/Result.h"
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
    RenderPages(const QString& document, FaxResolution resolution);
    [[nodiscard]] static Result<QString, RenderError> ExtractText(const QString& document);
};

} // namespace kx
