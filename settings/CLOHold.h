// CLOHold: the options sheet's on-hold page: whether a caller on hold hears a sound file, which
// file, and how it repeats (1 again at once, 2 again after an interval in seconds, 3 once).
//
// The interval is checked (1-3600) in mode 2 only; in every mode a value that does not fit its
// 16-bit field is refused with the same message, since it would be stored wrapped.
#pragma once

#include "settings/COptionsPage.h"
#include "settings/CSoundFileGroup.h"

#include <string>

class CLOHold : public COptionsPage
{
public:
    explicit CLOHold(const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    BOOL ValidatePage() override;
    void DefaultPageData() override;

    BOOL m_bHoldPlayAudio = TRUE;
    WORD m_wHoldRepeat = 1;
    WORD m_wHoldRepeatInterval = 60;
    std::string m_strHoldFilename;

protected:
    void OnFieldChanged(int id) override;

private:
    void OnPlayAudio();
    void UpdateSoundButtons() override;
    WORD CheckedRepeat() const;

    CSoundFileGroup m_sound;
};
