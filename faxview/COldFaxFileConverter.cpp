/*
 * Lends a short-lived server window to a single conversion, and hands back the caller's own path
 * when that window cannot be created.
 */
#include "faxview/COldFaxFileConverter.h"

#include "faxview/CDecompressDialogServer.h"

COldFaxConverter::Conversion COldFaxFileConverter::ConvertToTiff(const std::string& path)
{
    CDecompressDialogServer server;
    if (!server.Create()) {
        Conversion kept;
        kept.strPath = path;
        return kept;
    }
    Conversion conversion = server.ConvertToTiff(path);
    server.DestroyWindow();
    return conversion;
}
