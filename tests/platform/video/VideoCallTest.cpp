// The video stack's calls against baresip, a SIP client nobody here wrote, with its VP8 and fake
// picture (colour bars: red, green, blue) and its snapshot of the picture it receives: the stack
// driven through its exports as the panel drives it, its notifications recorded as the panel's
// callback would get them.
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/sip/CSipAccountStore.h"
#include "platform/line/sip/CSipLineKind.h"
#include "platform/line/sip/CSipStackServices.h"
#include "platform/registry/CRegistry.h"
#include "platform/video/CVideoStack.h"
#include "tests/platform/video/VideoPeers.h"

namespace {

using kx::test::CStackNotifications;
using kx::test::CVideoBaresip;
using kx::test::CVideoProvider;
using kx::test::kCallDeadline;
using kx::test::waitFor;
using kx::test::windowShowsBars;

// Fixture that gives a test its own stack, resolved into an export table and registered on a free
// loopback port. The stack is handed the address of m_notifications, and members are destroyed
// last first, so the recorder goes before the stack: TearDown deregisters while that address is
// still valid.
class VideoCall : public ::testing::Test
{
protected:
    // The address, port and picture are stored before the stack is resolved and registered, so
    // they are in place whichever of those steps reads them.
    void SetUp() override
    {
        m_nPort = kx::test::freeLoopbackPort();
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipAddress", "127.0.0.1"));
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoSipPort",
                                                 std::to_string(m_nPort)));
        ASSERT_TRUE(kx::test::useYellowAboveBluePicture(m_dir.filePath("me.png")));

        m_stack.Resolve(m_jux2);
        // An empty list means the required entries are all set, so the tests call through the
        // table without checking an entry first.
        ASSERT_TRUE(kxvideo::MissingRequired(m_jux2).empty());
        const kxvideo::JUX2Identity who{"Alice", "Example", "alice@example.org", "1", "555",
                                        "0100",  ""};
        // The recorder's address comes back as Record's context, which is how a static callback
        // reaches this test's own list.
        ASSERT_EQ(m_jux2.RegisterEx(HWND{}, &CStackNotifications::Record, &m_notifications, who),
                  0);
    }
    void TearDown() override
    {
        m_jux2.Deregister();
        if (!m_bAccount)
            return;
        auto hive = kx::CRegistry::open(kx::Hive::User);
        ASSERT_TRUE(hive);
        EXPECT_TRUE(
            CSipAccountStore(*hive.value(), CSipLineKind::AccountsKey()).remove("Provider"));
        // The variables go back to what addAccount found, since the environment belongs to the
        // process and would otherwise carry over into the next test.
        for (const auto& [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", m_sessionBus},
                                          std::pair{"XDG_RUNTIME_DIR", m_runtimeDir}}) {
            // No value means the variable was not set at all; writing an empty one instead would
            // leave it set.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // Waits up to kCallDeadline and gives nullopt if the code does not come. Notifications of
    // other codes met on the way are used up, so a test has to ask for them in the order they
    // arrive.
    std::optional<CStackNotifications::Notification> next(WORD code)
    {
        return m_notifications.next(code);
    }
    // The user's SIP account "Provider" at the registrar, as the account settings store it: the
    // settings in the user hive, the password in its keeper (a private file here: no keyring).
    void addAccount(const QString& registrar, const std::string& password,
                    SipTransport transport = SipTransport::Udp, const QString& caFile = {})
    {
        // The first call alone saves the environment. A second one, as in the transport test,
        // would save the test's own values as if they were the user's.
        if (!m_bAccount) {
            const auto read = [](const char* name) {
                return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                       : std::nullopt;
            };
            m_sessionBus = read("DBUS_SESSION_BUS_ADDRESS");
            m_runtimeDir = read("XDG_RUNTIME_DIR");
        }
        // Set before the steps that can fail, because a failed ASSERT below returns from here and
        // TearDown still has to know that the environment was changed.
        m_bAccount = true;
        // Without an address, D-Bus clients look for the bus socket in XDG_RUNTIME_DIR, so both
        // variables have to change to keep the session's keyring out of reach.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        SipAccount account;
        account.m_strLineName = "Provider";
        account.m_strRegistrar = registrar;
        account.m_strUser = "kexora";
        account.m_transport = transport;
        account.m_strTlsCaFile = caFile;
        auto hive = kx::CRegistry::open(kx::Hive::User);
        ASSERT_TRUE(hive);
        ASSERT_TRUE(CSipAccountStore(*hive.value(), CSipLineKind::AccountsKey()).save(account));
        // The password is kept under the line name, apart from the account, through the same
        // services class the stack is built with.
        auto keeper = CSipStackServices().makePasswordStore(CSipLineKind::PasswordDirectory());
        ASSERT_TRUE(keeper);
        ASSERT_TRUE(keeper.value()->store(account.m_strLineName, password));
    }
    // Gives back the export's result, 0 when the call is started; whether it is reached shows
    // later in a notification. The parts 1, 555 and 0100 appear in the provider's log joined as
    // +15550100.
    int callNumber(DWORD stack, DWORD& call)
    {
        return m_jux2.MakeCallEx(stack, "1 (555) 0100", "1", "555", "0100", "",
                                 kxvideo::kAddressTelephone, kxvideo::kMediaAudioVideo, call, 3);
    }
    // With receiveCalls TRUE a call from outside is offered in a notification; with FALSE it is
    // refused with 403. A failure is recorded with EXPECT, as ASSERT cannot be used in a function
    // that returns a value.
    DWORD startInternet(BOOL receiveCalls)
    {
        DWORD stack = 0;
        EXPECT_EQ(m_jux2.InitializeH323CommEx(stack, receiveCalls), 0);
        return stack;
    }
    QTemporaryDir m_dir;
    quint16 m_nPort = 0;
    CVideoStack m_stack{std::make_unique<CSipStackServices>()};
    kxvideo::JUX2Exports m_jux2;
    bool m_bAccount = false; // the account "Provider" made, with the environment it changed
    std::optional<QByteArray> m_sessionBus;
    std::optional<QByteArray> m_runtimeDir;
    CStackNotifications m_notifications;
};

// The far end answers by itself in "auto" mode, so the test needs no command for it.
TEST_F(VideoCall, AnInternetCallToBaresipCarriesEachSidesPicture)
{
    CVideoBaresip far("auto");
    const DWORD stack = startInternet(FALSE);
    m_jux2.ShowVideo(TRUE);
    DWORD call = 0;
    ASSERT_EQ(m_jux2.MakeCallEx(stack, far.address().toStdString(), "", "", "", "",
                                kxvideo::kAddressNetwork, kxvideo::kMediaAudioVideo, call, 3),
              0);
    const auto connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    // A connected record holds the call at byte 4 and its media at byte 8. A field beyond the
    // record's end reads as 0, so a short record fails the media check.
    EXPECT_EQ(connected->field(4), call);
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudioVideo));

    // Connected comes before the first decoded picture, so the window is looked at again and again
    // until the bars show.
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    // The levels and the mute act on the connected call, and on no other.
    WORD value = 0;
    EXPECT_EQ(m_jux2.SetVolume(call, 1000), 0);
    EXPECT_EQ(m_jux2.GetVolume(call, value), 0);
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(m_jux2.SetMic(call, 2000), 0);
    // The microphone's 2000 differs from the volume's 1000 still in value, so a read that leaves
    // value alone or returns the volume is caught.
    EXPECT_EQ(m_jux2.GetMic(call, value), 0);
    EXPECT_EQ(value, 2000);
    EXPECT_EQ(m_jux2.SetMuteState(call, kxvideo::kMuted), 0);
    EXPECT_EQ(m_jux2.GetMuteState(), kxvideo::kMuted);
    EXPECT_NE(m_jux2.SetVolume(call + 1, 1000), 0);
    EXPECT_NE(m_jux2.GetMic(0, value), 0);
    // The picture arrives whole at the call's size.
    ASSERT_NO_FATAL_FAILURE(kx::test::expectBaresipSeesYellowAboveBlue(
        far, QSize(CVideoStack::kWidth, CVideoStack::kHeight)));

    EXPECT_EQ(m_jux2.EndCall(call), 0);
    EXPECT_TRUE(waitFor([&] { return far.log().contains("session closed"); }, kCallDeadline))
        << far.log().toStdString();
    // Once ended, the call's number is refused like one that was never given out.
    EXPECT_NE(m_jux2.SetVolume(call, 1000), 0);
}

TEST_F(VideoCall, BaresipCallingTheReachableIdentityIsOfferedAndAnswered)
{
    CVideoBaresip far("manual");
    const DWORD stack = startInternet(TRUE);
    m_jux2.ShowVideo(TRUE);
    far.command(QStringLiteral("/dial sip:alice@127.0.0.1:%1").arg(m_nPort));
    const auto offer = next(kxvideo::kNotifyOffer);
    ASSERT_TRUE(offer) << far.log().toStdString();
    // An offer is laid out differently from the connected and ended records: its call is at byte
    // 20, its stack at byte 16 and the caller's text from byte 24. Byte 4, where the others hold
    // the call, is 1 here.
    EXPECT_EQ(offer->field(4), 1u);
    EXPECT_EQ(offer->field(8), DWORD(kxvideo::kMediaAudioVideo));
    EXPECT_EQ(offer->field(16), stack);
    EXPECT_NE(offer->caller().find("sip:bob@127.0.0.1"), std::string::npos) << offer->caller();
    const DWORD call = offer->field(20);
    ASSERT_EQ(m_jux2.AnswerCall(call, kxvideo::kAnswerAccept), 0);
    const auto connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    EXPECT_EQ(connected->field(4), call);
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudioVideo));
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();

    // The far end hangs up.
    far.command("/hangup");
    const auto ended = next(kxvideo::kNotifyEnded);
    ASSERT_TRUE(ended) << far.log().toStdString();
    EXPECT_EQ(ended->field(4), call);
}

TEST_F(VideoCall, AnIdentityThatIsNotReachableRefusesCallsUnasked)
{
    CVideoBaresip far("manual");
    (void)startInternet(FALSE);
    far.command(QStringLiteral("/dial sip:alice@127.0.0.1:%1").arg(m_nPort));
    // Waiting for the refusal first gives the check below its meaning: before the call has reached
    // the stack, the record would be empty in any case.
    EXPECT_TRUE(waitFor([&] { return far.log().contains("403"); }, kCallDeadline))
        << far.log().toStdString();
    EXPECT_TRUE(m_notifications.empty());
}

TEST_F(VideoCall, AVoiceCallTurnsIntoAVideoCallAndBack)
{
    CVideoBaresip far("auto");
    const DWORD stack = startInternet(FALSE);
    m_jux2.ShowVideo(TRUE);
    DWORD call = 0;
    ASSERT_EQ(m_jux2.MakeCallEx(stack, far.address().toStdString(), "", "", "", "",
                                kxvideo::kAddressNetwork, kxvideo::kMediaAudio, call, 3),
              0);
    auto connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudio));

    // A result of 0 is not yet the change itself. That is reported by a further connected
    // notification with the new media, and next() cannot return the earlier one again because it
    // has been taken.
    ASSERT_EQ(m_jux2.ChangeCall(call, kxvideo::kMediaAudioVideo), 0);
    connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudioVideo));
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();

    ASSERT_EQ(m_jux2.ChangeCall(call, kxvideo::kMediaAudio), 0);
    connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << far.log().toStdString();
    EXPECT_EQ(connected->field(8), DWORD(kxvideo::kMediaAudio));
    // The voice call goes on.
    EXPECT_FALSE(far.log().contains("session closed"));
    EXPECT_EQ(m_jux2.EndCall(call), 0);
    EXPECT_TRUE(waitFor([&] { return far.log().contains("session closed"); }, kCallDeadline));
}

TEST_F(VideoCall, ACallToATelephoneNumberGoesThroughTheSipAccountWithItsPassword)
{
    CVideoProvider provider;
    CVideoBaresip far("auto", provider.address());
    // The provider can pass a call on to baresip once its registration has been accepted, which
    // the 200 OK in its log shows.
    ASSERT_TRUE(waitFor([&] { return far.log().contains("200 OK"); }, kCallDeadline))
        << far.log().toStdString();
    // A failed ASSERT inside addAccount leaves just that function, so the wrapper is needed to
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(addAccount(provider.address(), "kexora-secret"));
    const DWORD stack = startInternet(FALSE);
    m_jux2.ShowVideo(TRUE);
    DWORD call = 0;
    ASSERT_EQ(callNumber(stack, call), 0);
    const auto connected = next(kxvideo::kNotifyConnected);
    ASSERT_TRUE(connected) << provider.log().toStdString() << far.log().toStdString();
    EXPECT_EQ(connected->field(4), call);
    // The provider's log arrives through a pipe and can lag behind the stack's notification, hence
    // the wait.
    EXPECT_TRUE(waitFor(
        [&] { return provider.log().contains("authenticated INVITE from kexora to +15550100"); },
        kCallDeadline));
    EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
    EXPECT_EQ(m_jux2.EndCall(call), 0);
    EXPECT_TRUE(waitFor([&] { return far.log().contains("session closed"); }, kCallDeadline));
}

TEST_F(VideoCall, ATelephoneNumberCallGoesOverTheAccountsTransport)
{
    CVideoProvider provider(CVideoProvider::Listen::AlsoTls);
    CVideoBaresip far("auto", provider.address());
    ASSERT_TRUE(waitFor([&] { return far.log().contains("200 OK"); }, kCallDeadline))
        << far.log().toStdString();
    const DWORD stack = startInternet(FALSE);
    m_jux2.ShowVideo(TRUE);
    // One after the other on the same stack: UDP last, after the others have been opened.
    const struct
    {
        SipTransport transport;
        QString registrar;
        const char* seen;
    } cases[] = {
        {SipTransport::Tcp, provider.address(), "tcp"},
        {SipTransport::Tls, provider.tlsAddress(), "tls"},
        {SipTransport::Udp, provider.address(), "udp"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.seen);
        // The account is saved again under the same name in each round while the stack keeps
        // running, so the call has to follow the settings as they stand now, not those present
        // when the stack started.
        ASSERT_NO_FATAL_FAILURE(
            addAccount(each.registrar, "kexora-secret", each.transport, provider.caFile()));
        DWORD call = 0;
        ASSERT_EQ(callNumber(stack, call), 0);
        const auto connected = next(kxvideo::kNotifyConnected);
        ASSERT_TRUE(connected) << provider.log().toStdString() << far.log().toStdString();
        EXPECT_EQ(connected->field(4), call);
        // The log gathers all the rounds, so the transport is part of the text looked for; without
        // it an earlier round's line would match.
        EXPECT_TRUE(provider.log().contains(
            QStringLiteral("authenticated INVITE from kexora to +15550100 over %1").arg(each.seen)))
            << provider.log().toStdString();
        EXPECT_TRUE(waitFor(windowShowsBars, kCallDeadline)) << far.log().toStdString();
        // The far end's BYE reaches the call over the provider's way to it.
        far.command("/hangup");
        const auto ended = next(kxvideo::kNotifyEnded);
        ASSERT_TRUE(ended) << provider.log().toStdString() << far.log().toStdString();
        EXPECT_EQ(ended->field(4), call);
    }
}

TEST_F(VideoCall, OverTlsACallEndsUnreachedWithoutTheFirstHopsCertificate)
{
    const DWORD stack = startInternet(FALSE);
    // The provider's certificate from an authority the account does not trust (the system's
    // store), or from the account's own authority but for another name.
    const struct
    {
        const char* certifiedName;
        bool trustTheAuthority;
    } cases[] = {{"127.0.0.1", false}, {"sip.example.org", true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.certifiedName);
        CVideoProvider provider(CVideoProvider::Listen::AlsoTls, each.certifiedName);
        ASSERT_NO_FATAL_FAILURE(addAccount(provider.tlsAddress(), "kexora-secret",
                                           SipTransport::Tls,
                                           each.trustTheAuthority ? provider.caFile() : QString()));
        DWORD call = 0;
        // The call starts with 0 because the certificate is seen only during the TLS handshake;
        // the failure then comes as an ended notification.
        ASSERT_EQ(callNumber(stack, call), 0);
        const auto ended = next(kxvideo::kNotifyEnded);
        ASSERT_TRUE(ended) << provider.log().toStdString();
        EXPECT_EQ(ended->field(4), call);
        // The wait for the end would step over a connected notification without a word, so the
        // whole record is searched.
        EXPECT_FALSE(m_notifications.any(kxvideo::kNotifyConnected));
        // The handshake comes before any SIP message, so a refused certificate means the INVITE is
        // never sent.
        EXPECT_FALSE(provider.log().contains("INVITE from kexora")) << provider.log().toStdString();
    }
}

TEST_F(VideoCall, ATelephoneNumberWithAWrongPasswordOrNoAccountIsNotReached)
{
    CVideoProvider provider;
    const DWORD stack = startInternet(FALSE);
    DWORD call = 0;
    // No SIP account: refused at once.
    EXPECT_NE(callNumber(stack, call), 0);

    ASSERT_NO_FATAL_FAILURE(addAccount(provider.address(), "not-the-password"));
    // Unlike the missing account, a wrong password shows only when the provider answers, so the
    // call starts with 0 and ends later.
    ASSERT_EQ(callNumber(stack, call), 0);
    const auto ended = next(kxvideo::kNotifyEnded);
    ASSERT_TRUE(ended) << provider.log().toStdString();
    EXPECT_EQ(ended->field(4), call);
    // The challenge proves that the call did reach the provider, so it was the password that
    // failed and not the way there.
    EXPECT_TRUE(waitFor([&] { return provider.log().contains("challenged INVITE from kexora"); },
                        kCallDeadline));
    EXPECT_FALSE(provider.log().contains("authenticated INVITE"));
}

} // namespace
