/*
 * Keeps the process-wide pointer to the windows layer's interface, which must be installed before
 * use.
 */
#include "store/CStoreViews.h"

#include <cassert>

namespace {
CStoreViews* g_pViews = nullptr;
}

void InstallStoreViews(CStoreViews* views)
{
    g_pViews = views;
}

CStoreViews& StoreViews()
{
    assert(g_pViews != nullptr && "the store shows something before the interface is installed");
    return *g_pViews;
}
