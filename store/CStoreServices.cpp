/*
 * Joins the failed files into one text and sends it to the services or the user.
 */
#include "store/CStoreServices.h"

#include "store/CStoreContext.h"

void ReportCopyFailures(const CStoreContext& context, const std::vector<std::string>& failedFiles,
                        bool unattended)
{
    if (failedFiles.empty())
        return;
    std::string text = "These files of the message could not be copied:";
    // The newline goes before each name, so two files give three lines and no trailing break.
    for (const std::string& file : failedFiles)
        text += "\n" + file;
    if (unattended)
        context.Services().ReportError(text);
    else
        context.User().ShowWarningText(text);
}
