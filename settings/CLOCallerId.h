// CLOCallerId: the options sheet's caller-ID page: whether the panel shows the caller, and how
// it names one (1 from the phone book by number, 2 the received name else the phone book, 3 the
// received name). A stored lookup outside 1-3 reads as 3.
#pragma once

#include "settings/COptionsPage.h"

class CLOCallerId : public COptionsPage
{
public:
    explicit CLOCallerId(const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    void DefaultPageData() override;

    BOOL m_bCallerIdDisplay = TRUE;
    WORD m_wCallerIdLookup = 3;
};
