// COptionsPage: the base of the options sheet's pages.
//
// Each page keeps its values in members: LoadPageData reads them from the configuration the
// sheet opened with, RestorePageState shows them, ValidatePage checks the controls when the page
// is left or OK is pressed, SavePageState takes them back, and SavePageData stores them, which
// the sheet's opener does on OK only, for every page, shown or not. Defaults (10008) puts the
// factory values into the members; Revert (10009) reads the stored ones again; either refills
// the controls. Revert is enabled exactly while the page holds changes.
//
// A change notification of a control marks the page modified and then reaches OnFieldChanged,
// where a page updates what depends on it; a button that acts rather than edits (Play, Browse,
// New, ...) is handled in OnPageButton and changes nothing by itself.
#pragma once

#include "platform/win/ui/CValidatingPropertyPage.h"
#include "settings/CSettingsApp.h"

#include <string>
#include <string_view>
#include <vector>

class COptionsPropertySheet;
class COptionsHost;
class CSoundFileGroup;

class COptionsPage : public CValidatingPropertyPage
{
public:
    COptionsPage(WORD templateId, const CSettingsApp& app);

    // The factory values into the members.
    virtual void DefaultPageData() = 0;

    // Set by the opener before LoadPageData.
    COptionsPropertySheet* m_pOptions = nullptr;
    // The line of the per-line values.
    int m_nLine = 1;

    BOOL Validate() override { return ValidatePage(); }
    virtual BOOL ValidatePage() { return TRUE; }

    // The whole text of an edit selected and scrolled into view.
    void SelectAllText(int id);
    // The sheet's window (owner of the page's dialogs), else the page.
    CWidgetWnd* Owner();

protected:
    // What the page reaches of the application.
    const CSettingsApp& App() const { return m_app; }
    COptionsHost* Host() const;
    int ConfigInt(std::string_view key, int nDefault) const;
    int LineInt(std::string_view key, int nDefault) const;
    std::string ConfigString(std::string_view key, std::string_view strDefault = {}) const;
    std::string LineString(std::string_view key, std::string_view strDefault = {}) const;
    void SetConfigInt(std::string_view key, int nValue) const;
    void SetLineInt(std::string_view key, int nValue) const;
    void SetConfigString(std::string_view key, std::string_view value) const;
    void SetLineString(std::string_view key, std::string_view value) const;
    // The default data directory with a trailing separator.
    std::string DefaultDir() const;

    // RestorePageState's common steps: the sheet's help context and the Revert button.
    void SetHelpContext(UINT nContext);
    void EnableRevert();
    // The failure of a check: the message (a string by id, or a text), the focus on the control
    // with its text selected; answers FALSE for ValidatePage to return.
    BOOL Refuse(int id, UINT nStringId);
    BOOL RefuseText(int id, const std::string& text);
    // A string of the current resource module, alone or filled with numbers; empty when it
    // cannot be loaded.
    std::string LoadText(UINT nStringId) const;
    std::string FormatText(UINT nStringId, int a, int b = 0) const;

    virtual void OnFieldChanged(int /*id*/) {}
    virtual BOOL OnPageButton(int /*id*/) { return FALSE; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDefaults();

    // The page's sound-file groups: their buttons, their streams' ends and the page's end go to
    // them, and UpdateSoundButtons runs after each.
    void AddSoundGroup(CSoundFileGroup& group);
    void StopSounds();
    bool IsAnySoundPlaying() const;
    virtual void UpdateSoundButtons() {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<CSoundFileGroup*> m_soundGroups;

private:
    CSettingsApp m_app;
};
