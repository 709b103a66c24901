// The video support's binding to the stack: the choice of stack, loading and resolving its
// exports, the telephone line's registration, the user's identity and the orderly end.
#include "panel/CVideoPhoneSupport.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/video/CVideoStackLoader.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "resources/module/PanelWindowIds.h"
#include "uisupport/MessageBox.h"

#include <QDateTime>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";
constexpr const char* kJux1Platform = "Marbek H324 Video KXC";
constexpr const char* kJux2Platform = "Marbek JUX 2.0";
constexpr const char* kAppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vidcall.exe";
constexpr const char* kJux1DefaultDir = "C:\\PROGRA~1\\COMMON~1\\MARBEK~1\\H32X";
constexpr const char* kJux2Key = "SOFTWARE\\Marbek\\Video Phone";
// The stack directory is read into a 500-byte buffer.
constexpr std::size_t kMaxStackDir = 499;

std::string libraryPath(const std::string& directory, const char* name)
{
    return directory + "/" + name + ".DLL";
}

// Fills the table from the library and tells whether the required exports are there. A failure can
// leave it partly filled, so the callers drop the library and empty the table.
template <typename Table> bool resolve(CVideoModule& module, Table& table)
{
    module.Resolve(table);
    return kxvideo::MissingRequired(table).empty();
}

} // namespace

CVideoPhoneSupport::CVideoPhoneSupport(CVideoPanel& panel, CVPUsers& users, CSettings& settings,
                                       CResourceModuleStack& resources, Clock clock)
    : m_panel(panel), m_users(users), m_settings(settings), m_resources(resources),
      m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_tmLastVideoRing = m_clock();
    // RegisterWindowMessage gives the same id to each program that registers the same name, so
    // stack and panel agree on the messages without fixed numbers.
    m_nJUXMessage = RegisterWindowMessage(kxvideo::kJuxCallbackMessage);
    m_nKXCMessage = RegisterWindowMessage(kxvideo::kKxcCallbackMessage);
    m_nAudioMessage = RegisterWindowMessage(kxvideo::kAudioCallbackMessage);
    InitJUX1KXCFunc();
    InitJUX1JUXFunc();
    InitJUX2Func();
}

CVideoPhoneSupport::~CVideoPhoneSupport() = default;

void CVideoPhoneSupport::InitVideoSupport()
{
    m_strVideoPlatform =
        m_settings.GetRegistryLocalString(kPanelKey, "VideoPhonePlatform").value_or("");
    if (m_strVideoPlatform.size() > 255)
        m_strVideoPlatform.resize(255);
    // Stays 0 for an unknown name or a stack that cannot be set up; the methods here take 0 as no
    // stack.
    m_nVideoPlatform = 0;
    // The names are compared byte for byte: another case is another platform.
    if (m_strVideoPlatform == kJux1Platform)
        InitJUX1Support();
    else if (m_strVideoPlatform == kJux2Platform)
        InitJUX2Support();
}

void CVideoPhoneSupport::InitJUX1KXCFunc()
{
    m_kxc = {};
    m_hKXC = 0;
}

void CVideoPhoneSupport::InitJUX1JUXFunc()
{
    m_jux = {};
}

// Forgets the second stack's exports, handles and Internet state without calling the stack, so
// whatever is still open has to be closed first.
void CVideoPhoneSupport::InitJUX2Func()
{
    m_jux2 = {};
    m_hH324 = m_hH323 = 0;
    m_hH324Call = m_hH323Call = 0;
    m_bInternetMode = FALSE;
    m_bH323ReceiveCalls = FALSE;
    // The last call's texts go, except its number suffix.
    for (std::size_t i = 0; i < m_lastCall.size(); ++i) {
        if (i != 3)
            m_lastCall[i].clear();
    }
    m_bH323Unavailable = TRUE;
}

BOOL CVideoPhoneSupport::InitJUX1Support()
{
    std::string directory = kJux1DefaultDir;
    // A registry path of up to 499 characters replaces the default directory; a longer one is
    // ignored.
    if (auto path = m_settings.GetRegistryString(HKEY_LOCAL_MACHINE, kAppPathsKey, "Path");
        path && path->size() <= kMaxStackDir)
        directory = *path;
    CVideoStackLoader& loader = CVideoStackLoader::Installed();
    // Platform 1 needs both libraries with their required exports. If either falls out, the
    // pointers and tables of both are cleared below, so no half of a stack stays behind.
    if ((m_pKXCModule = loader.Load(libraryPath(directory, "KXC")))) {
        if (!resolve(*m_pKXCModule, m_kxc)) {
            m_pKXCModule.reset();
            InitJUX1KXCFunc();
        }
        if ((m_pJUXModule = loader.Load(libraryPath(directory, "JUX"))) &&
            !resolve(*m_pJUXModule, m_jux)) {
            m_pJUXModule.reset();
            InitJUX1JUXFunc();
        }
    }
    if (m_pKXCModule && m_pJUXModule) {
        // Set first because RegisterVideoLine does nothing while m_bVideoFailed is TRUE and picks
        // its branch by the platform.
        m_nVideoPlatform = 1;
        m_bVideoFailed = FALSE;
        RegisterVideoLine();
        // This Register reports success with a nonzero value, unlike RegisterEx of the second
        // stack, where 0 is success.
        return m_jux.Register(m_panel.GetPanelWnd()->GetSafeHwnd(), 0, 0) != 0 ? TRUE : FALSE;
    }
    m_pJUXModule.reset();
    m_pKXCModule.reset();
    InitJUX1KXCFunc();
    InitJUX1JUXFunc();
    return FALSE;
}

BOOL CVideoPhoneSupport::InitJUX2Support()
{
    InitJUX2Func();
    UINT nDetail = 0;
    // The machine's settings may name the stack's directory; else it is the program's own.
    const auto directory =
        m_settings.GetRegistryString(HKEY_LOCAL_MACHINE, kJux2Key, "StackDirectory")
            .value_or(CVideoStackLoader::ModuleDirectory());
    SetState(MARBEKVIDEO_IDLE);
    // An overlong directory is not tried at all and gets the same detail text as a library that
    // could not be loaded.
    if (directory.size() > kMaxStackDir ||
        !(m_pJUXModule = CVideoStackLoader::Installed().Load(libraryPath(directory, "JUX20")))) {
        nDetail = IDS_VIDEO_NOT_INSTALLED;
    } else if (!resolve(*m_pJUXModule, m_jux2)) {
        nDetail = IDS_VIDEO_MISSING_EXPORT;
    } else {
        const CVPUserDetail* user = m_users.GetCurrentUser();
        const CVPUserDetail::Fields none;
        const auto& f = user ? user->GetFields() : none;
        const kxvideo::JUX2Identity who{
            f[CVPUserDetail::FirstName],    f[CVPUserDetail::LastName],
            f[CVPUserDetail::EmailAddress], f[CVPUserDetail::CountryCode],
            f[CVPUserDetail::AreaCode],     f[CVPUserDetail::PhoneNumber],
            f[CVPUserDetail::NumberSuffix]};
        // The stack is given this object as the callback's context, so the object must stay in
        // place until Deregister.
        if (m_jux2.RegisterEx(m_panel.GetPanelWnd()->GetSafeHwnd(),
                              &CVideoPhoneSupport::JUX2Callback, this, who) == 0) {
            m_nVideoPlatform = 2;
            m_bVideoFailed = FALSE;
            return TRUE;
        }
        nDetail = IDS_VIDEO_REGISTRATION_REFUSED;
    }
    // The three failures meet here, with nDetail telling which one it was. The platform is left as
    // it was, 0 when called from InitVideoSupport.
    m_pJUXModule.reset();
    InitJUX2Func();
    Warn(IDS_VIDEO_NOT_AVAILABLE, nDetail);
    return FALSE;
}

void CVideoPhoneSupport::RegisterVideoLine()
{
    if (!m_pJUXModule || m_bVideoFailed)
        return;
    // An earlier registration ends first, so this can be called again after a line change; without
    // a usable line the support is left unregistered.
    UnregisterVideoLine();
    const int nIndex = m_panel.GetVideoLineIndex();
    if (nIndex < 0)
        return;
    if (m_nVideoPlatform == 1) {
        m_hKXC = m_kxc.RegisterVoiceApp(m_panel.GetPanelWnd()->GetSafeHwnd(), nIndex);
    } else if (m_nVideoPlatform == 2) {
        // The handle passes through a local so that m_hH324 takes it only on success;
        // UnregisterVideoLine and IsH324Initialized read nonzero as registered.
        DWORD hStack = 0;
        if (m_jux2.InitializeH324Comm(nIndex, hStack) == 0) {
            m_hH324 = hStack;
            SetState(MARBEKVIDEO_LAUNCHED);
        }
    }
}

void CVideoPhoneSupport::UnregisterVideoLine()
{
    if (m_nVideoPlatform == 1) {
        if (m_pKXCModule && m_hKXC != 0) {
            m_kxc.DeRegisterVoiceApp(m_hKXC);
            m_hKXC = 0;
        }
    } else if (m_nVideoPlatform == 2 && m_pJUXModule && !m_bVideoFailed && m_hH324 != 0) {
        // The panel is disabled during the shutdown. The call is hung up before the line's handle
        // is released, and the handle is zeroed so that a second call skips this block.
        m_panel.EnablePanel(FALSE);
        HangupH324Call();
        m_jux2.DeinitializeComm(m_hH324);
        m_hH324 = 0;
        m_panel.EnablePanel(TRUE);
    }
}

void CVideoPhoneSupport::EndVideoSupport()
{
    if (m_nVideoPlatform == 1) {
        // JUX is ended first, and the KXC library stays loaded until UnregisterVideoLine has given
        // back its handle through it.
        if (m_pJUXModule) {
            m_jux.Exit();
            m_jux.Deregister();
            m_pJUXModule.reset();
            InitJUX1JUXFunc();
        }
        if (m_pKXCModule) {
            UnregisterVideoLine();
            m_pKXCModule.reset();
            InitJUX1KXCFunc();
        }
    } else if (m_nVideoPlatform == 2 && m_pJUXModule) {
        EnableVideoButtons(FALSE);
        // Work is undone from the inside out: Internet, telephone line, registration, library.
        // InitJUX2Func comes after them because it zeroes the handles the earlier steps test.
        if (m_hH323 != 0)
            DisconnectFromInternet();
        UnregisterVideoLine();
        m_jux2.Deregister();
        m_pJUXModule.reset();
        InitJUX2Func();
        EnableVideoButtons(TRUE);
    }
    // Cleared last, since UnregisterVideoLine chooses its branch by it; a second EndVideoSupport
    // then does nothing.
    m_nVideoPlatform = 0;
}

BOOL CVideoPhoneSupport::ChangeStackUserInfo()
{
    if (!IsJUX2Ready())
        return FALSE;
    const CVPUserDetail* user = m_users.GetCurrentUser();
    if (!user)
        return FALSE;
    const auto& f = user->GetFields();
    // The fields go in the same order as in InitJUX2Support, so the two have to change together.
    const kxvideo::JUX2Identity who{f[CVPUserDetail::FirstName],    f[CVPUserDetail::LastName],
                                    f[CVPUserDetail::EmailAddress], f[CVPUserDetail::CountryCode],
                                    f[CVPUserDetail::AreaCode],     f[CVPUserDetail::PhoneNumber],
                                    f[CVPUserDetail::NumberSuffix]};
    return m_jux2.ChangeUserInfo(who) == 0 ? TRUE : FALSE;
}

BOOL CVideoPhoneSupport::IsH324Initialized() const
{
    // A kept handle is not enough: the stack must also answer the query with a nonzero value.
    return m_nVideoPlatform == 2 && m_hH324 != 0 && m_jux2.QueryComm && m_jux2.QueryComm(2) != 0
               ? TRUE
               : FALSE;
}

void CVideoPhoneSupport::ShowVideoPhone(BOOL bShow)
{
    if (m_nVideoPlatform == 2 && m_jux2.ShowVideo)
        m_jux2.ShowVideo(bShow);
}

bool CVideoPhoneSupport::IsJUX2Ready() const
{
    return m_nVideoPlatform == 2 && m_pJUXModule && !m_bVideoFailed;
}

std::string CVideoPhoneSupport::LoadText(UINT nStringId) const
{
    return m_resources.Current().LoadString(nStringId).value_or(std::string());
}

void CVideoPhoneSupport::Warn(UINT nMessageId, UINT nDetailId, UINT nMoreId)
{
    std::string text = LoadText(nMessageId);
    // Ids of 0 are skipped: a message with one detail becomes the message, an empty line and the
    // detail.
    for (UINT nId : {nDetailId, nMoreId}) {
        if (nId != 0)
            text += "\n\n" + LoadText(nId);
    }
    MessageBoxText(m_panel.GetPanelWnd(), text, 0, MB_ICONWARNING);
}
