// Fax over the SIP line: two accounts of the tests' registrar (kamailio, see SipPeers.h) call
// each other, and spandsp's fax terminals on their frames send and receive a fax, as the media
// framework's fax streams do on the system's lines: on the audio, or as T.38 packets once the
// sender's re-INVITE has moved the call's fax to them.

#include "platform/dsp/FaxTerminal.h"
#include "platform/line/CLineFaxPath.h"
#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/FaxPages.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using kx::dsp::FaxTerminal;
using kx::test::CKamailio;
using kx::test::CRtpengine;
using kx::test::waitFor;

SipAccount accountOf(const CKamailio& registrar, const QString& user,
                     SipFax fax = SipFax::T38Preferred)
{
    SipAccount account;
    account.m_strLineName = "SIP " + user;
    account.m_strRegistrar = registrar.address();
    account.m_strUser = user;
    account.m_strLocalAddress = QStringLiteral("127.0.0.1");
    account.m_nLocalPort = kx::test::freeLoopbackPort();
    account.m_fax = fax;
    return account;
}

// Each end runs its fax machine on the frames its own clock hands it.
CLineDevice::AudioHandler runs(FaxTerminal& fax)
{
    return [&fax](const LineAudioFrame& in) {
        LineAudioFrame out{};
        fax.process(in, out);
        return out;
    };
}

} // namespace

TEST(SipFax, ATwoPageFaxCrossesOnTheAudioPelForPel)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("sent.tif").toStdString();
    const std::string received = dir.filePath("received.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2));
    int pagesIn = 0;
    auto sender = FaxTerminal::createSender({FaxTerminal::Role::Calling, "555 0100", ""}, sent, {});
    auto receiver =
        FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "555 0199", ""}, received,
                                    {{}, [&](int page) { pagesIn = page; }, {}});
    ASSERT_TRUE(sender.ok() && receiver.ok());

    CKamailio registrar;
    CSipLine calling(accountOf(registrar, QStringLiteral("kexora"), SipFax::AudioOnly),
                     "kexora-secret");
    CSipLine answering(accountOf(registrar, QStringLiteral("second"), SipFax::AudioOnly),
                       "second-secret");
    ASSERT_TRUE(calling.open().ok() && answering.open().ok());
    ASSERT_TRUE(
        waitFor([&] { return calling.canDial() && answering.canDial(); }, std::chrono::seconds(15)))
        << registrar.log().toStdString();
    calling.setAudioHandler(runs(*sender.value()));
    answering.setAudioHandler(runs(*receiver.value()));
    QObject::connect(&answering, &CLineDevice::ringing, [&] { (void)answering.answer(); });

    ASSERT_TRUE(calling.dial(QStringLiteral("second")).ok());
    ASSERT_TRUE(waitFor([&] { return sender.value()->finished() && receiver.value()->finished(); },
                        std::chrono::seconds(90)))
        << "pages received: " << pagesIn << "; sender finished " << sender.value()->finished()
        << ", receiver finished " << receiver.value()->finished() << "; calls (3 connected) "
        << static_cast<int>(calling.callState()) << " and "
        << static_cast<int>(answering.callState());
    calling.hangup();
    EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
        << sender.value()->outcomeText();
    EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
        << receiver.value()->outcomeText();
    EXPECT_EQ(pagesIn, 2);
    EXPECT_TRUE(kx::test::samePages(sent, received));
}

namespace {

// One end of a fax call as the media framework's fax stream runs it: the sender asks for the
// line's fax path once connected, and either end's terminal starts on the front end the path
// makes when it opens, or on the audio when it is refused or the line has none.
struct FaxEnd
{
    FaxEnd(CSipLine& line, FaxTerminal::Role role, std::string document) : m_line(line)
    {
        m_make = [role, document, this](std::unique_ptr<kx::dsp::FaxFrontEnd> frontEnd) {
            m_bT38 = frontEnd != nullptr;
            const FaxTerminal::Settings settings{
                role, role == FaxTerminal::Role::Calling ? "555 0100" : "555 0199", ""};
            FaxTerminal::Events events{{}, [this](int page) { m_nPages = page; }, {}};
            auto made =
                role == FaxTerminal::Role::Calling
                    ? FaxTerminal::createSender(settings, document, events, std::move(frontEnd))
                    : FaxTerminal::createReceiver(settings, document, events, std::move(frontEnd));
            ASSERT_TRUE(made.ok());
            m_pTerminal = std::move(made).value();
        };
        line.setAudioHandler([this](const LineAudioFrame& in) {
            LineAudioFrame out{};
            if (m_pTerminal)
                m_pTerminal->process(in, out);
            return out;
        });
        CLineFaxPath* path = line.faxPath();
        if (!path) {
            m_make(nullptr);
            return;
        }
        QObject::connect(path, &CLineFaxPath::opened, &m_context,
                         [this, path, role] { m_make(path->makeFrontEnd(role)); });
        QObject::connect(path, &CLineFaxPath::refused, &m_context, [this] { m_make(nullptr); });
        if (role == FaxTerminal::Role::Calling)
            QObject::connect(&line, &CLineDevice::connected, &m_context,
                             [path] { path->request(); });
    }

    bool finished() const { return m_pTerminal && m_pTerminal->finished(); }

    CSipLine& m_line;
    std::function<void(std::unique_ptr<kx::dsp::FaxFrontEnd>)> m_make;
    std::unique_ptr<FaxTerminal> m_pTerminal;
    bool m_bT38 = false;
    int m_nPages = 0;
    QObject m_context;
};

} // namespace

namespace {

// One fax call between two accounts of the registrar, as FaxEnd runs it.
struct FaxCall
{
    const char* name;
    QString from, to;
    SipFax fromFax, toFax;
    kx::FaxResolution resolution;
    bool t38; // the T.38 account's end carries the fax as packets
};

std::string secretOf(const QString& user)
{
    return (user + "-secret").toStdString();
}

// The call's two pages arrive pel for pel, on the front ends the case expects: T.38 at an end
// whose account takes it, when the case says it is used.
void expectFaxCrosses(CKamailio& registrar, const FaxCall& c)
{
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string sent = dir.filePath("sent.tif").toStdString();
    const std::string received = dir.filePath("received.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2, 300, c.resolution));
    CSipLine calling(accountOf(registrar, c.from, c.fromFax), secretOf(c.from));
    CSipLine answering(accountOf(registrar, c.to, c.toFax), secretOf(c.to));
    ASSERT_TRUE(calling.open().ok() && answering.open().ok());
    ASSERT_TRUE(
        waitFor([&] { return calling.canDial() && answering.canDial(); }, std::chrono::seconds(15)))
        << registrar.log().toStdString();
    FaxEnd sender(calling, FaxTerminal::Role::Calling, sent);
    FaxEnd receiver(answering, FaxTerminal::Role::Answering, received);
    QObject::connect(&answering, &CLineDevice::ringing, [&] { (void)answering.answer(); });

    ASSERT_TRUE(calling.dial(c.to).ok());
    ASSERT_TRUE(waitFor([&] { return sender.finished() && receiver.finished(); },
                        std::chrono::seconds(200)))
        << "pages received: " << receiver.m_nPages << "; sender's terminal "
        << (sender.m_pTerminal ? "made" : "missing") << ", receiver's "
        << (receiver.m_pTerminal ? "made" : "missing") << "\n"
        << registrar.log().toStdString();
    calling.hangup();
    EXPECT_EQ(sender.m_bT38, c.t38 && c.fromFax != SipFax::AudioOnly);
    EXPECT_EQ(receiver.m_bT38, c.t38 && c.toFax != SipFax::AudioOnly);
    EXPECT_EQ(sender.m_pTerminal->outcome(), FaxTerminal::Outcome::Done)
        << sender.m_pTerminal->outcomeText();
    EXPECT_EQ(receiver.m_pTerminal->outcome(), FaxTerminal::Outcome::Done)
        << receiver.m_pTerminal->outcomeText();
    EXPECT_EQ(receiver.m_nPages, 2);
    EXPECT_TRUE(kx::test::samePages(sent, received));
    EXPECT_TRUE(waitFor([&] { return answering.callState() == CLineDevice::CallState::Idle; },
                        std::chrono::seconds(10)));
}

// A busy loop on every core for as long as it lives.
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned n = 0; n < std::max(1u, std::thread::hardware_concurrency()); ++n)
            m_threads.emplace_back([this] {
                while (!m_bStop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        m_bStop = true;
        for (auto& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

// Both accounts take T.38: the fax goes as packets, at either resolution. An account that
// takes audio only refuses the re-INVITE (488), and the fax goes on the audio as before.
TEST(SipFax, TwoPagesCrossAsT38PelForPelOrOnTheAudioWhereTheFarEndRefusesIt)
{
    CKamailio registrar;
    for (const FaxCall& c : {
             FaxCall{"T.38, fine", "kexora", "second", SipFax::T38Preferred, SipFax::T38Preferred,
                     kx::FaxResolution::Fine, true},
             FaxCall{"T.38, normal", "kexora", "second", SipFax::T38Preferred, SipFax::T38Only,
                     kx::FaxResolution::Normal, true},
             FaxCall{"refused: audio", "kexora", "second", SipFax::T38Preferred, SipFax::AudioOnly,
                     kx::FaxResolution::Fine, false},
         })
        expectFaxCrosses(registrar, c);
}

// With every core of the machine kept busy for the call's length, a T.38 fax still goes
// through: its packets do not depend on the modems' samples keeping their time.
TEST(SipFax, AT38FaxCrossesWhileEveryCoreIsBusy)
{
    CKamailio registrar;
    const BusyCores busy;
    expectFaxCrosses(registrar, {"T.38 under load", "kexora", "second", SipFax::T38Preferred,
                                 SipFax::T38Preferred, kx::FaxResolution::Fine, true});
}

// rtpengine between the accounts as a T.38 gateway (see kamailio.cfg): an account that carries
// fax as sound only sends to one that takes T.38 and gets the call as T.38 from the gateway,
// and the other way round, the T.38 account's re-INVITE reaches the other as audio. The pages
// arrive pel for pel at either end.
TEST(SipFax, ThroughRtpengineAFaxCrossesBetweenAudioAndT38BothWays)
{
    CRtpengine gateway;
    CKamailio registrar(gateway);
    for (const FaxCall& c : {
             FaxCall{"audio to T.38", "kexora", "second", SipFax::AudioOnly, SipFax::T38Preferred,
                     kx::FaxResolution::Fine, true},
             FaxCall{"T.38 to audio", "second", "kexora", SipFax::T38Preferred, SipFax::AudioOnly,
                     kx::FaxResolution::Normal, true},
         })
        expectFaxCrosses(registrar, c);
}
