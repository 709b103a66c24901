// CMOPager: the mailbox sheet's page of the pager notice a new message sends: the pager's number
// (a masked edit shaped by the installation's area-code length, with the dialled form beside
// it), a short text of digits and dialling symbols sent with each notice, which kinds of message
// cause one, whether the caller's number goes with it, whether and how many hours apart the
// notice is repeated, and the delay handed to the pager call.
//
// The sheet has this page only where the line can send pager messages. The repeat interval is
// shown in whole hours. OK refuses a repeat interval outside 1 to 168 hours while repeating, a
// number with nothing to dial while any notice or repeating is on, and a delay outside 0 to 120.
#pragma once

#include "settings/CFilterEdit.h"
#include "settings/CMailboxPropertyPage.h"
#include "windows/CPicEdit.h"

#include <string>

class CResourceModuleStack;
class CSettings;

// The installation's number of area-code digits ("AreaCodeDigits": 4, 5 or 6, else 3), read
// once per run.
int GetAreaCodeDigits(const CSettings& settings);
// The pager number's mask for that many area-code digits.
void GetPagerMaskString(const CSettings& settings, const CResourceModuleStack& resources,
                        std::string& strMask);

class CMOPager : public CMailboxPropertyPage
{
public:
    explicit CMOPager(const CSettingsApp& app);

    const DWORD* GetHelpIds() const override;
    void LoadFromMailbox() override;
    void StoreToMailbox() override;
    UINT GetHelpContext() const override { return 274; }
    void SetDefaults() override;
    void UpdateControls() override;

    std::string m_strPagerNumber;
    std::string m_strPagerText;
    int m_nRepeatMinutes = 60;
    BOOL m_bNotifyMailbox = FALSE;
    BOOL m_bNotifyDocument = FALSE;
    BOOL m_bNotifyVoice = FALSE;
    int m_nPagerDelay = 5;
    BOOL m_bRepeat = FALSE;
    BOOL m_bWithCallerId = FALSE;
    CPicEdit m_editNumber;
    CFilterEdit m_editText;

protected:
    BOOL OnInitDialog() override;
    void Exchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowNumber();
    // The number is still what a new one shows: the mask with the country code.
    bool IsNumberBlank() const;
    void ShowDialedNumber();
    void Validate(CDataExchange* pDX);
};
