// The video support's world: the real application object (registry, resource module, message
// boxes scripted), a recording panel and a scripted video stack that the installed loader hands
// out. The stack's exports answer from its members and log one line per call
// ("MakeCallEx 2 2", "AnswerCall 77 2"); a test leaves an export out by name.
#pragma once

#include "PanelFixture.h"
#include "calls/CCallState.h"
#include "panel/CVPUsers.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/registry/CRegistry.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/video/CVideoStackLoader.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CMsgAddress.h"

#include <QDir>
#include <cstring>
#include <deque>
#include <set>

namespace kx::test {

// Holds the script and the record of the fake video stack. FakeLoader and the modules it hands out
// keep a reference to one FakeStack, so a test sets results here, drives the video support, then
// reads the log. FakeVideoPanel plays the other side, with a log of its own, and VideoFixture ties
// both to a real CVideoPhoneSupport. Results are read when an export is called and can be changed
// between calls; missing exports are decided when a table is resolved.
struct FakeStack
{
    // Lines stand in call order. Plain queries such as QueryComm, GetVolume and GetVolumeRange,
    // and the exports built by none(), answer without leaving a line.
    std::vector<std::string> log;
    // Full export names with their prefix, such as "JUX2_MakeCallEx". They are looked up while a
    // table is being filled, so a name added after that doesn't take back a function already
    // handed out.
    std::set<std::string> missing;
    // File names up to their first dot, matched with case. Erase one before the load to make that
    // library fail.
    std::set<std::string> loadable{"KXC", "JUX", "JUX20"};
    int registerResult = 0;
    // Zero means success here: MakeCallEx fills in the call id just for 0, and h323Result rules
    // the H.323 handle in the same way.
    int makeCallResult = 0;
    DWORD nextCall = 77;
    int answerResult = 0;
    int endResult = 0;
    int h323Result = 0;
    // The two handles differ so that a log line tells which one was used: "DeinitializeComm 12" is
    // the H.323 one with these defaults.
    DWORD h324Handle = 11;
    DWORD h323Handle = 12;
    WORD volume = 0;
    // Returned by JUX2_GetVolume, which writes the volume to its output whatever this result is.
    int getVolumeResult = 0;
    int volumeRangeResult = 1;
    DWORD rangeMin = 0, rangeMax = 200;
    int launchResult = 1;
    int stopResult = 1;
    // The callback the stack was given.
    kxvideo::JUX2Callback callback = nullptr;
    // Kept from RegisterEx and passed back unchanged with each notification that the fixture
    // delivers.
    void* context = nullptr;

    void note(std::string line) { log.push_back(std::move(line)); }
    bool has(std::string_view line) const
    {
        // Compares whole lines, so "Mute" doesn't match "UnMute" and "EndCall" doesn't match
        // "EndCall 77". It says nothing about order or how often the line occurs; for those, look
        // at the log itself.
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// Fills the export tables with functions that work on the shared FakeStack. Many of them capture
// this module, so they may be called only while it lives, and the FakeStack must outlive both.
// State is kept in the stack rather than here, so it survives a library being loaded again.
class FakeModule : public CVideoModule
{
public:
    FakeModule(FakeStack& stack) : s(stack) {}

    // A missing export becomes an empty std::function, which tests as false like an entry point
    // that wasn't found. Call sites wrap their lambdas in std::function because F is deduced from
    // the argument: with a bare capturing lambda, F{} would not compile.
    template <typename F> F take(const char* name, F f) { return s.missing.count(name) ? F{} : f; }

    void Resolve(kxvideo::KXCExports& t) override
    {
        t.RegisterVoiceApp =
            take("KXC_RegisterVoiceApp", std::function<DWORD(HWND, int)>([this](HWND, int i) {
                     // Logs the integer argument and returns a fixed non-zero handle. The other
                     // KXC functions ignore the handle they are given, so the log can't show
                     // whether 5 came back.
                     s.note("RegisterVoiceApp " + std::to_string(i));
                     return DWORD(5);
                 }));
        t.DeRegisterVoiceApp =
            take("KXC_DeRegisterVoiceApp",
                 std::function<void(DWORD)>([this](DWORD) { s.note("DeRegisterVoiceApp"); }));
        t.SetVoiceCallState =
            take("KXC_SetVoiceCallState", std::function<void(DWORD, int)>([this](DWORD, int a) {
                     s.note("KXC_SetVoiceCallState " + std::to_string(a));
                 }));
        t.GetVolume =
            take("KXC_GetVolume", std::function<DWORD(DWORD)>([](DWORD) { return DWORD(0); }));
        t.MuteAudio =
            take("KXC_MuteAudio", std::function<void(DWORD)>([this](DWORD) { s.note("Mute"); }));
        t.UnMuteAudio = take("KXC_UnMuteAudio",
                             std::function<void(DWORD)>([this](DWORD) { s.note("UnMute"); }));
        t.SetVolumeControl =
            take("KXC_SetVolumeControl", std::function<int(DWORD, DWORD)>([this](DWORD, DWORD v) {
                     s.note("SetVolumeControl " + std::to_string(v));
                     return 1;
                 }));
        t.GetVolumeRange =
            take("KXC_GetVolumeRange",
                 std::function<int(DWORD, DWORD&, DWORD&)>([this](DWORD, DWORD& lo, DWORD& hi) {
                     // Both limits are written even when volumeRangeResult is set to 0, so a test
                     // of the failing case can put odd limits here to show whether they are used.
                     lo = s.rangeMin;
                     hi = s.rangeMax;
                     return s.volumeRangeResult;
                 }));
        t.GetMicGain =
            take("KXC_GetMicGain", std::function<DWORD(DWORD)>([](DWORD) { return DWORD(0); }));
        t.SetMicGain =
            take("KXC_SetMicGain", std::function<void(DWORD, DWORD)>([this](DWORD, DWORD v) {
                     s.note("SetMicGain " + std::to_string(v));
                 }));
    }
    // These exports report success with 1, unlike the JUX2 ones below, where 0 is success. Launch
    // and StopVideo can be scripted to fail; StartVideo and AnswerVideo can't, except by being
    // left out.
    void Resolve(kxvideo::JUXExports& t) override
    {
        t.Register =
            take("JUX_Register", std::function<int(HWND, int, int)>([this](HWND, int, int) {
                     s.note("JUX_Register");
                     return 1;
                 }));
        t.Deregister =
            take("JUX_Deregister", std::function<void()>([this] { s.note("JUX_Deregister"); }));
        t.Launch = take("JUX_Launch", std::function<int()>([this] {
                            s.note("Launch");
                            return s.launchResult;
                        }));
        t.Exit = take("JUX_Exit", std::function<void()>([this] { s.note("JUX_Exit"); }));
        t.StartVideo = take("JUX_StartVideo", std::function<int()>([this] {
                                s.note("StartVideo");
                                return 1;
                            }));
        t.AnswerVideo = take("JUX_AnswerVideo", std::function<int()>([this] {
                                 s.note("AnswerVideo");
                                 return 1;
                             }));
        t.StopVideo = take("JUX_StopVideo", std::function<int()>([this] {
                               s.note("StopVideo");
                               return s.stopResult;
                           }));
    }
    void Resolve(kxvideo::JUX2Exports& t) override
    {
        // For exports whose calls no test needs to see: they return 0 and log nothing, but can
        // still be left out by name.
        const auto none = [](const char* name, FakeStack& stack) {
            return stack.missing.count(name) ? std::function<int()>{}
                                             : std::function<int()>([] { return 0; });
        };
        t.Register = none("JUX2_Register", s);
        t.RegisterEx = take(
            "JUX2_RegisterEx",
            std::function<int(HWND, kxvideo::JUX2Callback, void*, const kxvideo::JUX2Identity&)>(
                [this](HWND, kxvideo::JUX2Callback cb, void* ctx,
                       const kxvideo::JUX2Identity& who) {
                    // The callback is kept before the result is returned, so it is set even when
                    // registerResult reports a failure. Deregister doesn't clear it either, so a
                    // test can still deliver a notification after that.
                    s.callback = cb;
                    s.context = ctx;
                    s.note("RegisterEx " + std::string(who.first));
                    return s.registerResult;
                }));
        t.ChangeUserInfo =
            take("JUX2_ChangeUserInfo", std::function<int(const kxvideo::JUX2Identity&)>(
                                            [this](const kxvideo::JUX2Identity& who) {
                                                s.note("ChangeUserInfo " + std::string(who.first));
                                                return 0;
                                            }));
        t.Deregister =
            take("JUX2_Deregister", std::function<void()>([this] { s.note("Deregister"); }));
        // Succeeds on each call; to test a stack without it, put its name in missing.
        t.InitializeH324Comm = take("JUX2_InitializeH324Comm",
                                    std::function<int(int, DWORD&)>([this](int i, DWORD& h) {
                                        s.note("InitializeH324Comm " + std::to_string(i));
                                        h = s.h324Handle;
                                        return 0;
                                    }));
        t.InitializeH323CommEx = take("JUX2_InitializeH323CommEx",
                                      std::function<int(DWORD&, BOOL)>([this](DWORD& h, BOOL r) {
                                          s.note("InitializeH323CommEx " + std::to_string(r));
                                          // On failure the caller's handle is left as it was, so a
                                          // test sees what the caller does with its own initial
                                          // value.
                                          if (s.h323Result == 0)
                                              h = s.h323Handle;
                                          return s.h323Result;
                                      }));
        t.DeinitializeComm =
            take("JUX2_DeinitializeComm", std::function<void(DWORD)>([this](DWORD h) {
                     s.note("DeinitializeComm " + std::to_string(h));
                 }));
        t.QueryComm = take("JUX2_QueryComm", std::function<int(int)>([](int) { return 1; }));
        t.CommCtl = take("JUX2_CommCtl", std::function<void(DWORD, int)>([this](DWORD, int st) {
                             s.note("CommCtl " + std::to_string(st));
                         }));
        t.MakeCallEx =
            take("JUX2_MakeCallEx",
                 std::function<int(DWORD, std::string_view, std::string_view, std::string_view,
                                   std::string_view, std::string_view, int, int, DWORD&, int)>(
                     [this](DWORD h, std::string_view address, std::string_view country,
                            std::string_view area, std::string_view number, std::string_view ext,
                            int type, int media, DWORD& call, int) {
                         // Empty parts keep their separators. Handle 11 with no address, country
                         // 1, area 20, number 300, no extension, type 2 and media 2 gives
                         // "MakeCallEx 11 |1|20|300| 2 2". The last argument of the call isn't
                         // logged.
                         s.note("MakeCallEx " + std::to_string(h) + " " + std::string(address) +
                                "|" + std::string(country) + "|" + std::string(area) + "|" +
                                std::string(number) + "|" + std::string(ext) + " " +
                                std::to_string(type) + " " + std::to_string(media));
                         // The id isn't advanced: two calls both get 77 unless the test changes
                         // nextCall between them.
                         if (s.makeCallResult == 0)
                             call = s.nextCall;
                         return s.makeCallResult;
                     }));
        t.AnswerCall =
            take("JUX2_AnswerCall", std::function<int(DWORD, int)>([this](DWORD c, int choice) {
                     // The id and the choice are logged before the scripted result is returned, so
                     // a refused answer leaves its line too. EndCall does the same.
                     s.note("AnswerCall " + std::to_string(c) + " " + std::to_string(choice));
                     return s.answerResult;
                 }));
        t.ChangeCall =
            take("JUX2_ChangeCall", std::function<int(DWORD, int)>([this](DWORD c, int m) {
                     s.note("ChangeCall " + std::to_string(c) + " " + std::to_string(m));
                     return 0;
                 }));
        t.EndCall = take("JUX2_EndCall", std::function<int(DWORD)>([this](DWORD c) {
                             s.note("EndCall " + std::to_string(c));
                             return s.endResult;
                         }));
        t.SetVolume = take("JUX2_SetVolume", std::function<int(DWORD, WORD)>([this](DWORD, WORD v) {
                               s.note("SetVolume " + std::to_string(v));
                               // Remembered so that a later GetVolume reads back what was set.
                               s.volume = v;
                               return 0;
                           }));
        t.SetMic = take("JUX2_SetMic", std::function<int(DWORD, WORD)>([this](DWORD, WORD v) {
                            s.note("SetMic " + std::to_string(v));
                            return 0;
                        }));
        t.GetVolume =
            take("JUX2_GetVolume", std::function<int(DWORD, WORD&)>([this](DWORD, WORD& v) {
                     v = s.volume;
                     return s.getVolumeResult;
                 }));
        t.GetMic = take("JUX2_GetMic", std::function<int(DWORD, WORD&)>([this](DWORD, WORD& v) {
                            v = s.volume;
                            return 0;
                        }));
        t.SetMuteState =
            take("JUX2_SetMuteState", std::function<int(DWORD, int)>([this](DWORD, int st) {
                     s.note("SetMuteState " + std::to_string(st));
                     return 0;
                 }));
        t.GetMuteState = none("JUX2_GetMuteState", s);
        t.PauseVideo = none("JUX2_PauseVideo", s);
        t.GetPauseVideoSetting = none("JUX2_GetPauseVideoSetting", s);
        t.GetShowVideoSetting = none("JUX2_GetShowVideoSetting", s);
        t.MoveVideo = none("JUX2_MoveVideo", s);
        t.ShowVideo = take("JUX2_ShowVideo", std::function<void(BOOL)>([this](BOOL show) {
                               s.note("ShowVideo " + std::to_string(show));
                           }));
    }

private:
    FakeStack& s;
};

// Installs itself as the process's loader for as long as it lives. The destructor installs null
// whatever is in place by then, so two of these must not overlap.
class FakeLoader : public CVideoStackLoader
{
public:
    explicit FakeLoader(FakeStack& stack) : m_stack(stack) { Install(this); }
    ~FakeLoader() override { Install(nullptr); }
    std::unique_ptr<CVideoModule> Load(const std::string& path) override
    {
        // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is taken
        // as the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        // Logged before the check, so attempts to load a library that isn't there show up as well.
        m_stack.note("Load " + name);
        // "/opt/video/JUX20.dll" is looked up as "JUX20"; a name without a dot is looked up whole.
        if (!m_stack.loadable.count(name.substr(0, name.find('.'))))
            return nullptr;
        return std::make_unique<FakeModule>(m_stack);
    }

private:
    FakeStack& m_stack;
};

// The panel as the video support sees it, recording what it is asked.
class FakeVideoPanel : public CVideoPanel
{
public:
    // Separate from the stack's log, so the order of a panel call and a stack call can't be read
    // from the two.
    std::vector<std::string> log;
    int callState = CH_STATE_HANDS_FREE;
    // Follows ShowHandsFree, while SetHandsFree just logs. Mute works alike: ShowMute changes
    // muteShown, and muted changes only when the test sets it.
    BOOL handsFree = FALSE;
    BOOL muted = FALSE;
    BOOL muteShown = FALSE;
    BOOL dnd = FALSE;
    BOOL recentRing = FALSE;
    int lineIndex = 0;
    int speaker = 50;
    // The last text id set; earlier ones are overwritten and not logged.
    UINT status = 0;
    // Taken from the front, one for each question that isn't cancelled; once it is empty the
    // answer is IDNO.
    std::deque<int> questionAnswers;
    // Runs while the question counts as shown. It lets a test make something happen in the middle
    // of the question, such as the caller hanging up.
    std::function<void()> duringQuestion;
    int directoryResult = IDOK;
    BOOL receiveCalls = TRUE;
    int callDialogResult = IDCANCEL;
    CallTexts callDialogTexts;
    int dialPromptResult = IDCANCEL;
    // Null until a redial address is set, so a test can tell "never set" from an empty address.
    std::unique_ptr<CMsgAddress> redial;
    bool questionShown = false;
    bool questionCancelled = false;
    // Set by the test: RunForegroundNotice returns at once and doesn't touch it.
    bool noticeShown = false;
    CWnd window;

    void note(std::string line) { log.push_back(std::move(line)); }
    bool has(std::string_view line) const
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    CWnd* GetPanelWnd() override { return &window; }
    void EnablePanel(BOOL b) override { note("EnablePanel " + std::to_string(b)); }
    void ShowVideoKeys(BOOL b) override { note("ShowVideoKeys " + std::to_string(b)); }
    void EnableCallKey(BOOL) override {}
    void ShowInternetMode(BOOL b) override { note("ShowInternetMode " + std::to_string(b)); }
    BOOL IsHandsFreeShown() const override { return handsFree; }
    void ShowHandsFree(BOOL b) override
    {
        handsFree = b;
        note("ShowHandsFree " + std::to_string(b));
    }
    void SetHandsFree(BOOL b) override { note("SetHandsFree " + std::to_string(b)); }
    void OnHandsFree() override { note("OnHandsFree"); }
    BOOL IsMuted() const override { return muted; }
    BOOL IsMuteShown() const override { return muteShown; }
    void ShowMute(BOOL b) override
    {
        muteShown = b;
        note("ShowMute " + std::to_string(b));
    }
    void SetMute(BOOL b) override { note("SetMute " + std::to_string(b)); }
    BOOL IsDoNotDisturb() const override { return dnd; }
    void SetStatusText(UINT id) override { status = id; }
    void UpdateCallDuration() override {}
    void ResetCallTimer() override {}
    void Ring() override { note("Ring"); }
    void StopRing() override { note("StopRing"); }
    void BringToFront() override {}
    int GetSpeakerLevel() const override { return speaker; }
    int GetMicrophoneLevel() const override { return 100; }
    int GetCallStateId() const override { return callState; }
    BOOL IsRecentRing() const override { return recentRing; }
    void EndCallHandlerVideo() override { note("EndCallHandlerVideo"); }
    int GetVideoLineIndex() const override { return lineIndex; }
    void NotifyToPM(int) override {}
    void SetRedialAddress(const CMsgAddress& address) override
    {
        redial = std::make_unique<CMsgAddress>();
        // Copied into an address owned by the panel, so the test can look at it after the caller's
        // own has gone.
        redial->Copy(address);
    }
    int RunUserDirectory(BOOL& b) override
    {
        note("UserDirectory");
        // Written whatever the result, so a cancelled directory still hands back a value that the
        // caller has to ignore.
        b = receiveCalls;
        return directoryResult;
    }
    int RunVideoCallDialog(CallTexts& texts) override
    {
        note("VideoCallDialog");
        // On IDCANCEL the caller's texts stay as they were.
        if (callDialogResult != IDCANCEL)
            texts = callDialogTexts;
        return callDialogResult;
    }
    int RunVideoDialPrompt() override
    {
        note("DialPrompt");
        return dialPromptResult;
    }
    int RunVideoAnswerPrompt() override { return IDCANCEL; }
    int RunForegroundQuestion(const std::string& text) override
    {
        note("Question " + text);
        questionShown = true;
        // Cleared at the start, so a cancel requested outside a question has no effect on the next
        // one.
        questionCancelled = false;
        if (duringQuestion)
            duringQuestion();
        questionShown = false;
        // Checked before the answers are touched, so a cancelled question uses none up. With
        // {IDYES} queued and the first question cancelled, three questions return IDCANCEL, IDYES
        // and IDNO.
        if (questionCancelled)
            return IDCANCEL;
        const int answer = questionAnswers.empty() ? IDNO : questionAnswers.front();
        if (!questionAnswers.empty())
            questionAnswers.pop_front();
        return answer;
    }
    void RunForegroundNotice(const std::string& text) override { note("Notice " + text); }
    BOOL IsForegroundQuestionShown() const override { return questionShown; }
    BOOL IsForegroundNoticeShown() const override { return noticeShown; }
    // Just raises a flag; RunForegroundQuestion reads it once duringQuestion has returned.
    void CancelForegroundQuestion() override { questionCancelled = true; }
    void CancelForegroundNotice() override { noticeShown = false; }
};

// Runs a real CVideoPhoneSupport between the fake panel and the fake stack. A test adjusts m_stack
// and m_fake, calls Start, then feeds in notifications with Notify or Offer and checks both logs.
// The support isn't created in SetUp, so that missing exports and libraries can be chosen first.
class VideoFixture : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The base set-up comes first because the application and the directory used below are its
        // members. The window is created hidden so that the panel has a real window to give out.
        ASSERT_TRUE(m_panelWnd().CreateHidden());
        m_users = std::make_unique<CVPUsers>(m_app->GetSettings(), m_app->GetResources(),
                                             m_dir.Path("VPuser.log").toStdString());
    }
    void TearDown() override
    {
        // The support goes before the users it was given, and both go before the base class takes
        // down the application whose settings and resources they were built with.
        m_video.reset();
        m_users.reset();
        PanelFixture::TearDown();
    }
    CWnd& m_panelWnd() { return m_fake.window; }

    static std::string Text(UINT id)
    {
        // An id without a string gives "", so comparing two such texts would pass without proving
        // anything.
        return CResourceModuleStack::Process().Current().LoadString(id).value_or("");
    }
    static void SetMachineString(std::string_view path, std::string_view name,
                                 std::string_view text)
    {
        auto machine = kx::CRegistry::open(kx::Hive::Machine);
        // A failed ASSERT returns from this helper alone; the test is marked as failed but its
        // body carries on.
        ASSERT_TRUE(machine.ok());
        ASSERT_TRUE(machine.value()->setString(path, name, text).ok());
    }
    // A video support on the given platform with the stack installed where the registry says.
    void Start(std::string_view platform)
    {
        // The platform and both directories must be in the registry before InitVideoSupport runs,
        // since that is where the support is to find its stack.
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoPhonePlatform", platform));
        SetMachineString("SOFTWARE\\Marbek\\Video Phone", "StackDirectory", "/opt/video");
        SetMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vidcall.exe",
                         "Path", "/opt/video");
        // The clock reads m_now afresh at each call, so a test moves time on by assigning to it.
        m_video =
            std::make_unique<CVideoPhoneSupport>(m_fake, *m_users, m_app->GetSettings(),
                                                 m_app->GetResources(), [this] { return m_now; });
        m_video->InitVideoSupport();
    }
    // Delivers a second-generation notification with its record.
    void Notify(WORD code, DWORD param, const std::vector<BYTE>& record = {})
    {
        // Needs a Start that got as far as RegisterEx. The callback runs directly, so its effects
        // can be checked as soon as this returns, and an empty record is passed as null with size
        // 0.
        ASSERT_NE(m_stack.callback, nullptr);
        m_stack.callback(code, param, record.empty() ? nullptr : record.data(), record.size(),
                         m_stack.context);
    }
    static std::vector<BYTE> Record(std::initializer_list<DWORD> fields, std::string_view text = {})
    {
        // Four bytes for each field in the machine's byte order, then the text and a closing zero.
        // Record({1, 2}, "ab") is 8 + 2 + 1 = 11 bytes; without text the zero is still there, so
        // the result is never empty.
        std::vector<BYTE> bytes(fields.size() * 4);
        std::size_t i = 0;
        for (DWORD f : fields) {
            std::memcpy(bytes.data() + i, &f, 4);
            i += 4;
        }
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }
    // An offer on a stack handle: offered, media, call.
    void Offer(DWORD stack, DWORD call, DWORD media = 2, DWORD offered = 1,
               std::string_view caller = {})
    {
        // The record's order differs from the parameters'. Offer(12, 77) sends the fields 0, 1, 2,
        // 0, 12, 77, which puts the stack handle at byte 16, the call at 20 and the caller's text
        // at 24.
        Notify(kxvideo::kNotifyOffer, 0, Record({0, offered, media, 0, stack, call}, caller));
    }

    // Declared ahead of the loader, which takes a reference to it. Members are destroyed in
    // reverse, so the loader is uninstalled while the stack still exists.
    FakeStack m_stack;
    FakeLoader m_loader{m_stack};
    FakeVideoPanel m_fake;
    std::unique_ptr<CVPUsers> m_users;
    std::unique_ptr<CVideoPhoneSupport> m_video;
    // Starts above zero and stands still until the test changes it.
    std::int64_t m_now = 1000;
};

} // namespace kx::test
