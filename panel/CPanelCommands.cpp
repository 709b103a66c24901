/*
 * Takes what the user does on the phone panel, and what the call handler wants shown, to the
 * helper object that does the work. Clicks, commands and window messages arrive through sinks set
 * on the panel and are looked up in the command table; clicks and commands then go through Run,
 * often by way of a switch for their group. Calls from the call handler skip the table and go
 * straight to a helper. The call control and the OEM server are pointers that may be null, and
 * without a call control the phone counts as idle. The hooks set up at the start capture this
 * object, so the destructor takes them out again.
 */
#include "panel/CPanelCommands.h"

#include "app/CAppLine.h"
#include "app/CAppShell.h"
#include "calls/CCallState.h"
#include "panel/CControlPanel.h"
#include "panel/CControlToggleButton.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCallKeys.h"
#include "panel/CPanelDialer.h"
#include "panel/CPanelDisplay.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelMailboxKeys.h"
#include "panel/CPanelOemServer.h"
#include "panel/CPanelOptionsHost.h"
#include "panel/CPanelSpeedDial.h"
#include "panel/CVideoPhoneSupport.h"
#include "panel/CVolumePopupDlg.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/calllog/CCallLog.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/DialogConstants.h"
#include "platform/win/ui/WindowCommands.h"
#include "platform/win/ui/WindowInput.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "uisupport/FileUtils.h"
#include "uisupport/MessageBox.h"
#include "windows/AddressDialer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>

namespace {

// Handled in OnMessage before the table is asked, as the table has no row for it.
constexpr UINT WM_STREAM_STOPPED = WM_USER + 100;
// The dialog server passes these on from this process's windows: they are not registered, so no
// other program's message carries them. lParam is the address of the request record.
constexpr UINT WM_RETRIEVE_MAILBOXES = WM_USER + 203;
constexpr UINT WM_RETRIEVE_DOCUMENTS = WM_USER + 204;
// Stop looks for this control to learn whether the current skin has a record key.
constexpr UINT kRecordKey = 5064;
constexpr UINT kVolumeKey = 5133;
// First id of the alphabet tabs; the tab's index is added to it.
constexpr UINT kFirstTab = 5096;
// Present where the OEM keyboard module is installed.
constexpr const char* kKeyboardModuleKey =
    "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\QX_Keyboard_Module";

// The mailbox and message keys and the phone layout key, whose clicks the keyboard module hears
// of.
bool IsKeyboardModuleKey(PanelCommand command)
{
    using enum PanelCommand;
    // Tested by command and not by id, so the second set of keys is covered too: 6413 leads to
    // PreviousMailbox just as 5035 does.
    switch (command) {
    case PreviousMailbox:
    case NextMailbox:
    case MailboxWindowMenu:
    case OpenMailboxWindow:
    case NewMessage:
    case PreviousMessage:
    case NextMessage:
    case Stop:
    case Play:
    case RecordGreeting:
    case ListUp:
    case ListDown:
    case MessageShortcut:
    case PhoneLayout:
        return true;
    default:
        return false;
    }
}

} // namespace

// The helpers receive a reference to this object while it is still being built. Their constructors
// may keep it, but must not reach through it for a helper that has not been made yet.
CPanelCommands::CPanelCommands(CControlPanel& panel, const CPanelApp& app)
    : m_panel(panel), m_app(app), m_pCallKeys(std::make_unique<CPanelCallKeys>(*this)),
      m_pDialer(std::make_unique<CPanelDialer>(*this)),
      m_pDisplay(std::make_unique<CPanelDisplay>(*this)),
      m_pLevels(std::make_unique<CPanelLevels>(*this)),
      m_pMailboxKeys(std::make_unique<CPanelMailboxKeys>(*this)),
      m_pSpeedDial(std::make_unique<CPanelSpeedDial>(*this)),
      m_pOptionsHost(std::make_unique<CPanelOptionsHost>(*this))
{
    // The result of OnNotify is dropped, so a click without a row simply ends here, whereas a
    // command without a row goes on to the application shell.
    m_panel.SetCommandSinks(
        [this](UINT nID, UINT nCode) { OnNotify(nID, static_cast<int>(nCode)); },
        // A command the panel has no row for is the application's (the setup command).
        [this](UINT nID) {
            if (!OnCommand(nID))
                App().shell.OnCommand(nID);
        });
    // An empty result means the message was not answered here; 0 would not do for that, since 0 is
    // itself an answer.
    m_panel.SetMessageSink([this](UINT message, WPARAM wParam, LPARAM lParam) {
        return OnMessage(message, wParam, lParam);
    });
    // The panel's window is made before its commands: what its creation shows through them,
    // the saved levels, the message counts and the status line, shows now.
    m_pLevels->ApplyRestoredLevels();
    m_pMailboxKeys->UpdateMessageCount();
    m_pDisplay->UpdateStatus();
    m_panel.SetCallDisplay(this);
    // The cast gives null when the process has no GUI application object, and then activation is
    // not watched.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Owned here, so that the watch ends with the commands.
        m_pActivationWatch = std::make_unique<QObject>();
        // The watch object is the connection's context: Qt drops the connection when it is
        // destroyed, so the lambda cannot run with a dead pointer to this object.
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, m_pActivationWatch.get(),
                         [this](Qt::ApplicationState state) {
                             // The signal also reports the program becoming inactive or hidden;
                             // those changes are ignored.
                             if (state == Qt::ApplicationActive)
                                 OnApplicationActivated();
                         });
    }
    // A person picked to call in the message windows' phone book is dialled here.
    SetAddressDialer(
        [this](const CMsgAddress& address) { m_pDialer->ContactAddress(address, FALSE, FALSE); });
}

void CPanelCommands::SetCallControl(CPanelCallControl* calls)
{
    // The panel gets the same pointer, so the two have to be changed together through this method.
    // Null is allowed and stands for no call control.
    m_pCalls = calls;
    m_panel.SetCallControl(calls);
}

CPanelCommands::~CPanelCommands()
{
    // The OEM server may be gone already: what stops now is not reported to it.
    m_pOem = nullptr;
    // The stored function captures this object, so it is emptied before the object goes.
    SetAddressDialer({});
    // The sinks are cleared before ringing and playback are stopped, so a click or message that
    // arrives meanwhile no longer reaches helpers about to be destroyed.
    m_panel.SetCommandSinks({}, {});
    m_panel.SetMessageSink({});
    m_panel.SetCallDisplay(nullptr);
    m_panel.SetCallControl(nullptr);
    // The helpers can still be used here, as members are destroyed only after this body has run.
    m_pDisplay->StopRing();
    m_pLevels->StopMessagePlayback();
}

CAddressBook* CPanelCommands::AddressBook() const
{
    // Callers have to test the result: null means that the address book is not open. The book
    // belongs to the process and must not be deleted.
    CAddressBook& book = CAddressBook::Process();
    return book.IsOpen() ? &book : nullptr;
}

// --- Routing ----------------------------------------------------------------------------------

BOOL CPanelCommands::OnNotify(UINT nID, int nCode)
{
    // The lookup comes first, so an action without a row neither touches the OEM device nor
    // reaches the keyboard module.
    const PanelCommandRow* row = CPanelCommandTable::Find(PanelEntry::Notify, nCode, nID);
    if (!row)
        return FALSE;
    // The user took over from the OEM device.
    if (nCode == kNotifyClick && m_pOem && CPanelCommandTable::ClearsDeviceRequest(nID))
        m_pOem->SetDeviceRequest(FALSE);
    // The click test matters besides the command test: the rocker 5047 also leads to ListUp and
    // ListDown, but with codes 1 and 2, and is not passed on.
    if (nCode == kNotifyClick && IsKeyboardModuleKey(row->command))
        NotifyKeyboardModule();
    // The id goes along because one row can cover many: for DialKey it is the id that tells which
    // digit was pressed.
    Run(row->command, nID);
    return TRUE;
}

BOOL CPanelCommands::OnCommand(UINT nID)
{
    // Unlike a click, a command leaves the OEM device's request flag alone and is not announced to
    // the keyboard module, even where both halves lead to the same action.
    const PanelCommandRow* row = CPanelCommandTable::Find(PanelEntry::Command, 0, nID);
    if (!row)
        return FALSE;
    Run(row->command, nID);
    return TRUE;
}

std::optional<LRESULT> CPanelCommands::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message playback is asked first; the display hears of the handle only when the playback
    // does not know it. The message is answered with 0 in either case.
    if (message == WM_STREAM_STOPPED) {
        // Matched by the stream's handle: a notice of a wave already gone changes nothing.
        if (!m_pLevels->OnStreamStopped(lParam))
            m_pDisplay->OnStreamStopped(lParam);
        return 0;
    }
    // The OEM server only listens in: the empty result is returned whether or not the message was
    // passed on to it.
    if (message == WM_SIZE || message == WM_ACTIVATE) {
        if (m_pOem && m_pOem->IsPhoneProxyInstalled())
            m_pOem->PhoneWindowMessage(message, wParam, lParam);
        return std::nullopt;
    }
    if (message == WM_RETRIEVE_MAILBOXES || message == WM_RETRIEVE_DOCUMENTS) {
        // A request without a record is still answered, and does not fall through to the table.
        if (lParam == 0)
            return 0;
        const auto* record = reinterpret_cast<const BYTE*>(lParam);
        if (message == WM_RETRIEVE_MAILBOXES)
            m_pLevels->OnRetrieveMailboxes({record, CPanelLevels::MailboxListRequest::kSize});
        else
            m_pLevels->OnRetrieveDocuments({record, CPanelLevels::DocumentListRequest::kSize});
        return 0;
    }
    // For messages the table's id is the message number, so WM_USER + 205 is found as TrayNotify.
    const PanelCommandRow* row = CPanelCommandTable::Find(PanelEntry::Message, 0, message);
    if (!row)
        return std::nullopt;
    // The table has two message rows, and whatever is not TrayNotify is taken as the list's
    // selection change. A third message row needs its own test here.
    if (row->command == PanelCommand::TrayNotify)
        return m_pSpeedDial->OnTrayNotify(static_cast<UINT>(lParam));
    return m_pSpeedDial->OnListSelChange(HwndFromParam(wParam));
}

void CPanelCommands::Run(PanelCommand command, UINT nID)
{
    using enum PanelCommand;
    // There is no default label, so a compiler that checks enum switches can point out a command
    // left out here. The group switches do have one: a command sent to a group that lacks a case
    // for it is dropped without notice.
    switch (command) {
    case HandsFree:
    case Pickup:
    case Mute:
    case Flash:
    case FlashKey:
    case Hold:
    case ScreenCalls:
    case Record:
    case DoNotDisturb:
    case ReceiveFax:
    case FaxOrNewMessage:
    case StopFax:
        return RunCallKey(command);
    case OverlayVideo:
        return m_panel.GetVideo().OnOverlayVideo();
    case Internet:
        return m_panel.GetVideo().OnInternet();
    case DialKey:
    case Redial:
    case DialDialog:
    case DialEntry:
    case RemoveLastDigit:
        return RunDialKey(command, nID);
    case SpeakerDown:
    case SpeakerUp:
    case SpeakerSlider:
    case MicrophoneDown:
    case MicrophoneUp:
    case MicrophoneSlider:
    case VolumePopup:
        return RunLevelKey(command);
    case PhoneLayout:
    case VoiceMailLayout:
    case PhoneBookLayout:
    case CallLogLayout:
    case LayoutAction:
    case MinimizeKey:
    case CloseKey:
    case HelpKey:
    case ClosePanel:
    case Options:
    case Terminal:
        return RunLayoutKey(command);
    case Stop:
    case MailboxCommand:
    case PreviousMailbox:
    case NextMailbox:
    case MailboxNameMenu:
    case SwitchMailbox:
    case MailboxWindowMenu:
    case OpenMailbox:
    case OpenMailboxWindow:
    case NewMessage:
    case PreviousMessage:
    case NextMessage:
    case Play:
    case RecordGreeting:
    case ListUp:
    case ListDown:
    case ListSlider:
    case ListContextMenu:
    case MessageShortcut:
    case MessageCommand:
    case ComponentCommand:
        return RunMailboxKey(command, nID);
    case SpeedDialList:
        return m_pSpeedDial->OnSpeedDialList();
    case SpeedDial:
        return m_pSpeedDial->OnSpeedDial(nID);
    case AlphabetTab:
        return m_pSpeedDial->OnAlphabetTab(nID);
    case ShowPanel:
        return m_pSpeedDial->OnShowPanel();
    case AddressBook:
        return m_pSpeedDial->OnAddressBook(TRUE);
    case AddressBookDial:
        return m_pSpeedDial->OnAddressBook(FALSE);
    case PersonNumbersMenu:
        return m_pSpeedDial->OnPersonNumbersMenu();
    case SelectPersonEntry:
        return m_pSpeedDial->OnSelectPersonEntry(nID);
    case AddressListUp:
        return m_pSpeedDial->OnAddressListStep(-1);
    case AddressListDown:
        return m_pSpeedDial->OnAddressListStep(1);
    case CallLog:
        return OnCallLog();
    // These two are window messages, which OnMessage hands to the speed dial itself without coming
    // through here.
    case TrayNotify:
    case ListSelChange:
    // A row that does nothing still differs from no row: OnCommand returns TRUE for 5128, so the
    // command is not offered to the application shell.
    case Nothing:
        return;
    }
}

void CPanelCommands::RunCallKey(PanelCommand command)
{
    using enum PanelCommand;
    switch (command) {
    case HandsFree:
        return m_pCallKeys->OnHandsFree();
    case Pickup:
        return m_pCallKeys->OnPickup();
    case Mute:
        return m_pCallKeys->OnMute();
    // Two commands for one action: ids 5015 and 5078 end in the same method.
    case Flash:
    case FlashKey:
        return m_pCallKeys->OnFlash();
    case Hold:
        return m_pCallKeys->OnHold();
    case ScreenCalls:
        return m_pCallKeys->OnScreenCalls();
    case Record:
        return m_pCallKeys->OnRecord();
    case DoNotDisturb:
        return m_pCallKeys->OnDoNotDisturb();
    case ReceiveFax:
        return m_pCallKeys->OnReceiveFax();
    case FaxOrNewMessage:
        return m_pCallKeys->OnFaxOrNewMessage();
    case StopFax:
        return m_pCallKeys->OnStopFax();
    default:
        return;
    }
}

void CPanelCommands::RunDialKey(PanelCommand command, UINT nID)
{
    using enum PanelCommand;
    switch (command) {
    case DialKey:
        return m_pDialer->OnDialKey(nID);
    case Redial:
        return m_pDialer->OnRedial();
    case DialDialog:
        return m_pDialer->OnDialDialog();
    case RemoveLastDigit:
        return m_pDialer->RemoveLastBufferedDigit();
    case DialEntry:
        return m_pDialer->OnDialEntry();
    default:
        return;
    }
}

void CPanelCommands::RunLevelKey(PanelCommand command)
{
    using enum PanelCommand;
    switch (command) {
    case SpeakerDown:
        return m_pLevels->OnSpeakerStep(-1);
    case SpeakerUp:
        return m_pLevels->OnSpeakerStep(1);
    case SpeakerSlider:
        return m_pLevels->OnSpeakerSlider();
    case MicrophoneDown:
        return m_pLevels->OnMicrophoneStep(-1);
    case MicrophoneUp:
        return m_pLevels->OnMicrophoneStep(1);
    case MicrophoneSlider:
        return m_pLevels->OnMicrophoneSlider();
    case VolumePopup:
        // The pop-up's pointer is of use only to other callers of OnVolumePopup; the key has no
        // need of it.
        OnVolumePopup();
        return;
    default:
        return;
    }
}

CVolumePopupDlg* CPanelCommands::OnVolumePopup()
{
    // The pop-up is placed by its key, so a skin without that key gets no pop-up and the caller
    // gets null.
    CChildWnd* key = m_panel.GetControl(kVolumeKey);
    if (!key)
        return nullptr;
    // Screen coordinates are needed, as the pop-up is placed on the screen and not inside the
    // panel. A key at (100, 200) of 40 by 20 pixels gives x = 119, the centre rounded down, and y
    // = 200 + 20 + 1 = 221.
    const QRect rect(key->GetWidget()->mapToGlobal(QPoint(0, 0)), key->GetWidget()->size());
    // Under the key's middle, one pixel below its bottom edge; the pop-up owns itself.
    return CVolumePopupDlg::Open(rect.center().x(), rect.y() + rect.height() + 1, &m_panel,
                                 *m_pLevels, m_pOem);
}

void CPanelCommands::RunLayoutKey(PanelCommand command)
{
    using enum PanelCommand;
    const HWND hPanel = m_panel.GetSafeHwnd();
    const QPoint cursor = QCursor::pos();
    // Each coordinate keeps its low 16 bits. On a screen left of the main one x can be negative:
    // -10 is packed as 65526 and reads as -10 again when taken as a signed 16-bit value.
    const LPARAM lCursor = MAKELPARAM(static_cast<WORD>(cursor.x()), static_cast<WORD>(cursor.y()));
    switch (command) {
    case PhoneLayout:
        // A video call is ended before the layout changes; the other layout keys leave it running.
        if (IsVideoBusy())
            m_panel.GetVideo().EndVideoCall();
        return m_panel.SwitchLayout(6000, 0);
    case VoiceMailLayout:
        return m_panel.SwitchLayout(6100, 0);
    case PhoneBookLayout: {
        m_panel.SwitchLayout(6200, 0);
        // Looked up after the switch, so that the search runs against the layout just chosen. Tab
        // index 3 gives id 5099. The cast gives null when the control is absent or of another
        // type, and a tab already checked is not checked again.
        const UINT nTab = kFirstTab + static_cast<UINT>(m_panel.GetAlphabetTab());
        if (auto* tab = dynamic_cast<CControlToggleButton*>(m_panel.GetControl(nTab));
            tab && !tab->IsChecked())
            tab->Check();
        return;
    }
    case CallLogLayout:
        return m_panel.SwitchLayout(6300, 0);
    case LayoutAction: {
        // The last two digits are dropped to find the layout's family: 6205 becomes 6200 and leads
        // to 5069, the address book. The 6000 family has no action, so its command stays 0 and
        // nothing is sent.
        const UINT nFamily = m_panel.GetCurrentLayout() - m_panel.GetCurrentLayout() % 100;
        const UINT nCommand = nFamily == 6100   ? 5053
                              : nFamily == 6200 ? 5069
                              : nFamily == 6300 ? 5068
                                                : 0;
        // Sent as a command, this takes the command half of the key, and it has been carried out
        // by the time the call returns.
        if (nCommand != 0)
            SendMessage(hPanel, WM_COMMAND, nCommand, 0);
        return;
    }
    case MinimizeKey:
        // Posted, so that the handling of this click is over before the panel minimizes. The close
        // keys below do the same.
        PostMessage(hPanel, WM_SYSCOMMAND, SC_MINIMIZE, lCursor);
        return;
    case CloseKey:
        PostMessage(hPanel, WM_SYSCOMMAND, SC_CLOSE, lCursor);
        return;
    case HelpKey:
        // At once, not posted: a click on a key that came in right after this one (on a busy
        // machine, in the same batch of input) is taken as the one whose help is shown.
        SendMessage(hPanel, WM_SYSCOMMAND, SC_CONTEXTHELP, lCursor);
        return;
    case ClosePanel:
        PostMessage(hPanel, WM_CLOSE, 0, 0);
        return;
    case Terminal: {
        std::string program = m_app.settings.GetConfigString("TerminalFilename", "").substr(0, 259);
        // Without a terminal of its own the configuration uses the desktop's; the user is told
        // what to set up when there is none.
        if (program.empty() && !m_app.shell.GetTerminalProgram(program)) {
            Refuse(IDS_PANEL_NO_TERMINAL, FALSE);
            return;
        }
        // The split follows Qt's quoting rules: -t "My Panel" becomes the two arguments -t and My
        // Panel.
        const std::string arguments =
            m_app.settings.GetConfigString("TerminalArguments", "").substr(0, 255);
        const std::string directory =
            m_app.settings.GetConfigString("TerminalDirectory", "").substr(0, 259);
        // Started directly with its arguments split, never through a shell.
        if (program.empty() ||
            !QProcess::startDetached(QString::fromStdString(program),
                                     QProcess::splitCommand(QString::fromStdString(arguments)),
                                     QString::fromStdString(directory)))
            Refuse(IDS_PANEL_TERMINAL_FAILED, FALSE);
        return;
    }
    case Options:
        m_pOptionsHost->RunOptions();
        return;
    default:
        return;
    }
}

void CPanelCommands::RunMailboxKey(PanelCommand command, UINT nID)
{
    using enum PanelCommand;
    switch (command) {
    case Stop:
        // The using declaration above brings in the enumerator Stop, which hides the method of the
        // same name inside this function; this-> picks the method.
        return this->Stop();
    case MailboxCommand:
        return m_pMailboxKeys->OnMailboxCommand(nID);
    case PreviousMailbox:
        return m_pMailboxKeys->OnPreviousMailbox();
    case NextMailbox:
        return m_pMailboxKeys->OnNextMailbox();
    case MailboxNameMenu:
        return m_pMailboxKeys->OnMailboxNameMenu();
    case SwitchMailbox:
        return m_pMailboxKeys->OnSwitchMailbox(nID);
    case MailboxWindowMenu:
        return m_pMailboxKeys->OnMailboxWindowMenu();
    case OpenMailbox:
        return m_pMailboxKeys->OnOpenMailbox(nID);
    case OpenMailboxWindow:
        return m_pMailboxKeys->OnOpenMailboxWindow();
    case NewMessage:
        return m_pMailboxKeys->OnNewMessage();
    case PreviousMessage:
        return m_pMailboxKeys->OnPreviousMessage();
    case NextMessage:
        return m_pMailboxKeys->OnNextMessage();
    case Play:
        return m_pMailboxKeys->OnPlay();
    case ListUp:
        // The step's sign is the direction: -1 moves up the list and 1 down.
        return m_pMailboxKeys->OnListStep(-1);
    case ListDown:
        return m_pMailboxKeys->OnListStep(1);
    case MessageShortcut:
        return m_pMailboxKeys->OnMessageShortcut();
    case MessageCommand:
        return m_pMailboxKeys->OnMessageCommand(nID);
    case ComponentCommand:
        return m_pMailboxKeys->OnComponentCommand(nID);
    case ListSlider:
        return m_pMailboxKeys->OnListSlider();
    case ListContextMenu:
        return m_pMailboxKeys->OnListContextMenu();
    case RecordGreeting:
        return m_pMailboxKeys->OnRecordGreeting();
    default:
        return;
    }
}

// --- Public entries ---------------------------------------------------------------------------

void CPanelCommands::HandsFree()
{
    // This entry and the ones after it skip the table, so they neither clear the OEM device's
    // request flag nor notify the keyboard module, as a click on the key could.
    m_pCallKeys->OnHandsFree();
}

void CPanelCommands::Flash()
{
    m_pCallKeys->OnFlash();
}

void CPanelCommands::Hold()
{
    m_pCallKeys->OnHold();
}

void CPanelCommands::ToggleRecord()
{
    m_pCallKeys->OnRecord();
}

void CPanelCommands::ReceiveFax()
{
    m_pCallKeys->OnReceiveFax();
}

void CPanelCommands::Stop()
{
    // Without a record key the stop key also ends a conversation recording.
    if (!m_panel.GetControl(kRecordKey) && m_pCalls && m_pCalls->IsRecordingConversation()) {
        // On a skin that has a record key, that key ends the recording and Stop leaves it running.
        m_pCalls->EndConversation();
        if (m_pOem) {
            // The device goes back to the status it had before, and only then is the notice sent,
            // after the recording has ended.
            m_pOem->SetIRStatus(m_pOem->GetPreviousIRStatus());
            m_pOem->NotifyToPM(8);
        }
    }
    // Done in every case, whether or not a recording was ended above.
    m_pLevels->StopMessagePlayback();
}

void CPanelCommands::NotifyKeyboardModule()
{
    // The registry is read on every call, and only when there is an OEM server to tell, because
    // the test stops at the first condition that fails.
    if (!m_pOem || !m_app.settings.RegistrySubKeyExists(HKEY_LOCAL_MACHINE, kKeyboardModuleKey))
        return;
    // Posted, so a busy server cannot hold up the panel. Registering the same text gives the same
    // message number in every program of the session, which is how the two sides agree on it.
    if (const HWND hServer = m_pOem->GetServerWindow())
        PostMessage(hServer, RegisterWindowMessage("HALDEN_TAM_MSG"), 3, 0);
}

void CPanelCommands::OnCloseQuestionPassed()
{
    NotifyKeyboardModule();
}

void CPanelCommands::OnFinalClose()
{
    if (m_pOem && m_app.settings.RegistrySubKeyExists(HKEY_LOCAL_MACHINE, kKeyboardModuleKey))
        m_pOem->MarkPanelClosing();
}

// --- State tests ------------------------------------------------------------------------------

int CPanelCommands::CurrentState() const
{
    // Having no call control is turned into a state of its own here, so the tests below need no
    // null check.
    return m_pCalls ? m_pCalls->GetCurrentStateId() : CPanelCallControl::kNoState;
}

BOOL CPanelCommands::IsIdle() const
{
    const int state = CurrentState();
    // Without a call control the panel counts as idle, the same as when the call handler waits for
    // a call.
    return state == CPanelCallControl::kNoState || state == CH_STATE_WAITING_FOR_CALL;
}

BOOL CPanelCommands::IsFaxing() const
{
    const int state = CurrentState();
    return state == CH_STATE_SEND_FAX || state == CH_STATE_RECEIVE_FAX;
}

BOOL CPanelCommands::IsPaging() const
{
    return CurrentState() == CH_STATE_SEND_PAGER;
}

BOOL CPanelCommands::IsLiveCall() const
{
    const int state = CurrentState();
    // Only the three voice states count. Not idle therefore does not mean live: while a fax is
    // being sent, IsIdle and IsLiveCall are both FALSE and IsFaxing is TRUE.
    return state == CH_STATE_HANDS_FREE || state == CH_STATE_PICKUP || state == CH_STATE_ON_HOLD;
}

BOOL CPanelCommands::IsVideoPhone() const
{
    return CurrentState() == CH_STATE_VIDEO_PHONE;
}

BOOL CPanelCommands::IsVideoBusy() const
{
    // Asks the video support and not the call state, so the answer comes from a different source
    // than that of IsVideoPhone.
    return m_panel.GetVideo().HasVideoCall();
}

BOOL CPanelCommands::IsRecentRing() const
{
    return m_pCalls && m_pCalls->IsRecentRing();
}

// --- Boxes and texts --------------------------------------------------------------------------

void CPanelCommands::Refuse(UINT nTextId, BOOL bErrorSound)
{
    // The sound has to come first, as the box returns only once the user has answered it.
    if (bErrorSound)
        PlayErrorSound();
    MessageBoxId(&m_panel, nTextId, 0, MB_OK | MB_ICONWARNING);
}

BOOL CPanelCommands::Ask(UINT nTextId, BOOL bErrorSound)
{
    if (bErrorSound)
        PlayErrorSound();
    // Only Yes gives TRUE; any other result of the box counts as a refusal.
    return MessageBoxId(&m_panel, nTextId, 0, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void CPanelCommands::OnCallLog()
{
    // Without a call log the key does nothing and shows no message.
    if (CCallLog* log = m_app.line.GetCallLog())
        (void)log->ShowWindow(&m_panel);
}

void CPanelCommands::OnApplicationActivated()
{
    if (!m_pOem)
        return;
    const UINT nLayout = m_panel.GetCurrentLayout();
    // Coming to the front changes no layout, so the submode is worked out from the layout shown
    // now: 1 for the voice mail layout and the id after it, 0 for the others.
    m_pOem->SetCurrentSubmode(
        nLayout == kVoiceMailLayout || nLayout == kVoiceMailLayout + 1 ? 1 : 0, TRUE);
}

void CPanelCommands::OnLayoutChanged(UINT nLayout)
{
    // The OEM device follows the panel between its phone and its answering-machine submode.
    if (m_pOem)
        m_pOem->SetCurrentSubmode(nLayout == kVoiceMailLayout ? 1 : 0, FALSE);
}

void CPanelCommands::PlayErrorSound()
{
    m_app.shell.PlayErrorSound();
}

std::string CPanelCommands::LoadString(UINT nId) const
{
    // The current resource module is asked anew each time and nothing is cached. An id without a
    // text gives an empty string, not an error.
    return m_app.resources.Current().LoadString(nId).value_or(std::string());
}

// --- CCallPanel -------------------------------------------------------------------------------

void CPanelCommands::SetCallerId(const std::string& name, const std::string& number)
{
    m_pDisplay->SetCallerId(name, number);
}

std::string CPanelCommands::GetCallerIdName() const
{
    return m_pDisplay->GetCallerIdName();
}

void CPanelCommands::ClearCallerId()
{
    m_pDisplay->ClearCallerId();
}

void CPanelCommands::ClearStatusText()
{
    m_pDisplay->SetStatusText({});
}

void CPanelCommands::ReportError(const std::string& text)
{
    m_pDisplay->ReportError(text);
}

void CPanelCommands::ShowLineStatus(const std::string& text)
{
    m_pDisplay->SetLineStatus(text);
}

void CPanelCommands::RefreshStatus()
{
    m_pDisplay->UpdateStatus();
}

void CPanelCommands::BringToFront()
{
    m_pDisplay->BringToFront(FALSE);
}

void CPanelCommands::ShowLineState(BOOL inUse)
{
    m_pDisplay->ShowLineState(inUse);
}

void CPanelCommands::ShowFaxStatus(UINT statusId)
{
    m_pDisplay->SetFaxStatus(statusId);
}

void CPanelCommands::ShowFaxPageNumber(int page)
{
    m_pDisplay->SetFaxPageNumber(page);
}

void CPanelCommands::ShowFaxRemoteId(const std::string&)
{
    // The remote station's id is not shown; the progress is refreshed.
    m_pDisplay->UpdateFaxInfo();
}

void CPanelCommands::SetPickupSwitch(BOOL on)
{
    // Despite the name Set, this and the three switches below use the Show operations. The call
    // handler is reporting a state it already has, and the Set operations would call back into it
    // to bring that state about.
    m_pCallKeys->ShowPickup(on);
}

void CPanelCommands::SetHandsFreeSwitch(BOOL on)
{
    m_pCallKeys->ShowHandsFree(on);
}

void CPanelCommands::SetHoldSwitch(BOOL on)
{
    m_pCallKeys->ShowHold(on);
}

void CPanelCommands::SetMuteSwitch(BOOL on)
{
    m_pCallKeys->ShowMute(on);
}

void CPanelCommands::SetVoiceCallState(BOOL on)
{
    m_panel.GetVideo().SetVoiceCallState(on);
}

void CPanelCommands::ResetCallTimer()
{
    m_pDisplay->ResetCallTimer();
}

void CPanelCommands::SetAudioDevice(AudioDevice device)
{
    // The enumerator's number is handed on unchanged, so the values of AudioDevice must stay those
    // that SwitchAudioDevice expects.
    m_pLevels->SwitchAudioDevice(static_cast<WORD>(device));
}

void CPanelCommands::EndAutoRedial()
{
    m_panel.EndPersistentDial();
}

void CPanelCommands::ReportRedialBusy()
{
    m_panel.UpdatePersistentDial(1);
}

void CPanelCommands::EndSingleDigitDialling()
{
    m_pDialer->EndSingleDigitDialing();
}

void CPanelCommands::SetStatusTextId(UINT id)
{
    m_pDisplay->SetStatusTextId(id);
}

BOOL CPanelCommands::GetCallerPersonRecord(ADDR_RECORD& record) const
{
    const CMsgAddress* caller = m_pDisplay->GetCallerAddress();
    // When there is no caller address the lookup is skipped and the record stays as the caller
    // passed it, so it may be read only after TRUE.
    return caller && caller->GetPersonRecord(record);
}

void CPanelCommands::ShowLocalNumber(int line)
{
    m_pDisplay->ShowLocalNumber(line);
}

void CPanelCommands::ShowCallButton(BOOL hangup, BOOL blink)
{
    m_pCallKeys->ShowCallButton(hangup, blink);
}

void CPanelCommands::Ring()
{
    (void)m_pDisplay->Ring();
}

void CPanelCommands::CheckBufferedDialTimeout()
{
    m_pDialer->CheckBufferedDialing();
}

void CPanelCommands::CheckSingleDigitTimeout()
{
    m_pDialer->CheckSingleDigitDialing();
}

BOOL CPanelCommands::IsAutoRedialActive() const
{
    return m_panel.IsPersistentDialActive();
}

void CPanelCommands::PollAutoRedial()
{
    // The status dialog's countdown runs on the call handler's clock; at 0 the address is
    // dialled again.
    (void)m_panel.CheckPersistentDial();
}

void CPanelCommands::UpdateCallDuration()
{
    m_pDisplay->UpdateCallDuration();
}

void CPanelCommands::RefreshMessageCounts()
{
    m_pMailboxKeys->UpdateMessageCount();
}

void CPanelCommands::StopRing()
{
    m_pDisplay->StopRing();
}

void CPanelCommands::ClearDialString()
{
    m_pDialer->ShowDialString({});
}

void CPanelCommands::NoteRing()
{
    // Buffered dialling is ended before the panel is told of the ring. This method does not itself
    // call Ring, which is a separate entry.
    m_pDialer->EndBufferedDialing();
    m_panel.NoteRingDuringSuspend();
}

BOOL CPanelCommands::IsAdvancedSkin() const
{
    return m_panel.IsAdvancedCpi();
}

DWORD CPanelCommands::GetShownMailboxId() const
{
    const CMailboxDoc* mailbox = m_panel.GetCurrentMailbox();
    // 0 stands for no mailbox shown, so callers must not use it as an id.
    return mailbox ? mailbox->GetMailboxId() : 0;
}

void CPanelCommands::RecordCommand()
{
    // Ends in the same method as ToggleRecord and the record key, so a change to OnRecord affects
    // all three.
    m_pCallKeys->OnRecord();
}

// --- CAppPanel --------------------------------------------------------------------------------

int CPanelCommands::PlayMessage(const std::string& path, CTreeObject* component)
{
    return m_pLevels->PlayMessage(path, TRUE, component);
}

std::optional<DWORD> CPanelCommands::GetPlaybackPosition(const CTreeObject* component) const
{
    return m_pLevels->GetPlaybackPosition(component);
}

void CPanelCommands::StopMessagePlayback()
{
    // Stops playback only. Stop can also end a conversation recording, so the two are not
    // interchangeable.
    m_pLevels->StopMessagePlayback();
}

void CPanelCommands::UpdateMessageCount()
{
    m_pMailboxKeys->UpdateMessageCount();
}

void CPanelCommands::PlayErrorSound(const std::string& path)
{
    // A hidden panel is shown and brought to the front before the file is looked for, so it
    // appears even when there is nothing to play.
    if (!m_panel.IsWindowVisible()) {
        m_panel.ShowWindow(SW_SHOWNORMAL);
        BringToFront();
    }
    // Leaving here, before Stop, lets whatever is playing go on when the file does not exist.
    if (!FileExists(path))
        return;
    // This is the full stop key action: besides the playback it also ends a conversation recording
    // if the skin has no record key.
    Stop();
    // Played without a component, unlike a message from PlayMessage, which passes the one it
    // belongs to.
    m_pLevels->PlayMessage(path, FALSE, nullptr);
}
