#include "platform/video/CVideoStackLoader.h"

namespace {

CVideoStackLoader* g_pInstalled = nullptr;

} // namespace

std::unique_ptr<CVideoModule> CVideoStackLoader::Load(const std::string& path)
{
    // No stack is available on this system.
    (void)path;
    return nullptr;
}

CVideoStackLoader& CVideoStackLoader::Installed()
{
    static CVideoStackLoader none;
    return g_pInstalled ? *g_pInstalled : none;
}

void CVideoStackLoader::Install(CVideoStackLoader* loader)
{
    g_pInstalled = loader;
}
