// CVPUserDetailDlg: the video user's seven fields (first and last name, country code, area code,
// phone number, number suffix, e-mail address). OK is enabled only while the fields are valid
// (VPUserValidators.h; the suffix is free text). CVPUsers runs it to add and edit users; the
// video user directory dialog builds on it.
#pragma once

#include "panel/CVPUserDetail.h"
#include "platform/win/ui/CDialog.h"

class CVPUserDetailDlg : public CDialog
{
public:
    explicit CVPUserDetailDlg(CWnd* pParent, WORD templateId = 18061);

    const CVPUserDetail::Fields& GetFields() const { return m_fields; }
    void SetFields(CVPUserDetail::Fields fields) { m_fields = std::move(fields); }
    // Whether the fields as they stand may be accepted.
    static BOOL AreFieldsValid(const CVPUserDetail::Fields& fields);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateOKButton();

    CVPUserDetail::Fields m_fields;
    bool m_bInitialized = false;
};
