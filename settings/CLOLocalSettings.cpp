/*
 * Chooses the operation mode, edits the greeting of each answering mode and manages the mailbox
 * list. The mode and greetings travel between storage, fields and controls through the load, save
 * and restore methods, whereas the mailbox buttons act directly on the application's mailbox
 * store. Each list line carries its mailbox id as item data, and SelectedMailbox reads it back for
 * Properties and Delete. UpdateControls recomputes all enabling from the list, the index and the
 * radios, so it runs at the end of every action that may change one of them.
 */
#include "settings/CLOLocalSettings.h"

#include "app/CAppMailboxes.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/PanelCommandIds.h"
#include "settings/CMailboxPropertySheet.h"
#include "settings/COptionsHost.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/StoreText.h"

#include <QListWidget>

namespace {

constexpr std::size_t kMaxFileName = 259;

const char* const kTamGreetingFile = "Answering Machine Greeting.wav";
const char* const kGreetingFile = "Default System Greeting.wav";

} // namespace

CLOLocalSettings::CLOLocalSettings(const CSettingsApp& app)
    : COptionsPage(IDD_LO_LOCAL_SETTINGS, app),
      m_tam(*this, app,
            {IDC_LOC_TAM_GREETING, IDC_LOC_TAM_PLAY, IDC_LOC_TAM_BROWSE, IDC_LOC_TAM_RECORD,
             IDS_SOUND_PLAY}),
      m_greeting(*this, app,
                 {IDC_LOC_GREETING, IDC_LOC_GREETING_PLAY, IDC_LOC_GREETING_BROWSE,
                  IDC_LOC_GREETING_RECORD, IDS_SOUND_PLAY})
{
    AddSoundGroup(m_tam);
    AddSoundGroup(m_greeting);
}

void CLOLocalSettings::LoadPageData()
{
    const int mode = ConfigInt("OperationMode", 2);
    // A stored mode outside 1-3, such as 0, is read as 2, the same mode DefaultPageData sets.
    m_wOperationMode = static_cast<WORD>(mode >= 1 && mode <= 3 ? mode : 2);
    m_strTamGreeting = ConfigString("TAMGreeting");
    if (m_strTamGreeting.empty())
        m_strTamGreeting = DefaultDir() + kTamGreetingFile;
    m_strGreeting = LineString("Greeting");
    if (m_strGreeting.empty())
        m_strGreeting = DefaultDir() + kGreetingFile;
    SetPageModified(false);
}

void CLOLocalSettings::SavePageData()
{
    const CMailboxIndex* index = App().mailboxes.GetMailboxIndex();
    // Without an index the count is unknown and 0 is stored, as for several mailboxes.
    SetConfigInt("SingleMailbox", index && index->GetCount() == 1 ? 1 : 0);
    SetConfigInt("OperationMode", m_wOperationMode);
    SetConfigString("TAMGreeting", m_strTamGreeting);
    SetLineString("Greeting", m_strGreeting);
    SetPageModified(false);
}

void CLOLocalSettings::RestorePageState()
{
    SetHelpContext(7);
    FillMailboxList();
    CheckDlgButton(IDC_LOC_VOICE_MAIL, m_wOperationMode == 1);
    CheckDlgButton(IDC_LOC_ANSWERING_MACHINE, m_wOperationMode == 2);
    CheckDlgButton(IDC_LOC_OFF, m_wOperationMode == 3);
    SetDlgItemText(IDC_LOC_TAM_GREETING, m_strTamGreeting);
    SelectAllText(IDC_LOC_TAM_GREETING);
    SetDlgItemText(IDC_LOC_GREETING, m_strGreeting);
    SelectAllText(IDC_LOC_GREETING);
    EnableRevert();
    // Comes last because it reads the list's lines and current row and the checked radio, all set
    // above.
    UpdateControls();
}

void CLOLocalSettings::SavePageState()
{
    m_wOperationMode = IsDlgButtonChecked(IDC_LOC_VOICE_MAIL)          ? 1
                       : IsDlgButtonChecked(IDC_LOC_ANSWERING_MACHINE) ? 2
                                                                       : 3;
    m_strTamGreeting = GetDlgItemText(IDC_LOC_TAM_GREETING).substr(0, kMaxFileName);
    m_strGreeting = GetDlgItemText(IDC_LOC_GREETING).substr(0, kMaxFileName);
}

BOOL CLOLocalSettings::ValidatePage()
{
    // Both trial sounds stop first, so that the button states computed next see them silent.
    StopSounds();
    UpdateControls();
    // Only the greeting of the checked mode has to exist. In mode 3 neither file is checked, and
    // the path of a mode not in use is stored even if its file is gone.
    if (IsDlgButtonChecked(IDC_LOC_VOICE_MAIL) &&
        !CSoundFileGroup::FileExists(App().paths, GetDlgItemText(IDC_LOC_GREETING)))
        return Refuse(IDC_LOC_GREETING, IDS_LOC_GREETING_MISSING);
    if (IsDlgButtonChecked(IDC_LOC_ANSWERING_MACHINE) &&
        !CSoundFileGroup::FileExists(App().paths, GetDlgItemText(IDC_LOC_TAM_GREETING)))
        return Refuse(IDC_LOC_TAM_GREETING, IDS_LOC_TAM_GREETING_MISSING);
    return TRUE;
}

void CLOLocalSettings::DefaultPageData()
{
    m_wOperationMode = 2;
    m_strGreeting = DefaultDir() + kGreetingFile;
    m_strTamGreeting = DefaultDir() + kTamGreetingFile;
}

void CLOLocalSettings::UpdateControls()
{
    const CMailboxIndex* index = App().mailboxes.GetMailboxIndex();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
    const int lines = list ? list->count() : 0;
    // The focus is read once, before anything is disabled: Qt moves it away from a widget that
    // gets disabled, and the comparisons below would then miss the button that had it.
    QWidget* focus = GetWidget() ? GetWidget()->focusWidget() : nullptr;

    const bool bFree = index && index->HasFreeNumber();
    // Focus goes to Properties before New is disabled, so that the keyboard user lands on a chosen
    // button and not on whichever control Qt picks next.
    if (!bFree && focus && focus == GetDlgItem(IDC_LOC_NEW))
        GotoDlgCtrl(GetDlgItem(IDC_LOC_PROPERTIES));
    EnableDlgItem(IDC_LOC_NEW, bFree);
    EnableDlgItem(IDC_LOC_PROPERTIES, list && list->currentRow() >= 0);
    if (lines <= 1 && focus && focus == GetDlgItem(IDC_LOC_DELETE))
        GotoDlgCtrl(GetDlgItem(IDC_LOC_PROPERTIES));
    // Delete needs at least two lines, so the page never offers to remove the last mailbox listed:
    // with 2 lines it is enabled, with 1 it is not.
    EnableDlgItem(IDC_LOC_DELETE, lines > 1);

    const bool bVoiceMail = IsDlgButtonChecked(IDC_LOC_VOICE_MAIL);
    const bool bTam = IsDlgButtonChecked(IDC_LOC_ANSWERING_MACHINE);
    EnableDlgItem(IDC_LOC_GREETING_LABEL, bVoiceMail);
    EnableDlgItem(IDC_LOC_GREETING, bVoiceMail);
    EnableDlgItem(IDC_LOC_TAM_LABEL, bTam);
    EnableDlgItem(IDC_LOC_TAM_GREETING, bTam);
    UpdateSoundButtons();
}

// Each group is told whether its mode is checked, whether both groups are idle, and whether the
// other one is silent. While m_tam plays, both get idle as false, but only m_greeting gets false
// for the last value. The two must therefore be updated together whenever either starts or stops.
void CLOLocalSettings::UpdateSoundButtons()
{
    const bool bIdle = !IsAnySoundPlaying();
    m_greeting.UpdateButtons(IsDlgButtonChecked(IDC_LOC_VOICE_MAIL), bIdle, !m_tam.IsPlaying());
    m_tam.UpdateButtons(IsDlgButtonChecked(IDC_LOC_ANSWERING_MACHINE), bIdle,
                        !m_greeting.IsPlaying());
}

void CLOLocalSettings::OnFieldChanged(int)
{
    UpdateControls();
}

BOOL CLOLocalSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The list's selection is no value of the page.
    if (LOWORD(wParam) == IDC_LOC_MAILBOXES) {
        // Handled here without the base class, so that moving through the list does not count as a
        // field change; the buttons still have to follow the current row.
        UpdateControls();
        return TRUE;
    }
    return COptionsPage::OnCommand(wParam, lParam);
}

BOOL CLOLocalSettings::OnPageButton(int id)
{
    switch (id) {
    case IDC_LOC_NEW:
        OnNewMailbox();
        return TRUE;
    case IDC_LOC_PROPERTIES:
        OnMailboxProperties();
        return TRUE;
    case IDC_LOC_DELETE:
        OnDeleteMailbox();
        return TRUE;
    default:
        return FALSE;
    }
}

void CLOLocalSettings::FillMailboxList()
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
    if (!list)
        return;
    // RestorePageState can run more than once on the same list. The property marks the list as
    // connected; without it every run would add a connection, and one double click would open the
    // property sheet several times. The list is the connection's context, so the page has to live
    // as long as the list can send the signal.
    if (!list->property("kxDoubleClick").isValid()) {
        list->setProperty("kxDoubleClick", true);
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [this] { OnMailboxProperties(); });
    }
    list->clear();
    if (const CMailboxIndex* index = App().mailboxes.GetMailboxIndex())
        for (const auto& entry : index->GetEntries())
            AddMailboxLine(entry->m_dwMailboxId, index->GetMailboxName(entry->m_dwMailboxId));
    // The first line becomes current so that Properties and Delete have a mailbox to act on.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// Returns the row of the new line, or -1 without a list. The text is made in two passes: the first
// puts the mailbox number length into the resource string and yields a format, the second fills
// that format with the id and name. Without mailbox data the length is taken as 1.
int CLOLocalSettings::AddMailboxLine(DWORD dwId, const std::string& strName)
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
    if (!list)
        return -1;
    const WORD digits = App().mailboxes.GetMailboxData()
                            ? App().mailboxes.GetMailboxData()->GetMailboxNumberLength()
                            : WORD(1);
    const std::string format = FormatStoreString(App().mailboxes.GetStoreContext(),
                                                 IDS_PANEL_MAILBOX_ITEM, {FormatArg(digits)}, 256);
    const std::string text = FormatStoreText(format, {FormatArg(dwId), FormatArg(strName)}, 256);
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    // The id is kept with the item, so finding the mailbox depends neither on the row nor on the
    // displayed text.
    item->setData(Qt::UserRole, static_cast<qulonglong>(dwId));
    list->addItem(item);
    return list->row(item);
}

// No selection gives DWORD(-1), not 0, because 0 is itself a mailbox number. Callers must test for
// it before using the id.
DWORD CLOLocalSettings::SelectedMailbox() const
{
    const auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? static_cast<DWORD>(item->data(Qt::UserRole).toULongLong()) : DWORD(-1);
}

// The mailbox is created and added to the store before its sheet is shown, since the sheet works
// on an open document. Cancelling the sheet therefore means deleting a mailbox that already
// exists.
void CLOLocalSettings::OnNewMailbox()
{
    CMailboxIndex* index = App().mailboxes.GetMailboxIndex();
    if (!index || !index->HasFreeNumber())
        return;
    MAILBOX_RECORD record;
    record.idMailbox = index->GetFreeMailboxId();
    // AddMailbox runs only if CreateMailbox returned 0; any other result from either ends the
    // action without a new line.
    if (App().mailboxes.CreateMailbox(record, TRUE) != 0 ||
        App().mailboxes.AddMailbox(record) != 0) {
        UpdateControls();
        return;
    }
    const DWORD dwId = record.idMailbox;
    CMailboxDoc* doc = App().mailboxes.OpenMailbox(dwId, FALSE);
    const bool bKept = doc && CMailboxPropertySheet::ShowProperties(Owner(), *doc, App());
    if (bKept) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
        // The name is read from the document and not from record, which was filled before the
        // sheet ran. This needs the document still open, so the line is added before CloseMailbox.
        const int row = AddMailboxLine(dwId, doc->GetRecordPtr()->strUserName);
        if (list)
            list->setCurrentRow(row);
    }
    // Closed before the deletion below, so that this page no longer holds the mailbox it is about
    // to remove.
    if (doc)
        App().mailboxes.CloseMailbox(dwId);
    if (!bKept) {
        // Cancelled, or the new mailbox could not be opened: it goes again.
        record.strMailboxDir = App().mailboxes.GetMailboxPath(dwId) + '/';
        App().mailboxes.DeleteMailbox(record);
    }
    UpdateControls();
}

void CLOLocalSettings::OnMailboxProperties()
{
    const DWORD dwId = SelectedMailbox();
    if (dwId == DWORD(-1))
        return;
    CMailboxDoc* doc = App().mailboxes.OpenMailbox(dwId, TRUE);
    if (!doc)
        return;
    if (CMailboxPropertySheet::ShowProperties(Owner(), *doc, App())) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
        if (list) {
            const int at = list->currentRow();
            // takeItem hands the item over to the caller, so it is deleted here. The line is then
            // built anew with the name as edited, and since its row may differ from the old one,
            // the returned row is selected.
            delete list->takeItem(at);
            const int row = AddMailboxLine(dwId, doc->GetRecordPtr()->strUserName);
            list->setCurrentRow(row);
        }
    }
    // Reached after OK and after Cancel alike, to match the OpenMailbox above.
    App().mailboxes.CloseMailbox(dwId);
    UpdateControls();
}

void CLOLocalSettings::OnDeleteMailbox()
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LOC_MAILBOXES));
    const DWORD dwId = SelectedMailbox();
    if (!list || dwId == DWORD(-1))
        return;
    // Only a result of 0 means the mailbox is gone; after a refusal the line and the selection
    // stay as they are.
    if (App().mailboxes.ConfirmDeleteMailbox(dwId) == 0) {
        const int at = list->currentRow();
        delete list->takeItem(at);
        // Selects the line that moved up into the gap, or the new last one. Deleting row 2 of 3
        // leaves 2 lines and gives min(2, 1) = 1; deleting row 0 stays at 0. The outer max keeps
        // an emptied list from giving -1.
        list->setCurrentRow(std::max(0, std::min(at, list->count() - 1)));
    }
    UpdateControls();
}
