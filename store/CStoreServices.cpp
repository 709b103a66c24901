#include "store/CStoreServices.h"

#include "store/CStoreUser.h"

#include <cassert>

namespace {
CStoreServices* g_pServices = nullptr;
}

void InstallStoreServices(CStoreServices* services)
{
    g_pServices = services;
}

CStoreServices& StoreServices()
{
    assert(g_pServices != nullptr && "a message operation runs before the services are installed");
    return *g_pServices;
}

void ReportCopyFailures(const std::vector<std::string>& failedFiles, bool unattended)
{
    if (failedFiles.empty())
        return;
    std::string text = "These files of the message could not be copied:";
    for (const std::string& file : failedFiles)
        text += "\n" + file;
    if (unattended)
        StoreServices().ReportError(text);
    else
        StoreUser().ShowWarningText(text);
}
