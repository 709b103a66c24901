/*
 * Gives the options pages their shared plumbing: access to global and per-line settings, refusal
 * of bad input, and routing of commands and stream messages. OnCommand offers a click to Defaults,
 * the sound groups and the page's own buttons before treating it as an edit. WindowProc tells the
 * groups when a stream ends and stops them when the page is destroyed. The sheet pointer
 * m_pOptions is set after construction, so the code using it allows for null.
 */
#include "settings/COptionsPage.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVTypes.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/OptionsIds.h"
#include "settings/COptionsPropertySheet.h"
#include "settings/CSoundFileGroup.h"
#include "uisupport/MessageBox.h"

#include <algorithm>

COptionsPage::COptionsPage(WORD templateId, const CSettingsApp& app)
    : CValidatingPropertyPage(templateId), m_app(app)
{
}

COptionsHost* COptionsPage::Host() const
{
    return m_pOptions ? &m_pOptions->GetHost() : nullptr;
}

int COptionsPage::ConfigInt(std::string_view key, int nDefault) const
{
    return m_app.settings.GetConfigInt(key, nDefault);
}

// Reads the value kept for line m_nLine, where ConfigInt reads one shared by all lines; a page
// must use the same kind for reading and writing a key.
int COptionsPage::LineInt(std::string_view key, int nDefault) const
{
    return m_app.settings.GetConfigLineInt(m_nLine, key, nDefault);
}

std::string COptionsPage::ConfigString(std::string_view key, std::string_view strDefault) const
{
    return m_app.settings.GetConfigString(key, strDefault);
}

std::string COptionsPage::LineString(std::string_view key, std::string_view strDefault) const
{
    return m_app.settings.GetConfigLineString(m_nLine, key, strDefault);
}

void COptionsPage::SetConfigInt(std::string_view key, int nValue) const
{
    m_app.settings.SetConfigInt(key, nValue);
}

void COptionsPage::SetLineInt(std::string_view key, int nValue) const
{
    m_app.settings.SetConfigLineInt(m_nLine, key, nValue);
}

void COptionsPage::SetConfigString(std::string_view key, std::string_view value) const
{
    m_app.settings.SetConfigString(key, value);
}

void COptionsPage::SetLineString(std::string_view key, std::string_view value) const
{
    m_app.settings.SetConfigLineString(m_nLine, key, value);
}

// The separator is already there, so callers append a bare file name.
std::string COptionsPage::DefaultDir() const
{
    return m_app.settings.GetDefaultDirectory() + '/';
}

void COptionsPage::SetHelpContext(UINT nContext)
{
    if (m_pOptions)
        m_pOptions->m_nHelpContext = nContext;
}

void COptionsPage::EnableRevert()
{
    // Reads the modified mark, so it has to be called after that mark has changed.
    EnableDlgItem(ID_PAGE_REVERT, IsPageModified() ? TRUE : FALSE);
}

void COptionsPage::SelectAllText(int id)
{
    CSoundFileGroup::SelectEditText(GetDlgItem(id));
}

CWidgetWnd* COptionsPage::Owner()
{
    return m_pOptions ? static_cast<CWidgetWnd*>(m_pOptions) : this;
}

BOOL COptionsPage::Refuse(int id, UINT nStringId)
{
    // The message comes before the focus change, so the user returns to the refused field with its
    // text selected, ready to be overtyped.
    ShowWarning(nStringId);
    GotoDlgCtrl(GetDlgItem(id));
    SelectAllText(id);
    return FALSE;
}

BOOL COptionsPage::RefuseText(int id, const std::string& text)
{
    CWidgetWnd* owner = Owner();
    // The box borrows its title from the owner's window, or has an empty one while that window
    // does not exist.
    const QWidget* widget = owner->GetWidget();
    MessageBoxOwned(owner, text, widget ? widget->windowTitle().toStdString() : std::string(),
                    MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(id));
    SelectAllText(id);
    return FALSE;
}

std::string COptionsPage::LoadText(UINT nStringId) const
{
    return m_app.resources.Current().LoadString(nStringId).value_or(std::string());
}

std::string COptionsPage::FormatText(UINT nStringId, int a, int b) const
{
    auto text = m_app.resources.Current().FormatString(nStringId, {a, b});
    return text ? text.value() : std::string();
}

void COptionsPage::OnDefaults()
{
    DefaultPageData();
    // Set by hand because filling the controls does not count as an edit, and ahead of the refill
    // so that Revert can be enabled by it. The factory values stay in the members until
    // SavePageData.
    SetPageModified(true);
    Refill();
}

BOOL COptionsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word carries the control's id and the high word the notification code; BN_CLICKED is
    // 0, so a plain click has nothing in the high word.
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        if (id == IDC_PAGE_DEFAULTS) {
            OnDefaults();
            return TRUE;
        }
        // The first group that knows the button ends the search. Returning here skips the base
        // class and the change handling below, so playing a sound does not mark the page modified.
        for (CSoundFileGroup* group : m_soundGroups)
            if (group->OnButton(id)) {
                UpdateSoundButtons();
                return TRUE;
            }
        if (OnPageButton(id))
            return TRUE;
    }
    // The base class goes first because EnableRevert reads the modified mark. Revert's own click
    // is left out below, being no edit.
    const BOOL handled = CValidatingPropertyPage::OnCommand(wParam, lParam);
    if (id != ID_PAGE_REVERT &&
        (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE)) {
        // Filling the controls runs the same handlers, with tracking off.
        EnableRevert();
        OnFieldChanged(id);
    }
    return handled;
}

void COptionsPage::AddSoundGroup(CSoundFileGroup& group)
{
    // The owner is looked up when the group asks for it, since m_pOptions may still be null when
    // the group is added. The list keeps the group's address without owning it, so the group must
    // live as long as the page handles messages.
    group.m_owner = [this] { return Owner(); };
    m_soundGroups.push_back(&group);
}

void COptionsPage::StopSounds()
{
    for (CSoundFileGroup* group : m_soundGroups)
        group->Stop();
}

bool COptionsPage::IsAnySoundPlaying() const
{
    return std::any_of(m_soundGroups.begin(), m_soundGroups.end(),
                       [](const CSoundFileGroup* group) { return group->IsPlaying(); });
}

LRESULT COptionsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSGID_QRV_STREAM_STOPPED:
        // The groups are all asked, each deciding from lParam whether the stream was its own. The
        // message ends here, unlike WM_DESTROY, which goes on to the base class after the sounds
        // stop.
        for (CSoundFileGroup* group : m_soundGroups)
            if (group->OnStreamStopped(lParam))
                UpdateSoundButtons();
        return 0;
    case WM_DESTROY:
        StopSounds();
        break;
    default:
        break;
    }
    return CValidatingPropertyPage::WindowProc(message, wParam, lParam);
}
