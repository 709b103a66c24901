// CLODialing: the options sheet's dialling page: automatic redial (on, attempts, seconds
// between them), the name of this system and the free disk space below which the system warns.
// With the basic skin only the redial group shows; the hidden values are still checked and
// stored as loaded, and a stored disk level outside 1-99 MB is brought into that range on load
// so that a hidden field can never block OK.
#pragma once

#include "settings/COptionsPage.h"

#include <string>

class CLODialing : public COptionsPage
{
public:
    explicit CLODialing(const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    BOOL ValidatePage() override;
    void DefaultPageData() override;
    virtual void UpdateControls();

    BOOL m_bUsePersistentDial = TRUE;
    std::string m_strLocalSystemName;
    int m_nPersistentDialRetries = 10;
    int m_nPersistentDialInterval = 60;
    WORD m_wDiskSpaceWarningMB = 1;

protected:
    void OnFieldChanged(int id) override;

private:
    bool IsRedialAllowed() const;
};
