/*
 * Edits the on-hold sound of a line: whether it plays, which file, and how it repeats. Values go
 * from storage to the fields to the controls and back, with ValidatePage checking the controls.
 * The play box governs the rest: OnPlayAudio enables or disables the dependent controls and keeps
 * the repeat mode in m_wHoldRepeat while they are off. The sound group plays the file for a trial,
 * and its buttons are refreshed after each step that may start, stop or forbid playing.
 */
#include "settings/CLOHold.h"

#include "resources/module/OptionsIds.h"

#include <limits>

namespace {

constexpr std::size_t kMaxFileName = 259;

} // namespace

CLOHold::CLOHold(const CSettingsApp& app)
    : COptionsPage(IDD_LO_HOLD, app),
      m_sound(*this, app, {IDC_HOLD_FILE, IDC_HOLD_PLAY_FILE, IDC_HOLD_BROWSE, IDC_HOLD_RECORD, 0})
{
    AddSoundGroup(m_sound);
}

void CLOHold::LoadPageData()
{
    m_bHoldPlayAudio = LineInt("HoldPlayAudio", 1) != 0 ? TRUE : FALSE;
    m_wHoldRepeat = static_cast<WORD>(LineInt("HoldRepeat", 1));
    m_wHoldRepeatInterval = static_cast<WORD>(LineInt("HoldRepeatInterval", 60));
    m_strHoldFilename = LineString("HoldFilename");
    if (m_strHoldFilename.empty())
        m_strHoldFilename = DefaultDir() + "On-Hold Music.wav";
    SetPageModified(false);
}

void CLOHold::SavePageData()
{
    SetLineInt("HoldPlayAudio", m_bHoldPlayAudio ? 1 : 0);
    SetLineInt("HoldRepeat", m_wHoldRepeat);
    SetLineInt("HoldRepeatInterval", m_wHoldRepeatInterval);
    SetLineString("HoldFilename", m_strHoldFilename);
    SetPageModified(false);
}

void CLOHold::RestorePageState()
{
    SetHelpContext(10);
    CheckDlgButton(IDC_HOLD_PLAY, m_bHoldPlayAudio ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_HOLD_REPEAT, m_wHoldRepeat == 1);
    CheckDlgButton(IDC_HOLD_REPEAT_AFTER, m_wHoldRepeat == 2);
    CheckDlgButton(IDC_HOLD_ONCE, m_wHoldRepeat == 3);
    SetDlgItemInt(IDC_HOLD_INTERVAL, m_wHoldRepeatInterval, TRUE);
    SetDlgItemText(IDC_HOLD_FILE, m_strHoldFilename);
    // Must follow the radios: with the play box off, OnPlayAudio reads them back into
    // m_wHoldRepeat, and radios left from before a restore would overwrite the loaded mode.
    OnPlayAudio();
    EnableRevert();
    SelectAllText(IDC_HOLD_FILE);
    UpdateSoundButtons();
}

// With no radio checked the mode stays as it was. A stored 7 is not corrected on load and checks
// no radio, so it is handed back as 7.
WORD CLOHold::CheckedRepeat() const
{
    if (IsDlgButtonChecked(IDC_HOLD_REPEAT))
        return 1;
    if (IsDlgButtonChecked(IDC_HOLD_REPEAT_AFTER))
        return 2;
    if (IsDlgButtonChecked(IDC_HOLD_ONCE))
        return 3;
    return m_wHoldRepeat;
}

void CLOHold::SavePageState()
{
    m_bHoldPlayAudio = IsDlgButtonChecked(IDC_HOLD_PLAY) ? TRUE : FALSE;
    m_wHoldRepeat = CheckedRepeat();
    // Validation refused what does not fit; a text that is no number while the interval does
    // not count keeps the value it had.
    BOOL bNumber = FALSE;
    const int interval = static_cast<int>(GetDlgItemInt(IDC_HOLD_INTERVAL, &bNumber, TRUE));
    // The value is compared as a signed int before the cast, so -1 and 70000 are both left out
    // instead of wrapping to 65535 and 4464.
    if (bNumber && interval >= 0 && interval <= std::numeric_limits<WORD>::max())
        m_wHoldRepeatInterval = static_cast<WORD>(interval);
    m_strHoldFilename = GetDlgItemText(IDC_HOLD_FILE).substr(0, kMaxFileName);
}

BOOL CLOHold::ValidatePage()
{
    // The trial sound ends before the checks, and the buttons are refreshed after it because they
    // depend on whether it still plays.
    m_sound.Stop();
    UpdateSoundButtons();
    const bool bOn = IsDlgButtonChecked(IDC_HOLD_PLAY);
    const bool bInterval = bOn && IsDlgButtonChecked(IDC_HOLD_REPEAT_AFTER);
    const std::string strText = GetDlgItemText(IDC_HOLD_INTERVAL);
    // True for a number that fits an int but not a WORD: 70000 or -1 is refused in every repeat
    // mode. Text that is no number fails both range checks, so it is refused only when the
    // interval is in use.
    const bool bWraps = !strText.empty() && !IsIntInRange(IDC_HOLD_INTERVAL, 0, 65535) &&
                        IsIntInRange(IDC_HOLD_INTERVAL, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max());
    if ((bInterval && !IsIntInRange(IDC_HOLD_INTERVAL, 1, 3600)) || bWraps)
        return RefuseText(IDC_HOLD_INTERVAL, FormatText(IDS_HOLD_INTERVAL_RANGE, 1));
    // With playing off a missing file does not matter and must not block the page.
    if (!bOn)
        return TRUE;
    if (!CSoundFileGroup::FileExists(App().paths, GetDlgItemText(IDC_HOLD_FILE)))
        return Refuse(IDC_HOLD_FILE, IDS_HOLD_FILE_MISSING);
    return TRUE;
}

void CLOHold::DefaultPageData()
{
    m_bHoldPlayAudio = TRUE;
    m_wHoldRepeat = 1;
    m_wHoldRepeatInterval = 60;
    m_strHoldFilename = DefaultDir() + "On-Hold Music.wav";
}

void CLOHold::OnPlayAudio()
{
    const BOOL bOn = IsDlgButtonChecked(IDC_HOLD_PLAY) ? TRUE : FALSE;
    for (int id : {IDC_HOLD_REPEAT, IDC_HOLD_REPEAT_AFTER, IDC_HOLD_ONCE, IDC_HOLD_REPEAT_GROUP,
                   IDC_HOLD_FILE})
        EnableDlgItem(id, bOn);
    // Switching on brings back the mode that switching off kept: with radio 2 checked, off stores
    // 2 in m_wHoldRepeat and on checks radio 2 again.
    if (bOn) {
        CheckDlgButton(IDC_HOLD_REPEAT, m_wHoldRepeat == 1);
        CheckDlgButton(IDC_HOLD_REPEAT_AFTER, m_wHoldRepeat == 2);
        CheckDlgButton(IDC_HOLD_ONCE, m_wHoldRepeat == 3);
    } else {
        m_wHoldRepeat = CheckedRepeat();
        m_sound.Stop();
    }
    // Read only after the radios are restored above, since the interval fields follow the radio as
    // it now stands.
    const BOOL bInterval = bOn && IsDlgButtonChecked(IDC_HOLD_REPEAT_AFTER) ? TRUE : FALSE;
    EnableDlgItem(IDC_HOLD_INTERVAL_LABEL, bInterval);
    EnableDlgItem(IDC_HOLD_INTERVAL, bInterval);
    UpdateSoundButtons();
}

void CLOHold::UpdateSoundButtons()
{
    m_sound.UpdateButtons(IsDlgButtonChecked(IDC_HOLD_PLAY), !m_sound.IsPlaying());
}

void CLOHold::OnFieldChanged(int id)
{
    if (id == IDC_HOLD_PLAY) {
        OnPlayAudio();
        return;
    }
    // A change of radio does not go through OnPlayAudio: m_wHoldRepeat still holds the earlier
    // mode here, and OnPlayAudio would check that radio again and undo the click.
    if (id == IDC_HOLD_REPEAT || id == IDC_HOLD_REPEAT_AFTER || id == IDC_HOLD_ONCE) {
        const BOOL bInterval =
            IsDlgButtonChecked(IDC_HOLD_PLAY) && IsDlgButtonChecked(IDC_HOLD_REPEAT_AFTER) ? TRUE
                                                                                           : FALSE;
        EnableDlgItem(IDC_HOLD_INTERVAL_LABEL, bInterval);
        EnableDlgItem(IDC_HOLD_INTERVAL, bInterval);
    }
    UpdateSoundButtons();
}
