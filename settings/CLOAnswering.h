// CLOAnswering: the options sheet's answering page: after how many rings the system answers
// (and the shorter toll-saver count used while a mailbox holds unread messages), within the
// ring limits of the current country ("minNR" and "maxNR" under "\Homologation\<country>");
// whether the panel comes forward on a ring (on the first ring, or when the call is answered);
// and whether a ring sound plays (on the first ring, or on every ring), with the file.
//
// Counts below 2 are asked about once (string 12044) when they first drop there. Two layouts:
// the advanced skin's and the basic skin's (which may hide the second float radio).
#pragma once

#include "settings/COptionsPage.h"
#include "settings/CSoundFileGroup.h"

#include <string>

class CLOAnswering : public COptionsPage
{
public:
    CLOAnswering(WORD nTemplate, const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    BOOL ValidatePage() override;
    void DefaultPageData() override;

    DWORD m_nAnswerRings = 4;
    DWORD m_nTollSaverRings = 2;
    DWORD m_nMinRings = 1;
    DWORD m_nMaxRings = 10;
    BOOL m_bFloatOnRing = TRUE;
    WORD m_wFloatWhen = 1;
    BOOL m_bPlayOnRing = TRUE;
    std::string m_strRingFilename;
    WORD m_wPlayWhen = 2;

protected:
    void OnFieldChanged(int id) override;

private:
    void ReadCountryLimits();
    void ClampCounts();
    void OnFloatOnRing();
    void OnPlayOnRing();
    void UpdateSoundButtons() override;

    CSoundFileGroup m_sound;
};
