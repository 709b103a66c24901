// CValidatingPropertyPage: the base of the settings pages. It splits a page's life into four
// operations (load the settings, save them, show them in the controls, take them from the
// controls), checks the page before it is left (Validate), offers field validators and a warning
// box, keeps a modified flag and reverts the page on command 10009.
//
// Order of calls: the owner calls LoadPageData on each page before adding it, shows the sheet
// and, when it closes with OK, calls SavePageData on each page. Inside the sheet a page is filled
// when shown (RestorePageState), validated and taken when left (Validate, SavePageState), and
// taken again on OK. Filling the controls does not mark the page modified; the user's changes
// (the controls' change notifications) do.
#pragma once

#include "platform/win/ui/CPropertyPage.h"

// The command that reloads a page from the configuration.
inline constexpr WORD ID_PAGE_REVERT = 10009;

class CValidatingPropertyPage : public CPropertyPage
{
public:
    explicit CValidatingPropertyPage(WORD templateId);

    bool IsPageModified() const { return m_bModified; }
    bool IsLive() const { return m_bLive; }

    // A warning box with the string, the sheet's title as caption and an OK button.
    virtual void ShowWarning(UINT stringId);
    // Whether a program is registered for the type of the file the control names.
    virtual BOOL IsProgramAssociated(int id);
    // Whether a file or directory of the control's name exists (wildcards allowed).
    virtual BOOL IsFileFound(int id);
    // The control's text reads as a signed integer within [minimum, maximum].
    virtual BOOL IsIntInRange(int id, int minimum, int maximum);
    virtual BOOL IsTextLengthInRange(int id, int minimum, int maximum);
    virtual BOOL IsTextLength(int id, int length);
    virtual void LoadPageData() = 0;
    virtual void SavePageData() = 0;
    virtual void RestorePageState() = 0;
    virtual void SavePageState() = 0;
    virtual BOOL Validate() { return TRUE; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnModified();
    void OnRevert();
    // Defaults and the pages' own revert paths: the flag as given, and the controls refilled
    // from the members without counting as changes.
    void SetPageModified(bool bModified) { m_bModified = bModified; }
    void Refill();

private:
    bool m_bModified = false;
    bool m_bLive = false;
};
