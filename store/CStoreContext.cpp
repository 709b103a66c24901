/*
 * Hands the store's requests for time and message boxes to whichever clock, host and user the
 * context points to at that moment.
 */
#include "store/CStoreContext.h"

#include "store/CStoreClock.h"
#include "store/CStoreHost.h"

// Taking references leaves no pointer null, and the setters do the same, so the accessors
// dereference unchecked.
CStoreContext::CStoreContext(CStoreHost& host, CStoreServices& services, CStoreUser& user,
                             CStoreViews& views, const CStoreClock& clock, CSettings& settings)
    : m_pHost(&host), m_pServices(&services), m_pUser(&user), m_pViews(&views), m_pClock(&clock),
      m_pSettings(&settings)
{
}

CTime CStoreContext::Now() const
{
    return m_pClock->Now();
}

CStoreUser::Answer StoreMessageBox(const CStoreContext& context, QObject* owner, UINT stringId,
                                   CStoreUser::Buttons buttons, CStoreUser::Icon icon)
{
    return context.User().MessageBox(owner, context.Host().LoadString(stringId), buttons, icon);
}
