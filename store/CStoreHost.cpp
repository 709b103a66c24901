/*
 * Holds one process-wide host pointer, which InstallStoreHost must set before StoreHost is called.
 */
#include "store/CStoreHost.h"

#include <cassert>

namespace {
CStoreHost* g_pHost = nullptr;
}

void InstallStoreHost(CStoreHost* host)
{
    g_pHost = host;
}

CStoreHost& StoreHost()
{
    assert(g_pHost != nullptr && "the message store is used before its host is installed");
    return *g_pHost;
}
