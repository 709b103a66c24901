// The panel's life: construction (first run), creation (saved state restored, first mailbox),
// the saved state, and destruction.
#include "panel/CControlPanel.h"

#include "app/CAppMailboxes.h"
#include "app/CAppPaths.h"
#include "app/CAppShell.h"
#include "panel/CPanelAddressList.h"
#include "panel/CPersistentDialStatusDlg.h"
#include "panel/CSkinBracket.h"
#include "panel/CVPUsers.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/CPowerEvents.h"
#include "platform/win/ui/CTrayIcon.h"
#include "platform/win/ui/WindowCommands.h"
#include "platform/win/ui/WindowInput.h"
#include "resources/module/PanelWindowIds.h"
#include "resources/module/ResourceIds.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CMsgAddress.h"
#include "store/MailboxRecord.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/FileUtils.h"
#include "uisupport/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";
// The tray icon's picture, searched in the resource module.
constexpr WORD kTrayIconImage = IDI_TRAY;

// Reads four bytes, lowest first: 1A 00 00 00 gives 26. A missing value or another size gives
// nullopt, which lets each caller choose its own default.
std::optional<int> readInt(const CSettings& settings, std::string_view value)
{
    const auto bytes = settings.GetRegistryUserBinary(kPanelKey, value);
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    return static_cast<int>(
        static_cast<DWORD>((*bytes)[0]) | (static_cast<DWORD>((*bytes)[1]) << 8) |
        (static_cast<DWORD>((*bytes)[2]) << 16) | (static_cast<DWORD>((*bytes)[3]) << 24));
}

// The counterpart of readInt: 0x12345678 becomes 78 56 34 12, whatever the byte order of the
// machine.
std::array<BYTE, 4> intBytes(DWORD value)
{
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

void writeInt(CSettings& settings, std::string_view value, DWORD data)
{
    const auto bytes = intBytes(data);
    settings.SetRegistryUserBinary(kPanelKey, value, bytes);
}

// A missing value reads as an empty string, and a longer one is cut to maxLength bytes.
std::string readString(const CSettings& settings, std::string_view value, std::size_t maxLength)
{
    std::string text = settings.GetRegistryUserString(kPanelKey, value).value_or(std::string());
    if (text.size() > maxLength)
        text.resize(maxLength);
    return text;
}

// "left top family", three numbers, or nothing.
struct SavedPosition
{
    int left;
    int top;
    UINT family;
};

std::optional<SavedPosition> readPosition(const CSettings& settings)
{
    const std::string text = readString(settings, "Window Position", 32);
    SavedPosition position{};
    char rest = 0;
    // The trailing %c catches anything after the third number. "100 50 6000" converts three fields
    // and is accepted; "100 50 6000 x" converts four and "100 50" two, and both are refused.
    if (std::sscanf(text.c_str(), "%d %d %u %c", &position.left, &position.top, &position.family,
                    &rest) != 3)
        return std::nullopt;
    return position;
}

} // namespace

CControlPanel::CControlPanel(const CPanelApp& app)
    : m_app(app), m_pAddressList(std::make_unique<CPanelAddressList>(*this, app))
{
    LoadMailboxes();
    // The video support takes a reference to the users object, so that one is made first. The
    // members are declared in the same order, which destroys the video support before the users.
    m_pVPUsers = std::make_unique<CVPUsers>(app.settings, app.resources);
    m_pVideo =
        std::make_unique<CVideoPhoneSupport>(*this, *m_pVPUsers, app.settings, app.resources);
}

// The window goes here, while the members that OnDestroy uses still exist and WM_DESTROY still
// reaches this class's WindowProc.
CControlPanel::~CControlPanel()
{
    if (IsWindow())
        DestroyWindow();
}

void CControlPanel::LoadMailboxes()
{
    // The application has loaded the index and the global data; a damaged file stopped the
    // start-up before the panel, and is never emptied or saved over here. An index without any
    // mailbox is a first run.
    CMailboxIndex* pIndex = m_app.mailboxes.GetMailboxIndex();
    CMailboxData* pData = m_app.mailboxes.GetMailboxData();
    if (!pIndex || !pData || !pIndex->IsEmpty())
        return;
    const auto one = intBytes(1);
    m_app.settings.SetRegistryLocalBinary(kPanelKey, "AutoRunSetupWizard", one);
    MAILBOX_RECORD record;
    // 0 means the mailbox was made; with another result no record is added to the index.
    if (m_app.mailboxes.CreateMailbox(record, TRUE) == 0)
        m_app.mailboxes.AddMailbox(record);
    // Both saves run while the list is built, before the loop looks at either, so a failure of the
    // first does not hold back the second. Failures are logged and the start goes on.
    for (const auto& saved : {pData->Save(), pIndex->Save()}) {
        if (!saved)
            AppendErrorLog(saved.error().toString());
    }
}

kx::Result<void, kx::WinError> CControlPanel::Create()
{
    auto widget = std::make_unique<CMessageWidget>();
    // Ownership moves into CreateVisible, so the raw pointer is used again only after the creation
    // has succeeded.
    CMessageWidget* raw = widget.get();
    raw->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Qt then does not clear the area before a paint, which fits the TRUE that WM_ERASEBKGND gets
    // in WindowProc: the panel's painting has to cover it.
    raw->setAttribute(Qt::WA_OpaquePaintEvent);
    // Most paints of the panel change nothing in it (an uncovered window, a list scrolled over
    // it): they copy the picture kept, and only the controls that changed are painted again.
    raw->SetKeepsPicture(true);
    const std::string strTitle =
        m_app.resources.Current().LoadString(IDS_APP_TITLE).value_or(CAppShell::kProductName);
    auto created = CreateVisible(std::move(widget), {});
    if (!created)
        return created;
    raw->SetWindow(GetSafeHwnd());
    raw->setWindowTitle(QString::fromStdString(strTitle));
    return {};
}

WORD CControlPanel::GetAddressBookId() const
{
    return m_pAddressList->GetRegistration();
}

// Either sink may be empty; WindowProc tests each before calling it.
void CControlPanel::SetCommandSinks(NotifySink notify, CommandSink command)
{
    m_notify = std::move(notify);
    m_command = std::move(command);
}

// Runs for WM_CREATE; returning -1 refuses the window. The order matters: the controls exist
// before the address list is shown in them, and the saved position is read before a layout is
// chosen, because it also brings the layout family.
int CControlPanel::OnCreate()
{
    const auto tab = readInt(m_app.settings, "AddressButtonSel");
    // Tabs run from 0 to 26. A missing or out-of-range value, such as 40, selects 26.
    m_nAlphabetTab = tab && *tab >= 0 && *tab <= 26 ? *tab : 26;
    m_pAddressList->SetFilterTab(m_nAlphabetTab);
    if (!CreateCpiControls())
        return -1;
    m_pAddressList->Register();
    m_pAddressList->ShowInWindow();
    if (!OpenFirstMailbox())
        return -1;
    m_bDoNotDisturb = readInt(m_app.settings, "DoNotDisturb").value_or(0) != 0 ? TRUE : FALSE;
    // The saved error text is taken up only while the error log file exists.
    if (FileExists(m_app.paths.GetErrorLogPath()))
        m_strErrorText = readString(m_app.settings, "LastError", 256);
    RestoreLevels();

    UINT nFamily = kPhoneLayout;
    // Replaces the phone default with the saved family, or leaves a family that has a usable
    // template; the last branch below depends on it.
    RestoreWindowPosition(nFamily);
    m_nCurrentLayout = kNoLayout;
    const int nStartMode = m_app.shell.GetStartMode();
    // Mode 0 forces the phone layout and mode 1 the voice mail layout. Mode 1 without the advanced
    // panel falls through to the saved family, like any other value.
    if (nStartMode == 0) {
        SwitchLayout(kPhoneLayout, 0);
    } else if (nStartMode == 1 && IsAdvancedCpi()) {
        SwitchLayout(kVoiceMailLayout, 0);
    } else {
        // No start mode is forced: the saved family shows, and the mode says which.
        m_app.shell.SetStartMode(nFamily == kVoiceMailLayout ? -11 : -10);
        SwitchLayout(nFamily, 0);
    }

    RestoreRedialAddress();
    LoadTopMost();
    ShowTrayIcon(TRUE);
    InstallWindowEvents();
    ConnectSessionEvents();
    m_pPowerEvents = std::make_unique<CPowerEvents>(GetSafeHwnd());
    // This start is the run-once entry's: it is not needed again.
    m_app.settings.RemoveRunOnce(
        m_app.resources.Current().LoadString(IDS_APP_TITLE).value_or(CAppShell::kProductName));
    return 0;
}

BOOL CControlPanel::ShowTrayIcon(BOOL bAdd)
{
    // Without an icon object there is nothing to remove, and the answer is FALSE.
    if (!bAdd)
        return m_pTrayIcon && m_pTrayIcon->Remove();
    const auto support = m_app.settings.GetRegistryLocalBinary("", "SupportTrayIcon");
    // A missing value, one that is not four bytes long and one of four zero bytes each keep the
    // icon off.
    if (!support || support->size() != 4 ||
        std::all_of(support->begin(), support->end(), [](BYTE b) { return b == 0; }))
        return FALSE;
    const CResourceModule& module = m_app.resources.Current();
    QIcon icon;
    if (auto picture = module.LoadIcon(kTrayIconImage))
        icon = QIcon(QPixmap::fromImage(picture.value()));
    else
        icon = QApplication::windowIcon();
    // Assigning the new object destroys the one from an earlier call, so the panel holds a single
    // icon object.
    m_pTrayIcon = std::make_unique<CTrayIcon>(GetSafeHwnd(), kTrayIconId, WM_PANEL_TRAYNOTIFY);
    return m_pTrayIcon->Add(icon, module.LoadString(IDS_APP_TITLE).value_or(std::string()));
}

void CControlPanel::RestoreLevels()
{
    const auto level = [this](std::string_view value) {
        // A missing level, or one outside 0 to 100 such as the -1 the members start with, becomes
        // 50.
        const int n = readInt(m_app.settings, value).value_or(50);
        return n >= 0 && n <= 100 ? n : 50;
    };
    m_iMicVolume = level("MicrophoneLevel");
    m_iPlaybackVolume = level("PlaybackVolume");
    m_iRecordingLevel = level("RecordingLevel");
    m_iSpkrVolume = level("SpeakerVolume");
}

// nFamily goes in as the default and comes out as the family whose template gave the window its
// size.
void CControlPanel::RestoreWindowPosition(UINT& nFamily)
{
    const auto saved = readPosition(m_app.settings);
    std::optional<int> left, top;
    if (saved) {
        nFamily = saved->family;
        // -1 is how an unknown position was always written: it centres the window.
        if (saved->left != -1)
            left = saved->left;
        if (saved->top != -1)
            top = saved->top;
    }
    QSize size;
    {
        // The block ends the bracket as soon as the size is known; the template readers inside are
        // destroyed before it.
        CSkinBracket bracket(m_app.resources, m_app.settings);
        CDialogTemplateReader family(static_cast<WORD>(nFamily));
        // A saved family without a usable template falls back to the phone layout, and the caller
        // sees the change through nFamily.
        if (!family.IsLoaded() || family.GetItemCount() == 0) {
            nFamily = kPhoneLayout;
            CDialogTemplateReader phone(static_cast<WORD>(kPhoneLayout));
            size = phone.GetSize();
        } else {
            size = family.GetSize();
        }
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Each coordinate falls back by itself: on a screen 1920 wide, a window 400 wide goes to x =
    // 760. The lower bound of 0 keeps the left edge of a window wider than the screen in view.
    const int x = left.value_or(std::max(0, (screen.width() - size.width()) / 2));
    const int y = top.value_or(std::max(0, (screen.height() - size.height()) / 2));
    MoveWindowTo(QRect(x, y, size.width(), size.height()));
}

BOOL CControlPanel::OpenFirstMailbox()
{
    CMailboxIndex* pIndex = m_app.mailboxes.GetMailboxIndex();
    if (!pIndex)
        return FALSE;
    DWORD dwFirst = CMailboxDoc::GetDefaultMailboxId(m_app.settings);
    // A mailbox on the command line wins, then the last one shown, then the default. Command-line
    // mailbox 0 is a valid choice; a negative number means none was given.
    if (const int nCommandLine = m_app.shell.GetCommandLineMailbox(); nCommandLine >= 0)
        dwFirst = static_cast<DWORD>(nCommandLine);
    else if (const auto last = readInt(m_app.settings, "LastMailbox"))
        dwFirst = static_cast<DWORD>(*last);
    if ((m_pCurrentMailbox = m_app.mailboxes.OpenMailbox(dwFirst, TRUE))) {
        m_dwCurrentMailboxId = dwFirst;
        return TRUE;
    }
    // Every other mailbox of the index, in its order, until one opens.
    pIndex->SetPosition(0);
    for (std::size_t i = 0; i < pIndex->GetCount(); ++i) {
        pIndex->MoveNext();
        const CMailboxIndexEntry* entry = pIndex->GetCurrentEntry();
        // dwFirst has just failed to open, so it is not tried a second time; an empty entry is
        // passed over.
        if (!entry || entry->m_dwMailboxId == dwFirst)
            continue;
        if ((m_pCurrentMailbox = m_app.mailboxes.OpenMailbox(entry->m_dwMailboxId, TRUE))) {
            m_dwCurrentMailboxId = entry->m_dwMailboxId;
            return TRUE;
        }
    }
    // With no mailbox open, OnCreate gives up and the window is not created.
    return FALSE;
}

void CControlPanel::RestoreRedialAddress()
{
    const std::string strNumber = readString(m_app.settings, "RedialNumber", 256);
    // The number decides whether there is a redial address at all; a saved name alone makes none.
    if (strNumber.empty())
        return;
    m_pRedialAddress = std::make_unique<CMsgAddress>();
    m_pRedialAddress->m_strAddress = strNumber;
    m_pRedialAddress->m_strName = readString(m_app.settings, "RedialName", 256);
    const auto binary = [this](std::string_view value, DWORD dwDefault) {
        const auto n = readInt(m_app.settings, value);
        // The round trip through int keeps the bits: a stored 0x80000000 is read as a negative int
        // and becomes 0x80000000 again here.
        return n ? static_cast<DWORD>(*n) : dwDefault;
    };
    m_pRedialAddress->m_dwKind = binary("RedialFlags", 0x80000000);
    m_pRedialAddress->m_dwType = binary("RedialTransport", CMsgAddress::kTypeVoice);
    UpdateRedialToolTip();
}

void CControlPanel::SetRedialAddress(const CMsgAddress& address)
{
    if (!m_pRedialAddress)
        m_pRedialAddress = std::make_unique<CMsgAddress>();
    // The caller may pass the panel's own address, obtained from GetRedialAddress; copying it onto
    // itself is skipped, but the tooltip is still refreshed.
    if (m_pRedialAddress.get() != &address)
        m_pRedialAddress->Copy(address);
    UpdateRedialToolTip();
}

void CControlPanel::SaveState()
{
    writeInt(m_app.settings, "AddressButtonSel", static_cast<DWORD>(m_nAlphabetTab));
    writeInt(m_app.settings, "DoNotDisturb", static_cast<DWORD>(m_bDoNotDisturb));
    writeInt(m_app.settings, "MicrophoneLevel", static_cast<DWORD>(m_iMicVolume));
    writeInt(m_app.settings, "PlaybackVolume", static_cast<DWORD>(m_iPlaybackVolume));
    writeInt(m_app.settings, "RecordingLevel", static_cast<DWORD>(m_iRecordingLevel));
    writeInt(m_app.settings, "SpeakerVolume", static_cast<DWORD>(m_iSpkrVolume));
    // A minimized window has no useful position, so the one saved before stays in the settings.
    if (GetWidget() && !GetWidget()->isMinimized()) {
        const QRect rect = WindowRect();
        // The saved family is the layout rounded down to a hundred: 6101 is stored as 6100.
        // readPosition expects the three numbers in this order.
        const UINT nFamily = m_nCurrentLayout - m_nCurrentLayout % 100;
        m_app.settings.SetRegistryUserString(kPanelKey, "Window Position",
                                             std::to_string(rect.left()) + ' ' +
                                                 std::to_string(rect.top()) + ' ' +
                                                 std::to_string(nFamily));
    }
    writeInt(m_app.settings, "LastMailbox", m_dwCurrentMailboxId);
    writeInt(m_app.settings, "TopMost", static_cast<DWORD>(m_bTopMost));
    // Without a redial address, the values stored earlier are left as they are.
    if (m_pRedialAddress) {
        m_app.settings.SetRegistryUserString(kPanelKey, "RedialName", m_pRedialAddress->m_strName);
        m_app.settings.SetRegistryUserString(kPanelKey, "RedialNumber",
                                             m_pRedialAddress->m_strAddress);
        writeInt(m_app.settings, "RedialFlags", m_pRedialAddress->m_dwKind);
        writeInt(m_app.settings, "RedialTransport", m_pRedialAddress->m_dwType);
    }
}

// Undoes what OnCreate set up. The tray icon goes first, while the window that receives its
// messages still has its handle.
void CControlPanel::OnDestroy()
{
    ShowTrayIcon(FALSE);
    m_pPersistentDialDlg.reset();
    m_pPowerEvents.reset();
    DestroyCpiControls();
    // The mailbox may have been closed elsewhere already, so it is closed here only if the manager
    // still has it open.
    if (m_pCurrentMailbox && m_app.mailboxes.IsMailboxOpen(m_dwCurrentMailboxId))
        m_app.mailboxes.CloseMailbox(m_dwCurrentMailboxId);
    // Cleared so that GetCurrentMailbox no longer hands out a closed document.
    m_pCurrentMailbox = nullptr;
    m_app.mailboxes.CloseAllMailboxes();
    m_pAddressList->Unregister();
    // The end of the panel is the end of the program: the call handler, the main window, goes,
    // and with it the message loop.
    if (HWND hMain = kx::GetMainWindow(); hMain && hMain != GetSafeHwnd())
        ::DestroyWindow(hMain);
}

LRESULT CControlPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        // Breaks instead of returning, so that the base class also handles the destruction.
        OnDestroy();
        break;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        if (QPainter* dc = PaintParam(wParam))
            OnPaint(*dc);
        return 0;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam); header) {
            // A click on control 57666 opens the help; its other notifications go to the sink like
            // those of the remaining controls.
            if (header->idFrom == 57666 && header->code == NM_CLICK)
                OnHelp(0);
            else if (m_notify)
                m_notify(static_cast<UINT>(header->idFrom), header->code);
        }
        return 0;
    case WM_COMMAND:
        // The panel's own window commands come first; the sink gets only the ids that
        // OnWindowCommand declines.
        if (!OnWindowCommand(LOWORD(wParam)) && m_command)
            m_command(LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        return OnClose();
    case WM_QUERYENDSESSION:
        return OnQueryEndSession();
    case WM_ENDSESSION:
        OnEndSession(static_cast<BOOL>(wParam));
        // A zero wParam means the session goes on after all, and the message then takes the normal
        // way to the base class.
        if (wParam) {
            // The window system's own end of session runs with the panel as the main window.
            m_app.shell.PushMainWnd(this);
            const LRESULT result = CWidgetWnd::WindowProc(message, wParam, lParam);
            m_app.shell.PopMainWnd(this);
            return result;
        }
        break;
    case WM_POWERBROADCAST:
        return OnPowerBroadcast(wParam, lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam), ParamToPoint(lParam));
    case WM_NCHITTEST:
        // The message carries screen coordinates while HitTest works in client ones, hence the
        // mapping.
        return GetWidget() ? HitTest(GetWidget()->mapFromGlobal(ParamToPoint(lParam))) : HTNOWHERE;
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown(static_cast<UINT>(wParam), ParamToPoint(lParam));
        return 0;
    case WM_NCLBUTTONUP:
        OnNcLButtonUp(static_cast<UINT>(wParam), ParamToPoint(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(ParamToPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
        // A press that began in the caption may end as a client release. It is passed on as
        // WM_NCLBUTTONUP with screen coordinates, and the press is cleared first so that it is
        // handled once.
        if (m_nNcPress != 0 && GetWidget()) {
            const QPoint client = ParamToPoint(lParam);
            m_nNcPress = 0;
            SendMessage(WM_NCLBUTTONUP, HitTest(client),
                        PointToParam(GetWidget()->mapToGlobal(client)));
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            ReleaseSystemKey();
            m_bSystemMenuPending = FALSE;
        }
        // The commands pass it on to the phone proxy's device.
        if (m_message)
            m_message(message, wParam, lParam);
        return 0;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            OnHelp(static_cast<UINT>(info->iCtrlId));
        return TRUE;
    case WM_CONTEXTMENU:
        return 0;
    case WM_DROPFILES:
        // wParam points to a vector of paths that belongs to the sender, not to a Win32 drop
        // handle.
        if (const auto* paths = reinterpret_cast<const std::vector<std::string>*>(wParam))
            OnDropFiles(*paths);
        return 0;
    case WM_PANEL_CHANGESKIN:
        return OnChangeSkin(lParam);
    default:
        // These message numbers are known only at run time, so they cannot be case labels. They
        // are tested before the sink, which therefore does not see them.
        if (message == m_pVideo->GetJUXCallbackMessage())
            return m_pVideo->OnJUXCallback(wParam, lParam);
        if (message == m_pVideo->GetKXCCallbackMessage())
            return m_pVideo->OnKXCCallback(wParam, lParam);
        if (message == m_pVideo->GetAudioCallbackMessage())
            return m_pVideo->OnAudioCallback(wParam, lParam);
        if (m_message) {
            // An answer from the sink ends the handling; nullopt lets the message go on to the
            // base class.
            if (const auto answer = m_message(message, wParam, lParam))
                return *answer;
        }
        break;
    }
    return CWidgetWnd::WindowProc(message, wParam, lParam);
}
