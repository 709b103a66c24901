/*
 * Keeps one process-wide user pointer and shows resource strings through it.
 */
#include "store/CStoreUser.h"

#include "store/CStoreHost.h"

#include <cassert>

namespace {
CStoreUser* g_pUser = nullptr;
}

void InstallStoreUser(CStoreUser* user)
{
    g_pUser = user;
}

CStoreUser& StoreUser()
{
    assert(g_pUser != nullptr && "the store asks the user before the interface is installed");
    return *g_pUser;
}

CStoreUser::Answer StoreMessageBox(QObject* owner, UINT stringId, CStoreUser::Buttons buttons,
                                   CStoreUser::Icon icon)
{
    // Uses the installed globals, unlike the overload taking a context, so a context's SetUser has
    // no effect here.
    return StoreUser().MessageBox(owner, StoreHost().LoadString(stringId), buttons, icon);
}
