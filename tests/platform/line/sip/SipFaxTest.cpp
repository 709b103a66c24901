// Fax over the SIP line's audio: two accounts of the tests' registrar (kamailio, see SipPeers.h)
// call each other, and spandsp's fax terminals on their frames send and receive a fax, as the
// media framework's fax streams do on the system's lines.

#include "platform/dsp/FaxTerminal.h"
#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/FaxPages.h"

#include <gtest/gtest.h>

namespace {

using kx::dsp::FaxTerminal;
using kx::test::CKamailio;
using kx::test::waitFor;

SipAccount accountOf(const CKamailio& registrar, const QString& user)
{
    SipAccount account;
    account.m_strLineName = "SIP " + user;
    account.m_strRegistrar = registrar.address();
    account.m_strUser = user;
    account.m_strLocalAddress = QStringLiteral("127.0.0.1");
    account.m_nLocalPort = kx::test::freeLoopbackPort();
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

TEST(SipFax, ATwoPageFaxCrossesBetweenTwoAccountsPelForPel)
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
    CSipLine calling(accountOf(registrar, QStringLiteral("kexora")), "kexora-secret");
    CSipLine answering(accountOf(registrar, QStringLiteral("second")), "second-secret");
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
