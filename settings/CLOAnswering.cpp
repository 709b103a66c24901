/*
 * Edits how many rings pass before answering and what the panel does on a ring. Values move in two
 * stages: LoadPageData and SavePageData go between the line's settings and the members,
 * RestorePageState and SavePageState between the members and the controls. ValidatePage reads the
 * controls and compares them with the members, so it has to run before SavePageState overwrites
 * the old counts. The ring limits come from the current country and bound both loading and
 * validation.
 */
#include "settings/CLOAnswering.h"

#include "app/CAppLine.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/OptionsIds.h"
#include "settings/COptionsHost.h"
#include "uisupport/MessageBox.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxFileName = 259;

} // namespace

CLOAnswering::CLOAnswering(WORD nTemplate, const CSettingsApp& app)
    : COptionsPage(nTemplate, app),
      m_sound(*this, app,
              {IDC_ANS_RING_FILE, IDC_ANS_RING_PLAY, IDC_ANS_RING_BROWSE, IDC_ANS_RING_RECORD,
               IDS_SOUND_PLAY})
{
    AddSoundGroup(m_sound);
}

// An unknown country or an absent value leaves the limit in question as it was.
void CLOAnswering::ReadCountryLimits()
{
    std::string strCountry;
    if (!App().line.GetCurrentCountryCode(strCountry))
        return;
    const std::string key = "\\Homologation\\" + strCountry;
    if (auto value = App().settings.GetRegistryLocalDWord(key, "maxNR"))
        m_nMaxRings = *value;
    if (auto value = App().settings.GetRegistryLocalDWord(key, "minNR"))
        m_nMinRings = *value;
    // The minimum wins over a conflicting maximum: 5 and 3 become 5 to 5. std::clamp in
    // ClampCounts requires a lower bound no greater than the upper one.
    if (m_nMinRings > m_nMaxRings)
        m_nMaxRings = m_nMinRings;
}

// The answer count goes first because it is the ceiling for the toll saver. With limits 3 to 6, an
// answer count of 4 and a toll saver of 5 give 4 and 4; a toll saver of 2 would be raised to 3.
void CLOAnswering::ClampCounts()
{
    m_nAnswerRings = std::clamp(m_nAnswerRings, m_nMinRings, m_nMaxRings);
    m_nTollSaverRings =
        std::clamp(m_nTollSaverRings, m_nMinRings, std::max(m_nMinRings, m_nAnswerRings));
}

void CLOAnswering::LoadPageData()
{
    ReadCountryLimits();
    // Negative settings become 0 before the cast; -1 as a DWORD would be huge and clamp to the
    // maximum instead of the minimum.
    m_nAnswerRings = static_cast<DWORD>(std::max(0, LineInt("AnswerRings", 4)));
    m_nTollSaverRings = static_cast<DWORD>(std::max(0, LineInt("TollSaverRings", 2)));
    ClampCounts();
    m_bFloatOnRing = LineInt("FCPOnRing", 1) != 0 ? TRUE : FALSE;
    // Unexpected values fall back to the default choice, here 1 and for PAFWhen below 2.
    m_wFloatWhen = LineInt("FCPWhen", 1) == 2 ? 2 : 1;
    m_bPlayOnRing = LineInt("PAFOnRing", 1) != 0 ? TRUE : FALSE;
    m_strRingFilename = LineString("RingFilename");
    if (m_strRingFilename.empty())
        m_strRingFilename = DefaultDir() + "ModRing.wav";
    m_wPlayWhen = LineInt("PAFWhen", 2) == 1 ? 1 : 2;
    SetPageModified(false);
}

// Writes the members as they stand, so edits in the controls count only after SavePageState. The
// host hears of the ring count once the settings are written.
void CLOAnswering::SavePageData()
{
    SetLineInt("AnswerRings", static_cast<int>(m_nAnswerRings));
    SetLineInt("TollSaverRings", static_cast<int>(m_nTollSaverRings));
    SetLineInt("FCPOnRing", m_bFloatOnRing ? 1 : 0);
    SetLineInt("FCPWhen", m_wFloatWhen);
    SetLineInt("PAFOnRing", m_bPlayOnRing ? 1 : 0);
    SetLineString("RingFilename", m_strRingFilename);
    SetLineInt("PAFWhen", m_wPlayWhen);
    SetPageModified(false);
    if (Host())
        Host()->SetAnswerRings(m_nAnswerRings);
}

void CLOAnswering::RestorePageState()
{
    SetHelpContext(8);
    SetDlgItemInt(IDC_ANS_RINGS, m_nAnswerRings, FALSE);
    SetDlgItemInt(IDC_ANS_TOLL_SAVER, m_nTollSaverRings, FALSE);
    CheckDlgButton(IDC_ANS_FLOAT, m_bFloatOnRing ? BST_CHECKED : BST_UNCHECKED);
    // Set before OnFloatOnRing runs: with the main box off, that handler reads m_wFloatWhen back
    // from this button, and a stale state would replace the loaded value.
    CheckDlgButton(IDC_ANS_FLOAT_FIRST, m_wFloatWhen == 1);
    OnFloatOnRing();
    CheckDlgButton(IDC_ANS_PLAY, m_bPlayOnRing ? BST_CHECKED : BST_UNCHECKED);
    m_sound.SetFile(m_strRingFilename);
    // The play choice follows the same order, as OnPlayOnRing reads this button when its box is
    // off.
    CheckDlgButton(IDC_ANS_PLAY_FIRST, m_wPlayWhen == 1);
    CheckDlgButton(IDC_ANS_PLAY_EVERY, m_wPlayWhen == 2);
    OnPlayOnRing();
    EnableRevert();
    SelectAllText(IDC_ANS_RING_FILE);
    UpdateSoundButtons();
}

void CLOAnswering::SavePageState()
{
    // The counts are taken without clamping; the range test is in ValidatePage.
    m_nAnswerRings = static_cast<DWORD>(GetDlgItemInt(IDC_ANS_RINGS, nullptr, TRUE));
    m_nTollSaverRings = static_cast<DWORD>(GetDlgItemInt(IDC_ANS_TOLL_SAVER, nullptr, TRUE));
    m_bFloatOnRing = IsDlgButtonChecked(IDC_ANS_FLOAT) ? TRUE : FALSE;
    const QWidget* answered = GetDlgItem(IDC_ANS_FLOAT_ANSWERED);
    // When the second choice is missing or hidden, the first is the one stored. If neither button
    // is checked, the member keeps its value.
    if (!answered || answered->isHidden() || IsDlgButtonChecked(IDC_ANS_FLOAT_FIRST))
        m_wFloatWhen = 1;
    else if (IsDlgButtonChecked(IDC_ANS_FLOAT_ANSWERED))
        m_wFloatWhen = 2;
    m_bPlayOnRing = IsDlgButtonChecked(IDC_ANS_PLAY) ? TRUE : FALSE;
    m_strRingFilename = m_sound.GetFile().substr(0, kMaxFileName);
    if (IsDlgButtonChecked(IDC_ANS_PLAY_FIRST))
        m_wPlayWhen = 1;
    else if (IsDlgButtonChecked(IDC_ANS_PLAY_EVERY))
        m_wPlayWhen = 2;
}

BOOL CLOAnswering::ValidatePage()
{
    // Playback ends before any check, and the buttons are refreshed to match, even when the page
    // is then refused.
    m_sound.Stop();
    UpdateSoundButtons();
    const int nMin = static_cast<int>(m_nMinRings);
    const int nMax = static_cast<int>(m_nMaxRings);
    // The message naming the limits is used when the current resources have it, otherwise the
    // general one.
    if (!IsIntInRange(IDC_ANS_RINGS, nMin, nMax))
        return App().resources.Current().HasString(IDS_ANS_RINGS_RANGE)
                   ? RefuseText(IDC_ANS_RINGS, FormatText(IDS_ANS_RINGS_RANGE, nMin, nMax))
                   : Refuse(IDC_ANS_RINGS, IDS_ANS_RINGS_INVALID);
    const int nRings = static_cast<int>(GetDlgItemInt(IDC_ANS_RINGS, nullptr, TRUE));
    // The ceiling is the ring count just entered, not the stored one: with a minimum of 1 and 4
    // rings, a toll saver of 5 is refused.
    if (!IsIntInRange(IDC_ANS_TOLL_SAVER, nMin, nRings))
        return App().resources.Current().HasString(IDS_ANS_TOLL_RANGE)
                   ? RefuseText(IDC_ANS_TOLL_SAVER, FormatText(IDS_ANS_TOLL_RANGE, nMin))
                   : Refuse(IDC_ANS_TOLL_SAVER, IDS_ANS_TOLL_INVALID);
    // A missing sound file matters only while playing is switched on.
    if (IsDlgButtonChecked(IDC_ANS_PLAY) &&
        !CSoundFileGroup::FileExists(App().paths, GetDlgItemText(IDC_ANS_RING_FILE)))
        return Refuse(IDC_ANS_RING_FILE, IDS_ANS_RING_FILE_MISSING);
    // The question below needs both stored counts to be at least 2 and a new one under 2. Stored 4
    // and 2 with a new toll saver of 1 asks; with 1 already stored it does not.
    const int nToll = static_cast<int>(GetDlgItemInt(IDC_ANS_TOLL_SAVER, nullptr, TRUE));
    // Asked once: after the check passes, the members hold the low counts.
    if (App().resources.Current().HasString(IDS_ANS_FEW_RINGS) && m_nAnswerRings >= 2 &&
        m_nTollSaverRings >= 2 && (nRings < 2 || nToll < 2)) {
        const std::string text = LoadText(IDS_ANS_FEW_RINGS);
        if (MessageBoxText(Owner(), text, 0, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            // The ring count gets the focus if it is low itself, since it also caps the toll
            // saver.
            const int id = nRings < 2 ? IDC_ANS_RINGS : IDC_ANS_TOLL_SAVER;
            GotoDlgCtrl(GetDlgItem(id));
            SelectAllText(id);
            return FALSE;
        }
    }
    return TRUE;
}

// Changes the members alone; the controls follow with RestorePageState and the settings with
// SavePageData. The limits are read before clamping, so a country minimum of 3 turns the default
// toll saver of 2 into 3.
void CLOAnswering::DefaultPageData()
{
    m_nAnswerRings = 4;
    m_nTollSaverRings = 2;
    ReadCountryLimits();
    ClampCounts();
    m_bFloatOnRing = TRUE;
    m_wFloatWhen = 1;
    m_bPlayOnRing = TRUE;
    m_strRingFilename = DefaultDir() + "ModRing.wav";
    m_wPlayWhen = 2;
}

// Switching off keeps the current choice in m_wFloatWhen, and switching on puts it back into the
// two buttons.
void CLOAnswering::OnFloatOnRing()
{
    const bool bOn = IsDlgButtonChecked(IDC_ANS_FLOAT);
    EnableDlgItem(IDC_ANS_FLOAT_FIRST, bOn);
    EnableDlgItem(IDC_ANS_FLOAT_ANSWERED, bOn);
    if (bOn) {
        CheckDlgButton(IDC_ANS_FLOAT_FIRST, m_wFloatWhen == 1);
        CheckDlgButton(IDC_ANS_FLOAT_ANSWERED, m_wFloatWhen == 2);
    } else {
        m_wFloatWhen = IsDlgButtonChecked(IDC_ANS_FLOAT_FIRST) ? 1 : 2;
    }
}

// Works like OnFloatOnRing for the play choice, and also stops a sound still playing when the box
// goes off.
void CLOAnswering::OnPlayOnRing()
{
    const bool bOn = IsDlgButtonChecked(IDC_ANS_PLAY);
    for (int id : {IDC_ANS_RING_FILE, IDC_ANS_RING_BROWSE, IDC_ANS_PLAY_FIRST, IDC_ANS_PLAY_EVERY})
        EnableDlgItem(id, bOn);
    if (bOn) {
        CheckDlgButton(IDC_ANS_PLAY_FIRST, m_wPlayWhen == 1);
        CheckDlgButton(IDC_ANS_PLAY_EVERY, m_wPlayWhen == 2);
    } else {
        m_wPlayWhen = IsDlgButtonChecked(IDC_ANS_PLAY_FIRST) ? 1 : 2;
        m_sound.Stop();
    }
    // Comes after the stop, because the button state depends on whether the sound is playing.
    UpdateSoundButtons();
}

void CLOAnswering::UpdateSoundButtons()
{
    m_sound.UpdateButtons(IsDlgButtonChecked(IDC_ANS_PLAY), !m_sound.IsPlaying());
}

void CLOAnswering::OnFieldChanged(int id)
{
    if (id == IDC_ANS_FLOAT)
        OnFloatOnRing();
    else if (id == IDC_ANS_PLAY)
        OnPlayOnRing();
    // Runs for other fields too, so an edit of the file name also refreshes the sound buttons.
    UpdateSoundButtons();
}
