/*
 * Runs one video call at a time for the control panel, either over SIP through CVideoSipAgent or
 * as video added to a voice call on the telephone line. The panel drives it through the table
 * Resolve fills and hears back through the callback given to RegisterEx, by way of Notify. The SIP
 * side needs RegisterEx, then InitializeH323, before a call; InitializeH324 attaches the line
 * side. m_nCall names the call that sound, levels and pictures belong to, 0 meaning none, and
 * connected or ended reports for another call are dropped. While video runs, a timer drives
 * SendPicture from source through encoder and packetiser to whichever side holds the call.
 */
#include "platform/video/CVideoStack.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/line/sip/CSipAccountStore.h"
#include "platform/line/sip/CSipLineKind.h"
#include "platform/registry/CRegistry.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/video/CVideoCallSound.h"
#include "platform/video/CVideoPictureSource.h"
#include "platform/video/CVideoWindow.h"
#include "platform/video/CVp8Decoder.h"
#include "platform/video/CVp8Encoder.h"
#include "platform/video/CVp8Packetiser.h"
#include "platform/video/VideoFrames.h"

#include <QString>
#include <cstring>

namespace {

constexpr const char* kPanelKey = "\\ControlPanel";

// The stack's refusals, as the panel reads them.
constexpr int kDone = 0;
constexpr int kFailed = -1;
// Returned by InitializeH323 alone, when the agent cannot take its address and port; the other
// refusals here are kFailed.
constexpr int kNotReachable = -10;

// The telephone line side's call handles, apart from the Internet side's.
constexpr std::uint32_t kLineCallBase = 0x32400000;

// Where the stack listens is the computer's (the machine hive); the picture and the camera are
// the user's choice (the user hive).
std::string machineSetting(const char* name)
{
    // A missing value and an empty one look the same to the callers, which put their default in
    // place of both.
    return kxhelpGetRegistryLocalString(kPanelKey, name).value_or("");
}

std::string userSetting(const char* name)
{
    return kxhelpGetRegistryUserString(kPanelKey, name).value_or("");
}

// Writes one 32-bit field in the machine's own byte order. memcpy keeps it independent of
// alignment; nothing checks the range, so the record must already be at least offset + 4 bytes
// long.
void put32(std::vector<BYTE>& record, std::size_t offset, DWORD value)
{
    std::memcpy(record.data() + offset, &value, sizeof(value));
}

} // namespace

CVideoStack::CVideoStack(std::unique_ptr<CSipServices> sip) : m_pSip(std::move(sip))
{
    // Whole milliseconds by integer division: 15 frames a second would give 66 ms, slightly faster
    // than asked. RTP timestamps come from m_clock and not from counting ticks, so the rounding
    // does not add up.
    m_sendTimer.setInterval(1000 / kFramesPerSecond);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { SendPicture(); });
}

CVideoStack::~CVideoStack()
{
    Deregister();
}

// Turns what the panel gives as an address into a SIP URI, or an empty string that MakeCall
// refuses. Blanks, line breaks, quotes and angle brackets are turned away first, as they would end
// or split the URI inside a SIP header.
std::string CVideoStack::CallUri(int nAddressType, const std::string& address)
{
    if (address.empty() || address.find_first_of(" \t\r\n<>\"") != std::string::npos)
        return {};
    switch (nAddressType) {
    case kxvideo::kAddressNetwork:
        // The scheme is added only where it is absent: "pc7" becomes "sip:pc7", while "sip:pc7"
        // stays as it is.
        return address.rfind("sip:", 0) == 0 ? address : "sip:" + address;
    case kxvideo::kAddressEmail:
        // An e-mail address is a SIP address at the same domain.
        return address.find('@') == std::string::npos || address.rfind("sip:", 0) == 0
                   ? std::string()
                   : "sip:" + address;
    default:
        return {};
    }
}

// Joins the parts into one international number, keeping digits only: country "1", area "(555)"
// and number "01-23" give "+15550123". The area may be empty, but without digits in the country or
// the number the result is empty and MakeTelephoneCall refuses it.
std::string CVideoStack::TelephoneNumber(std::string_view country, std::string_view area,
                                         std::string_view number)
{
    const auto digits = [](std::string_view text) {
        std::string kept;
        for (const char c : text)
            if (c >= '0' && c <= '9')
                kept.push_back(c);
        return kept;
    };
    const std::string countryDigits = digits(country);
    const std::string numberDigits = digits(number);
    if (countryDigits.empty() || numberDigits.empty())
        return {};
    return "+" + countryDigits + digits(area) + numberDigits;
}

// Fills the panel's function table. The entries hold this object's pointer, so the table must not
// be called once the stack is destroyed.
void CVideoStack::Resolve(kxvideo::JUX2Exports& t)
{
    t.Register = [] { return kFailed; }; // only the registration with a callback is offered
    t.RegisterEx = [this](HWND, kxvideo::JUX2Callback callback, void* context,
                          const kxvideo::JUX2Identity& who) {
        return RegisterEx(callback, context, who);
    };
    t.ChangeUserInfo = [this](const kxvideo::JUX2Identity& who) { return ChangeUserInfo(who); };
    t.Deregister = [this] { Deregister(); };
    t.InitializeH324Comm = [this](int index, DWORD& stack) { return InitializeH324(index, stack); };
    t.InitializeH323CommEx = [this](DWORD& stack, BOOL receive) {
        return InitializeH323(stack, receive);
    };
    t.DeinitializeComm = [this](DWORD stack) { Deinitialize(stack); };
    // The telephone line side is usable where the registered line carries video.
    t.QueryComm = [this](int side) { return side == 2 && m_pLinePath ? 1 : 0; };
    // The line's own call state says whether a voice call is up.
    t.CommCtl = [](DWORD, int) {};
    t.MakeCallEx = [this](DWORD stack, std::string_view address, std::string_view country,
                          std::string_view area, std::string_view number, std::string_view,
                          int type, int media, DWORD& call, int) {
        // The stack is looked at before the address type, because a call on the line side dials
        // nothing: MakeLineCall insists on an empty address and ignores the telephone parts.
        if (stack == kH324Stack)
            return MakeLineCall(std::string(address), media, call);
        return type == kxvideo::kAddressTelephone
                   ? MakeTelephoneCall(stack, TelephoneNumber(country, area, number), media, call)
                   : MakeCall(stack, std::string(address), type, media, call);
    };
    t.AnswerCall = [this](DWORD call, int choice) { return AnswerCall(call, choice); };
    t.ChangeCall = [this](DWORD call, int media) { return ChangeCall(call, media); };
    t.EndCall = [this](DWORD call) { return EndCall(call); };
    t.SetVolume = [this](DWORD call, WORD value) {
        // Levels gives null unless the handle is the current call and its sound is up, so a change
        // before the call connects returns kFailed and is not kept for later.
        CLineSoundLevels* levels = Levels(call);
        if (levels)
            levels->setVolume(value);
        ShowLevels();
        return levels ? kDone : kFailed;
    };
    t.SetMic = [this](DWORD call, WORD value) {
        CLineSoundLevels* levels = Levels(call);
        if (levels)
            levels->setMicrophone(value);
        ShowLevels();
        return levels ? kDone : kFailed;
    };
    t.GetVolume = [this](DWORD call, WORD& value) {
        const CLineSoundLevels* levels = Levels(call);
        // On failure the caller's value is left untouched.
        if (levels)
            value = levels->volume();
        return levels ? kDone : kFailed;
    };
    t.GetMic = [this](DWORD call, WORD& value) {
        const CLineSoundLevels* levels = Levels(call);
        if (levels)
            value = levels->microphone();
        return levels ? kDone : kFailed;
    };
    t.SetMuteState = [this](DWORD call, int state) {
        CLineSoundLevels* levels = Levels(call);
        // Every state other than kMuted unmutes.
        if (levels)
            levels->setMuted(state == kxvideo::kMuted);
        ShowLevels();
        return levels ? kDone : kFailed;
    };
    t.GetMuteState = [this] {
        // No handle is passed here, so the answer is for the current call, and kFailed when it has
        // no levels.
        const CLineSoundLevels* levels = Levels(m_nCall);
        return !levels ? kFailed : levels->muted() ? kxvideo::kMuted : kxvideo::kUnmuted;
    };
    t.PauseVideo = [this] {
        // A toggle, not a setter: a second call resumes. The send timer runs on meanwhile and
        // SendPicture returns early, so resuming needs no restart.
        m_bPaused = !m_bPaused;
        return kDone;
    };
    t.GetPauseVideoSetting = [this] { return m_bPaused ? 1 : 0; };
    t.GetShowVideoSetting = [this] { return m_pWindow && m_pWindow->isVisible() ? 1 : 0; };
    t.MoveVideo = [this] {
        if (m_pWindow)
            m_pWindow->raise();
        return kDone;
    };
    t.ShowVideo = [this](BOOL show) { ShowVideo(show); };
}

// Keeps the callback and its context until Deregister, so both must stay valid that long. Every
// agent event is wired before the agent is made; being queued to this object's thread, they may
// touch its members without locks.
int CVideoStack::RegisterEx(kxvideo::JUX2Callback callback, void* context,
                            const kxvideo::JUX2Identity& who)
{
    m_callback = callback;
    m_pCallbackContext = context;
    CVideoSipAgent::Events events;
    events.callOffered = [this](std::uint32_t call, bool offered, int media, std::string caller) {
        OnOffered(call, offered, media, caller);
    };
    events.mediaOffered = [this](std::uint32_t call, int media) {
        // Only a change to the running call is passed on. It goes out as an offer under the same
        // handle, which is how AnswerCall later tells it from a new call; the caller's text is
        // empty.
        if (call == m_nCall)
            Notify(kxvideo::kNotifyOffer, 0,
                   OfferRecord(kH323Stack, call, true, media, std::string()));
    };
    events.connected = [this](std::uint32_t call, int media) { OnConnected(call, media); };
    events.ended = [this](std::uint32_t call, int media, CVideoSipAgent::EndReason reason) {
        OnEnded(call, media, reason);
    };
    events.pictureReceived = [this](const QImage& picture) {
        // Pictures are queued, so some can arrive after the call ended; without the m_nCall test
        // they would fill the window again after Clear.
        if (m_pWindow && m_nCall != 0)
            m_pWindow->SetFarPicture(picture);
    };
    events.soundHeard = [this](std::vector<std::int16_t> samples) {
        if (m_pSound)
            m_pSound->Heard(samples);
    };
    events.keyFrameWanted = [this] {
        if (m_pEncoder)
            m_pEncoder->RequestKeyFrame();
    };
    m_pAgent = std::make_unique<CVideoSipAgent>(this, std::move(events));
    return ChangeUserInfo(who);
}

// Builds the SIP identity from the panel's user details. Needs the agent, so it fails before
// RegisterEx, which itself ends by calling it.
int CVideoStack::ChangeUserInfo(const kxvideo::JUX2Identity& who)
{
    if (!m_pAgent)
        return kFailed;
    // The name the calls carry, and the user part of their address: the e-mail address's, else
    // the telephone number.
    CVideoSipAgent::Identity identity;
    identity.m_strDisplayName = std::string(who.first);
    if (!who.last.empty())
        identity.m_strDisplayName +=
            (identity.m_strDisplayName.empty() ? "" : " ") + std::string(who.last);
    const std::string email(who.email);
    // Without an '@' find gives npos and substr keeps the whole text, so a bare user name works as
    // well as a full e-mail address.
    identity.m_strUser = email.substr(0, email.find('@'));
    if (identity.m_strUser.empty())
        identity.m_strUser = std::string(who.number);
    // Only what a SIP user part and a quoted display name may hold.
    std::erase_if(identity.m_strUser, [](char c) {
        return !(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.!~*'()+", c));
    });
    std::erase_if(identity.m_strDisplayName, [](char c) {
        return c == '"' || c == '\\' || c == '\r' || c == '\n' || c == '<' || c == '>';
    });
    m_pAgent->SetIdentity(std::move(identity));
    return kDone;
}

// Takes everything down, and does no harm when repeated, as the destructor may do after the panel.
// The order matters: the send timer and the sound both call m_pAgent without testing it, so they
// must be gone before the agent is.
void CVideoStack::Deregister()
{
    Deinitialize(kH324Stack);
    StopSending();
    m_pSound.reset();
    if (m_pAgent)
        m_pAgent->Stop();
    m_pAgent.reset();
    m_pWindow.reset();
    // Notify tests this pointer, so nothing reaches the panel from here on.
    m_callback = nullptr;
    m_bH323 = false;
    m_nCall = 0;
}

// Starts the agent listening with the machine's settings. The stack number and m_bH323 are set
// only on success; m_bH323 being true therefore implies that m_pAgent exists, which MakeCall,
// MakeTelephoneCall and Deinitialize rely on.
int CVideoStack::InitializeH323(DWORD& stack, BOOL bReceiveCalls)
{
    if (!m_pAgent)
        return kFailed;
    const std::string address = machineSetting("VideoSipAddress");
    const std::string port = machineSetting("VideoSipPort");
    bool bPortOk = false;
    const uint nPort = QString::fromStdString(port).toUInt(&bPortOk);
    // An empty address listens on all IPv4 interfaces. A port that is empty, not a number or above
    // 65535 falls back to kDefaultSipPort: "70000" parses but fails the range test.
    if (!m_pAgent->Start(address.empty() ? "0.0.0.0" : address,
                         bPortOk && nPort < 65536 ? static_cast<std::uint16_t>(nPort)
                                                  : kDefaultSipPort,
                         bReceiveCalls != FALSE))
        return kNotReachable;
    m_bH323 = true;
    stack = kH323Stack;
    return kDone;
}

// Attaches to the telephone line with the given index and listens to its video path if it has one.
int CVideoStack::InitializeH324(int nLineIndex, DWORD& stack)
{
    // Lets go of an earlier line first; otherwise initialising twice on one path would connect
    // each signal twice and handle every packet double.
    Deinitialize(kH324Stack);
    CTapiLine line;
    // The sign is tested before the cast, which would turn -1 into a very large index.
    if (nLineIndex < 0 || !line.FindLineIndex(static_cast<DWORD>(nLineIndex)))
        return kFailed;
    m_pLineDevice = line.GetDevice();
    m_pLinePath = m_pLineDevice ? m_pLineDevice->videoPath() : nullptr;
    if (CLineVideoPath* path = m_pLinePath) {
        // Queued: the panel hears of them from the event loop, never inside an export.
        connect(path, &CLineVideoPath::opened, this, &CVideoStack::OnLineOpened,
                Qt::QueuedConnection);
        connect(path, &CLineVideoPath::refused, this, &CVideoStack::OnLineRefused,
                Qt::QueuedConnection);
        connect(path, &CLineVideoPath::offered, this, &CVideoStack::OnLineOffered,
                Qt::QueuedConnection);
        connect(path, &CLineVideoPath::closed, this, &CVideoStack::OnLineClosed,
                Qt::QueuedConnection);
        // Not queued, unlike the four above: packets emitted on this object's thread are handled
        // at once, and they report nothing to the panel.
        connect(path, &CLineVideoPath::packetReceived, this, &CVideoStack::OnLinePacket);
        connect(path, &CLineVideoPath::keyFrameWanted, this, [this] {
            if (m_pEncoder && IsLineCall(m_nCall))
                m_pEncoder->RequestKeyFrame();
        });
    }
    // Registered also without video, which JUX2_QueryComm then says.
    stack = kH324Stack;
    return kDone;
}

// Shuts one side down and leaves the other's connection in place. On the line side the call is
// ended while the path is still known, because EndCall needs it to remove the video.
void CVideoStack::Deinitialize(DWORD stack)
{
    if (stack == kH324Stack) {
        if (m_nLineCall != 0)
            (void)EndCall(m_nLineCall);
        if (m_pLinePath)
            m_pLinePath->disconnect(this);
        m_pLinePath = nullptr;
        m_pLineDevice = nullptr;
        m_nLineOffer = 0;
        return;
    }
    if (stack != kH323Stack || !m_bH323)
        return;
    StopSending();
    m_pSound.reset();
    // The agent is stopped but not destroyed, as InitializeH323 starts the same object and only
    // RegisterEx makes one.
    m_pAgent->Stop();
    m_bH323 = false;
    m_nCall = 0;
    ShowLevels();
}

// Places a call to a network or e-mail address. It refuses while another call is held, so the
// caller must end that one first.
int CVideoStack::MakeCall(DWORD stack, const std::string& address, int nAddressType, int nMediaType,
                          DWORD& call)
{
    if (stack != kH323Stack || !m_bH323 || m_nCall != 0)
        return kFailed;
    const std::string uri = CallUri(nAddressType, address);
    if (uri.empty())
        return kFailed;
    // Call returns its handle at once and events arrive later from the event loop, so m_nCall is
    // set before OnConnected or OnEnded compares against it.
    m_nCall = m_pAgent->Call(uri, nMediaType);
    call = m_nCall;
    return kDone;
}

int CVideoStack::MakeLineCall(const std::string& address, int nMediaType, DWORD& call)
{
    // Only video added to a voice call that is up: the line places no call of its own here.
    CLineVideoPath* path = m_pLinePath;
    if (!path || !m_pLineDevice ||
        m_pLineDevice->callState() != CLineDevice::CallState::Connected || m_nCall != 0 ||
        !address.empty() || nMediaType != kxvideo::kMediaAudioVideo)
        return kFailed;
    // The handle is made here, since the line has none for its video: with a counter of 1 it is
    // 0x32400001. It is stored before request(), so that the answer finds its call.
    m_nCall = m_nLineCall = kLineCallBase + m_nNextLineCall++;
    m_nLineOffer = 0;
    call = m_nCall;
    path->request();
    return kDone;
}

// Dials a telephone number through a SIP account. The account's own address and the number called
// are both built with its registrar, so the number is dialled at that provider.
int CVideoStack::MakeTelephoneCall(DWORD stack, const std::string& number, int nMediaType,
                                   DWORD& call)
{
    if (stack != kH323Stack || !m_bH323 || m_nCall != 0 || number.empty())
        return kFailed;
    std::string password;
    const std::optional<SipAccount> account = TelephoneAccount(password);
    if (!account)
        return kFailed;
    const std::string registrar = account->m_strRegistrar.toStdString();
    CVideoSipAgent::Account through;
    through.m_strAor = dialUri(account->m_strUser.toStdString(), registrar);
    through.m_strUser = account->m_strUser.toStdString();
    through.m_strAuthUser = account->authUser().toStdString();
    through.m_strPassword = std::move(password);
    through.m_strRegistrar = registrar;
    through.m_strOutboundProxy = account->m_strOutboundProxy.toStdString();
    through.m_transport = account->m_transport;
    through.m_strTlsCaFile = account->m_strTlsCaFile.toStdString();
    m_nCall = m_pAgent->Call(dialUri(number, registrar), nMediaType, std::move(through));
    call = m_nCall;
    return kDone;
}

// Picks the account for telephone calls and puts its password in the out parameter. Gives nothing
// when the user hive, the accounts or the password store cannot be read.
std::optional<SipAccount> CVideoStack::TelephoneAccount(std::string& password)
{
    auto hive = kx::CRegistry::open(kx::Hive::User);
    if (!hive)
        return std::nullopt;
    const std::vector<SipAccount> accounts =
        CSipAccountStore(*hive.value(), CSipLineKind::AccountsKey()).load();
    if (accounts.empty())
        return std::nullopt;
    // The product line's account, when the product line is one.
    const QString productLine = QString::fromStdString(kxhelpGetConfigString(
        "", "TapiLineName", kxhelpGetRegistryLocalString("", "TapiLineName").value_or("")));
    auto chosen = std::find_if(accounts.begin(), accounts.end(), [&](const SipAccount& account) {
        return account.m_strLineName.compare(productLine, Qt::CaseInsensitive) == 0;
    });
    // With no account named like the product line, the first stored one is used; the list is known
    // not to be empty here.
    if (chosen == accounts.end())
        chosen = accounts.begin();
    auto keeper = m_pSip->makePasswordStore(CSipLineKind::PasswordDirectory());
    if (!keeper)
        return std::nullopt;
    auto stored = keeper.value()->lookup(chosen->m_strLineName);
    if (!stored)
        return std::nullopt;
    // A failed lookup has already stopped the call, but an account with no stored password goes on
    // with an empty one.
    password = stored.value().value_or(std::string());
    return *chosen;
}

// Answers a line offer, a new SIP call or a media change in the running SIP call. With m_nCall at
// 7, accepting 7 answers its media offer, accepting 9 fails, and declining 9 reaches the agent
// while call 7 goes on.
int CVideoStack::AnswerCall(DWORD call, int nChoice)
{
    const bool bAccept = nChoice == kxvideo::kAnswerAccept;
    if (call != 0 && call == m_nLineOffer) {
        m_nLineOffer = 0;
        if (bAccept && (m_nCall != 0 || !m_pLinePath))
            return kFailed;
        if (bAccept)
            m_nCall = m_nLineCall = call;
        if (m_pLinePath)
            m_pLinePath->answerOffer(bAccept);
        return kDone;
    }
    if (!m_pAgent || call == 0)
        return kFailed;
    if (bAccept && m_nCall == 0)
        m_nCall = call; // the offered call becomes the stack's
    if (call != m_nCall && bAccept)
        return kFailed;
    m_pAgent->Answer(call, bAccept);
    return kDone;
}

// Asks for the running SIP call's media to change. Dropping video stops the sending at once, while
// adding it starts nothing here: OnConnected starts it when the call is reported with video.
int CVideoStack::ChangeCall(DWORD call, int nMediaType)
{
    // A call on the telephone line is its video alone: ending it is its change to voice.
    if (call == 0 || call != m_nCall || IsLineCall(call))
        return kFailed;
    if (nMediaType != kxvideo::kMediaAudioVideo)
        StopSending();
    m_pAgent->ChangeMedia(call, nMediaType);
    return kDone;
}

int CVideoStack::EndCall(DWORD call)
{
    // 0 is tested by itself because an idle stack has m_nCall at 0, and a zero handle would
    // otherwise match it.
    if (call == 0 || call != m_nCall)
        return kFailed;
    StopSending();
    m_pSound.reset();
    if (IsLineCall(call)) {
        m_nLineCall = 0;
        m_pLineDecoder.reset();
        if (m_pLinePath)
            m_pLinePath->remove(); // the voice call goes on
    } else {
        m_pAgent->End(call);
    }
    // Cleared before ShowLevels, which reads it, so the window shows no levels. No ended notice is
    // sent from here, and a later SIP report for this handle is dropped by OnEnded.
    m_nCall = 0;
    if (m_pWindow)
        m_pWindow->Clear();
    ShowLevels();
    return kDone;
}

// The window is made on first showing and then only hidden, so it goes on receiving the far end's
// pictures while out of sight.
void CVideoStack::ShowVideo(BOOL bShow)
{
    if (!bShow) {
        if (m_pWindow)
            m_pWindow->hide();
        return;
    }
    if (!m_pWindow) {
        // What the user changes in the window acts on the call and is told to the panel.
        CVideoWindow::Changes changes;
        changes.volume = [this](std::uint16_t value) {
            if (CLineSoundLevels* levels = Levels(m_nCall)) {
                levels->setVolume(value);
                // The level travels in the high word of the parameter: 0x8000 is sent as
                // 0x80000000. Only changes made in the window are notified; the panel's own
                // SetVolume is not echoed back to it.
                Notify(kxvideo::kNotifySpeakerVolume, DWORD(value) << 16);
            }
        };
        changes.microphone = [this](std::uint16_t value) {
            if (CLineSoundLevels* levels = Levels(m_nCall)) {
                levels->setMicrophone(value);
                Notify(kxvideo::kNotifyMicrophoneGain, DWORD(value) << 16);
            }
        };
        changes.mute = [this](bool bMuted) {
            if (CLineSoundLevels* levels = Levels(m_nCall)) {
                levels->setMuted(bMuted);
                Notify(kxvideo::kNotifyMute,
                       static_cast<DWORD>(bMuted ? kxvideo::kMuted : kxvideo::kUnmuted));
            }
        };
        m_pWindow = std::make_unique<CVideoWindow>(std::move(changes));
        m_nPictureKey = 0; // the self view is drawn with the next picture sent
        ShowLevels();
    }
    m_pWindow->show();
    m_pWindow->raise();
}

void CVideoStack::OnOffered(std::uint32_t call, bool bOffered, int nMediaType,
                            const std::string& caller)
{
    // A caller can give up after AnswerCall made the call the stack's but before it connected.
    // Without this reset m_nCall would stay taken and later calls would be refused.
    if (!bOffered && call == m_nCall)
        m_nCall = 0;
    Notify(kxvideo::kNotifyOffer, 0, OfferRecord(kH323Stack, call, bOffered, nMediaType, caller));
}

// Starts what the connected call's media needs, then tells the panel. It also copes with a
// repeated report for the same call: existing sound is kept, and sending starts or stops to fit
// the new media.
void CVideoStack::OnConnected(std::uint32_t call, int nMediaType)
{
    if (call != m_nCall)
        return;
    if (!m_pSound)
        m_pSound =
            std::make_unique<CVideoCallSound>(m_soundCard, [this](std::vector<std::int16_t> frame) {
                // Needs the agent, which is why the sound is always dropped before the agent is.
                m_pAgent->SendSound(std::move(frame));
            });
    ShowLevels();
    if (nMediaType == kxvideo::kMediaAudioVideo) {
        StartSending();
    } else {
        // A voice call: the window keeps no picture of the video that ended.
        StopSending();
        if (m_pWindow)
            m_pWindow->Clear();
    }
    // The first four bytes stay zero; the call is at offset 4 and the media at 8, the same places
    // NotifyEnded uses.
    std::vector<BYTE> record(12, 0);
    put32(record, 4, call);
    put32(record, 8, static_cast<DWORD>(nMediaType));
    Notify(kxvideo::kNotifyConnected, 0, std::move(record));
}

void CVideoStack::OnEnded(std::uint32_t call, int nMediaType, CVideoSipAgent::EndReason reason)
{
    if (call != m_nCall)
        return;
    StopSending();
    m_pSound.reset();
    // The stack is idle before the panel hears of the end, so its callback may place the next call
    // straight away.
    m_nCall = 0;
    if (m_pWindow)
        m_pWindow->Clear();
    ShowLevels();
    NotifyEnded(call, nMediaType, static_cast<DWORD>(reason));
}

void CVideoStack::OnLineOpened()
{
    if (!IsLineCall(m_nCall))
        return;
    // A new depacketiser and decoder for each opening, so that no half-built frame or reference
    // picture is carried over from an earlier call.
    m_lineDepacketiser = CVp8Depacketiser();
    m_pLineDecoder = CVp8Decoder::Create();
    // No CVideoCallSound is made here, as the voice call on the line already carries the sound.
    StartSending();
    ShowLevels();
    std::vector<BYTE> record(12, 0);
    put32(record, 4, m_nCall);
    put32(record, 8, kxvideo::kMediaAudioVideo);
    Notify(kxvideo::kNotifyConnected, 0, std::move(record));
}

void CVideoStack::OnLineRefused()
{
    if (!IsLineCall(m_nCall))
        return;
    // Takes the handle for the notice and frees the stack in one step. There is no sending to
    // stop, because that begins only in OnLineOpened.
    const std::uint32_t call = std::exchange(m_nCall, 0);
    m_nLineCall = 0;
    NotifyEnded(call, kxvideo::kMediaAudioVideo,
                static_cast<DWORD>(CVideoSipAgent::EndReason::Refused));
}

void CVideoStack::OnLineOffered()
{
    // One call at a time: an offer while another runs is declined unasked.
    if (!m_pLinePath)
        return;
    if (m_nCall != 0) {
        m_pLinePath->answerOffer(false);
        return;
    }
    // The offer has a handle but does not become m_nCall until it is accepted, so the panel can
    // still place a SIP call meanwhile.
    m_nLineOffer = kLineCallBase + m_nNextLineCall++;
    Notify(kxvideo::kNotifyOffer, 0,
           OfferRecord(kH324Stack, m_nLineOffer, true, kxvideo::kMediaAudioVideo, std::string()));
}

// Covers both an offer withdrawn before it was answered and a running video call that closed.
void CVideoStack::OnLineClosed()
{
    if (const std::uint32_t offer = std::exchange(m_nLineOffer, 0))
        Notify(kxvideo::kNotifyOffer, 0,
               OfferRecord(kH324Stack, offer, false, kxvideo::kMediaAudioVideo, std::string()));
    if (!IsLineCall(m_nCall))
        return;
    const std::uint32_t call = std::exchange(m_nCall, 0);
    m_nLineCall = 0;
    m_pLineDecoder.reset();
    StopSending();
    if (m_pWindow)
        m_pWindow->Clear();
    ShowLevels();
    // The reason 0 is none of the EndReason values, which start at 1; it marks a call that had
    // been up and not one that failed to connect.
    NotifyEnded(call, kxvideo::kMediaAudioVideo, 0);
}

// Feeds one packet to the depacketiser, which gives a frame once one is whole. The path is used
// untested because Deinitialize disconnects it before forgetting it.
void CVideoStack::OnLinePacket(const CLineVideoPath::Packet& packet)
{
    if (!IsLineCall(m_nCall) || !m_pLineDecoder)
        return;
    if (const auto frame = m_lineDepacketiser.Push(packet.m_nSequence, packet.m_nTimestamp,
                                                   packet.m_bMarker, packet.m_payload)) {
        if (auto picture = m_pLineDecoder->Decode(frame->m_data); picture && m_pWindow)
            m_pWindow->SetFarPicture(*picture);
    }
    // A lost frame asks for a key frame, at most every so often.
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    // With the last request at 1000 ms, a loss seen at 1400 asks for nothing and one seen at 1500
    // asks again. This keeps a run of losses from flooding the far end with requests.
    if (m_lineDepacketiser.TakeLoss() &&
        now - m_nLastKeyFrameRequest >= CVideoSipAgent::kKeyFrameRequestMs) {
        m_nLastKeyFrameRequest = now;
        m_pLinePath->requestKeyFrame();
    }
}

// Builds whatever part of the sending chain is missing and starts the timer. The source is remade
// after each StopSending, so a changed picture file or camera setting takes effect at the next
// start.
void CVideoStack::StartSending()
{
    if (!m_pSource)
        m_pSource = std::make_unique<CVideoPictureSource>(
            QString::fromStdString(userSetting("VideoPictureFile")),
            QString::fromStdString(userSetting("VideoCamera")));
    if (!m_pEncoder)
        m_pEncoder = CVp8Encoder::Create(kWidth, kHeight, kFramesPerSecond, kKilobitsPerSecond);
    // Asked for even when the encoder already existed, since a far end that starts receiving now
    // has no earlier frame to decode from.
    m_pEncoder->RequestKeyFrame();
    if (!m_pPacketiser)
        m_pPacketiser = std::make_unique<CVp8Packetiser>();
    // Started once and never reset here, so timestamps keep rising from one call to the next;
    // OnLinePacket measures its request interval on the same clock.
    if (!m_clock.isValid())
        m_clock.start();
    m_sendTimer.start();
}

// One timer tick: fetches the current picture, converts it if it is new, then encodes and sends
// it. An unchanged picture is still encoded each time, so a key frame asked for can go out.
void CVideoStack::SendPicture()
{
    if (!m_pSource || !m_pEncoder || m_bPaused)
        return;
    const QImage picture = m_pSource->Current();
    if (picture.isNull())
        return; // no camera: the far end's picture only
    // A picture file, or a camera that shows the same frame again, is converted once.
    if (picture.cacheKey() != m_nPictureKey) {
        m_nPictureKey = picture.cacheKey();
        m_frame = I420FromImage(picture, kWidth, kHeight);
        // The colour planes have half the width, so 320 pixels a row mean 160 bytes in each;
        // kWidth has to be even for these strides to hold.
        if (m_pWindow)
            m_pWindow->SetSelfPicture(ImageFromI420(m_frame.m_nWidth, m_frame.m_nHeight,
                                                    m_frame.m_y.data(), m_frame.m_nWidth,
                                                    m_frame.m_u.data(), m_frame.m_nWidth / 2,
                                                    m_frame.m_v.data(), m_frame.m_nWidth / 2));
    }
    const std::vector<std::uint8_t> encoded = m_pEncoder->Encode(m_frame);
    if (encoded.empty())
        return;
    // 90 ticks a millisecond, so one second is 90000. The product is computed in 64 bits and the
    // cast wraps it after about 13 hours, as RTP timestamps are expected to do.
    const auto timestamp =
        static_cast<std::uint32_t>(m_clock.elapsed() * (CVideoSipAgent::kVideoClockRate / 1000));
    if (IsLineCall(m_nCall)) {
        if (m_pLinePath)
            m_pLinePath->send(m_pPacketiser->Packetise(encoded), timestamp);
    } else {
        m_pAgent->SendVideo(m_pPacketiser->Packetise(encoded), timestamp);
    }
}

// The one place that decides whose levels apply: the line device's for an open line video call,
// the call sound's for a connected SIP call. Null means there are none, and callers must test for
// it.
CLineSoundLevels* CVideoStack::Levels(DWORD call) const
{
    if (call == 0 || call != m_nCall)
        return nullptr;
    // A line's video call sounds through the line, whose call has the levels.
    if (IsLineCall(call))
        return m_pLineDevice && m_pLinePath && m_pLinePath->isOpen() ? &m_pLineDevice->soundLevels()
                                                                     : nullptr;
    return m_pSound ? &m_pSound->Levels() : nullptr;
}

void CVideoStack::StopSending()
{
    m_sendTimer.stop();
    // No picture to be sent has key 0, as null images are turned away earlier, so the next start
    // converts its first picture and draws the self view again.
    m_nPictureKey = 0;
    m_pEncoder.reset();
    m_pSource.reset();
}

// Calls the panel directly, on the current thread. The record belongs to this call, so the
// callback must copy whatever it wants to keep after returning.
void CVideoStack::Notify(WORD code, DWORD param, std::vector<BYTE> record)
{
    if (m_callback)
        m_callback(code, param, record.data(), record.size(), m_pCallbackContext);
}

void CVideoStack::NotifyEnded(std::uint32_t call, int nMediaType, DWORD reason)
{
    std::vector<BYTE> record(16, 0);
    put32(record, 4, call);
    put32(record, 8, static_cast<DWORD>(nMediaType));
    put32(record, 12, reason);
    Notify(kxvideo::kNotifyEnded, 0, std::move(record));
}

// Brings the window in line with m_nCall and its levels, so it has to run after either has
// changed.
void CVideoStack::ShowLevels()
{
    if (!m_pWindow)
        return;
    if (const CLineSoundLevels* levels = Levels(m_nCall))
        m_pWindow->ShowLevels(levels->volume(), levels->microphone(), levels->muted());
    else
        m_pWindow->ShowNoLevels();
}

// Builds the record for an offer or its withdrawal: flag at 4, media at 8, stack at 16 and call at
// 20, with the bytes at 0 and 12 left zero. The caller "Ann" makes it 28 bytes long: 24 for the
// fields, 3 letters and the terminator.
std::vector<BYTE> CVideoStack::OfferRecord(DWORD stack, std::uint32_t call, bool bOffered,
                                           int nMediaType, const std::string& caller) const
{
    // The caller's text follows the fields, with its terminator.
    std::vector<BYTE> record(24 + caller.size() + 1, 0);
    put32(record, 4, bOffered ? 1 : 0);
    put32(record, 8, static_cast<DWORD>(nMediaType));
    put32(record, 16, stack);
    put32(record, 20, call);
    std::copy(caller.begin(), caller.end(), record.begin() + 24);
    return record;
}
