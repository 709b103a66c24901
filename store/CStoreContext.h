// CStoreContext: everything the message store reaches outside itself, handed to it explicitly.
//
// A mailbox document is made with the context of its store; the folders, messages and parts inside
// it reach the context through the document that holds them (a node takes it from its parent when
// it is added), and the records being read or written reach it through their archive. The
// application builds the one real context when it opens the message store and installs the layers
// above in it as they come up: the call handler its services, the windows their user's side and
// views. The settings are the application's (CSettings), in tests too. Tests build the rest from
// their fakes. The context owns nothing; what it refers to outlives every document made with it.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CStoreUser.h"
#include "store/CTime.h"

class CSettings;
class CStoreClock;
class CStoreHost;
class CStoreServices;
class CStoreViews;
class QObject;

class CStoreContext
{
public:
    // The host: the global data, the mailbox index, the open-mailbox table and the strings.
    CStoreContext(CStoreHost& host, CStoreServices& services, CStoreUser& user, CStoreViews& views,
                  const CStoreClock& clock, CSettings& settings);
    CStoreContext(const CStoreContext&) = delete;
    CStoreContext& operator=(const CStoreContext&) = delete;

    CStoreHost& Host() const { return *m_pHost; }
    CStoreServices& Services() const { return *m_pServices; }
    CStoreUser& User() const { return *m_pUser; }
    CStoreViews& Views() const { return *m_pViews; }
    CSettings& Settings() const { return *m_pSettings; }
    CTime Now() const;

    // The layers above the store take over their side once they exist, and hand it back when
    // they go.
    void SetServices(CStoreServices& services) { m_pServices = &services; }
    void SetUser(CStoreUser& user) { m_pUser = &user; }
    void SetViews(CStoreViews& views) { m_pViews = &views; }
    void SetClock(const CStoreClock& clock) { m_pClock = &clock; }

private:
    CStoreHost* m_pHost;
    CStoreServices* m_pServices;
    CStoreUser* m_pUser;
    CStoreViews* m_pViews;
    const CStoreClock* m_pClock;
    CSettings* m_pSettings;
};

// A message box with a string of the resource module.
CStoreUser::Answer StoreMessageBox(const CStoreContext& context, QObject* owner, UINT stringId,
                                   CStoreUser::Buttons buttons, CStoreUser::Icon icon);
