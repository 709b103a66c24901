// The Class 1 front end against spandsp's T.31 modem: the terminal's engine drives the modem
// through its AT commands, the modem's audio meets a soft fax machine (spandsp's fax_state_t
// behind an audio terminal), all in one loop on line time, as fast as the machine runs.
#include "platform/dsp/AudioFaxFrontEnd.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/line/modem/CModemFaxFrontEnd.h"
#include "tests/support/FaxPages.h"
#include "tests/support/T31PortModem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>
#include <spandsp.h>

using kx::dsp::FaxRole;
using kx::dsp::FaxTerminal;

namespace {

constexpr int kAllModems = T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;

// spandsp's T.31 modem on its pretend port, with faults of the test's choosing: commands it
// refuses, and octets spoilt on their way.
class T31Modem
{
public:
    // Where the line is spoilt: a few octets well into the first page's data, after the
    // training check, on their way to the modem or from it.
    enum class Damage
    {
        None,
        ToModem,
        ToHost,
    };
    void damage(Damage where) { m_damage = where; }

    void write(const QByteArray& bytes)
    {
        if (bytes.startsWith("AT+FTM=") &&
            std::find(m_refused.begin(), m_refused.end(), bytes.trimmed()) != m_refused.end()) {
            m_refusals += "\r\n" + m_refusal + "\r\n";
            m_commands += bytes;
            return;
        }
        QByteArray data = bytes;
        if (m_damage == Damage::ToModem && m_nDataSends == 2)
            spoil(data, 0);
        m_port.write(data);
        m_nDataReceives += static_cast<int>(bytes.count("AT+FRM="));
        m_nDataSends += static_cast<int>(bytes.count("AT+FTM="));
        if (bytes.startsWith("AT"))
            m_commands += bytes;
    }
    // The modem answers `refusal` to these AT+FTM commands, as one that lists a rate it cannot
    // send.
    void refuse(const std::vector<QByteArray>& commands, const QByteArray& refusal)
    {
        m_refused = commands;
        m_refusal = refusal;
    }
    bool wrote(const char* command) const { return m_commands.contains(command); }
    // How many times the host asked to receive image data (the training check, then each page).
    int dataReceives() const { return m_nDataReceives; }
    int dataSends() const { return m_nDataSends; }
    QByteArray read()
    {
        QByteArray bytes = std::exchange(m_refusals, QByteArray()) + m_port.read();
        if (m_damage == Damage::ToHost && m_nDataReceives == 2) {
            const qsizetype connect = bytes.indexOf("CONNECT\r\n");
            if (m_nSpoilSeen < 0 && connect >= 0)
                m_nSpoilSeen = 0;
            spoil(bytes, connect >= 0 ? connect + 9 : 0);
        }
        return bytes;
    }
    bool damaged() const { return m_nSpoilt > 0; }
    bool dialled() const { return m_port.dialled(); }
    void step(const kx::dsp::Frame& in, kx::dsp::Frame& out) { m_port.step(in, out); }

private:
    // Turns octets 600 to 607 of the data to others (never a DLE, nor what follows one, so the
    // shielding stays whole): well past the preamble, and more than the gap between two frames.
    void spoil(QByteArray& data, qsizetype from)
    {
        if (m_damage == Damage::ToModem && m_nSpoilSeen < 0)
            m_nSpoilSeen = 0;
        for (qsizetype i = from; i < data.size() && m_nSpoilSeen >= 0; ++i) {
            const auto c = static_cast<std::uint8_t>(data[i]);
            const bool afterDle = i > 0 ? data[i - 1] == 0x10 : m_bLastDle;
            if (++m_nSpoilSeen > 600 && m_nSpoilt < 8 && c != 0x10 && !afterDle &&
                (c ^ 0x55) != 0x10) {
                data[i] = static_cast<char>(c ^ 0x55);
                ++m_nSpoilt;
            }
        }
        if (!data.isEmpty())
            m_bLastDle = data.back() == 0x10;
    }

    kx::test::T31PortModem m_port;
    QByteArray m_refusals; // the answers to refused commands, not yet read
    QByteArray m_commands;
    int m_nDataReceives = 0;
    int m_nDataSends = 0;
    std::vector<QByteArray> m_refused;
    QByteArray m_refusal;
    Damage m_damage = Damage::None;
    qsizetype m_nSpoilSeen = -1; // octets of the spoilt data seen; -1 before it began
    int m_nSpoilt = 0;
    bool m_bLastDle = false;
};

struct Call
{
    T31Modem modem;
    std::unique_ptr<FaxTerminal> program; // on the Class 1 front end
    std::unique_ptr<FaxTerminal> peer;    // the soft fax machine on the modem's audio
    t30_state_s* peerEngine = nullptr;
    CModemFaxFrontEnd* frontEnd = nullptr;
    std::vector<int> programPages;
    bool lineDead = false; // the line carries nothing more either way

    // The soft fax machine, sending the file at `path` or receiving into it.
    bool makePeer(FaxRole role, bool sends, const std::string& path)
    {
        auto audio = std::make_unique<kx::dsp::AudioFaxFrontEnd>(role);
        peerEngine = audio->t30();
        auto made =
            sends ? FaxTerminal::createSender({role, "peer", ""}, path, {}, std::move(audio))
                  : FaxTerminal::createReceiver({role, "peer", ""}, path, {}, std::move(audio));
        if (!made.ok())
            return false;
        peer = std::move(made).value();
        return true;
    }

    // The program's terminal on a front end over the modem. Calling: it dials in Class 1 first
    // and the front end takes the modem over at the dial's CONNECT, as the modem line does.
    std::unique_ptr<CModemFaxFrontEnd> frontEndFor(FaxRole role, int modems)
    {
        auto start = CModemFaxFrontEnd::Start::Command;
        QByteArray early;
        if (role == FaxRole::Calling) {
            modem.write("ATD5550100\r");
            kx::dsp::Frame in{}, out{};
            for (int i = 0; i < 50 * 30 && !early.contains("CONNECT\r\n"); ++i) {
                kx::dsp::Frame peerOut;
                peer->process(out, peerOut);
                in = peerOut;
                modem.step(in, out);
                early += modem.read();
            }
            early = early.mid(early.indexOf("CONNECT\r\n") + 9);
            start = CModemFaxFrontEnd::Start::HdlcReceiving;
        }
        auto made = std::make_unique<CModemFaxFrontEnd>(
            role, modems, start, [this](const QByteArray& bytes) { modem.write(bytes); });
        frontEnd = made.get();
        frontEnd->fromModem(early);
        return made;
    }

    // Runs the line until both ends have finished or `seconds` of line time have passed; with
    // `cutAtBytes` >= 0 the line goes dead that many bytes into the first page's data.
    void run(int seconds, qsizetype cutAtBytes = -1)
    {
        kx::dsp::Frame toPeer{}, fromPeer{};
        qsizetype heard = 0; // of the first page
        for (int i = 0; i < seconds * 50; ++i) {
            kx::dsp::Frame peerOut, modemOut, programOut;
            peer->process(lineDead ? kx::dsp::Frame{} : toPeer, peerOut);
            fromPeer = lineDead ? kx::dsp::Frame{} : peerOut;
            modem.step(fromPeer, modemOut);
            toPeer = modemOut;
            program->process(kx::dsp::Frame{}, programOut);
            const QByteArray bytes = modem.read();
            if (modem.dataReceives() == 2)
                heard += bytes.size();
            if (cutAtBytes >= 0 && heard >= cutAtBytes)
                lineDead = true;
            frontEnd->fromModem(bytes);
            if (program->finished() && peer->finished())
                return;
        }
    }
};

struct Case
{
    const char* name;
    FaxRole programRole;
    bool programSends;
    kx::FaxResolution resolution;
    bool errorCorrection; // the peer offers ECM (the program always does)
    int pages = 2;        // of a typed letter
};

t30_stats_t statsOf(t30_state_s* engine)
{
    t30_stats_t stats;
    t30_get_transfer_statistics(engine, &stats);
    return stats;
}

} // namespace

TEST(ModemFaxFrontEnd, PagesCrossPelForPelEitherWayAtEitherResolution)
{
    const Case cases[] = {
        {"program answers and receives, standard", FaxRole::Answering, false,
         kx::FaxResolution::Normal, false},
        {"program answers and receives, fine", FaxRole::Answering, false, kx::FaxResolution::Fine,
         false},
        {"program dials and sends, standard", FaxRole::Calling, true, kx::FaxResolution::Normal,
         false},
        {"program dials and sends, fine", FaxRole::Calling, true, kx::FaxResolution::Fine, false},
        {"program answers and sends", FaxRole::Answering, true, kx::FaxResolution::Fine, false},
        {"ECM: program answers and receives", FaxRole::Answering, false, kx::FaxResolution::Fine,
         true},
        {"ECM: program dials and sends", FaxRole::Calling, true, kx::FaxResolution::Normal, true},
        {"ECM: program answers and sends", FaxRole::Answering, true, kx::FaxResolution::Normal,
         true},
        {"20 pages: program answers and receives, standard", FaxRole::Answering, false,
         kx::FaxResolution::Normal, false, 20},
        {"20 pages, ECM: program answers and receives, fine", FaxRole::Answering, false,
         kx::FaxResolution::Fine, true, 20},
        {"20 pages, ECM: program dials and sends, standard", FaxRole::Calling, true,
         kx::FaxResolution::Normal, true, 20},
        {"20 pages: program dials and sends, fine", FaxRole::Calling, true, kx::FaxResolution::Fine,
         false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(
            kx::test::writeLetterPages(QString::fromStdString(sent), c.pages, c.resolution));
        Call call;
        const FaxRole peerRole =
            c.programRole == FaxRole::Calling ? FaxRole::Answering : FaxRole::Calling;
        FaxTerminal::Events programEvents{
            {}, [&call](int page) { call.programPages.push_back(page); }, {}};
        ASSERT_TRUE(call.makePeer(peerRole, !c.programSends, c.programSends ? received : sent));
        if (!c.errorCorrection)
            t30_set_ecm_capability(call.peerEngine, FALSE);
        auto frontEnd = call.frontEndFor(c.programRole, kAllModems);
        auto program = c.programSends
                           ? FaxTerminal::createSender({c.programRole, "program", ""}, sent,
                                                       programEvents, std::move(frontEnd))
                           : FaxTerminal::createReceiver({c.programRole, "program", ""}, received,
                                                         programEvents, std::move(frontEnd));
        ASSERT_TRUE(program.ok());
        call.program = std::move(program).value();
        call.run(120 * c.pages);

        EXPECT_EQ(call.program->outcome(), FaxTerminal::Outcome::Done)
            << call.program->outcomeText();
        EXPECT_EQ(call.peer->outcome(), FaxTerminal::Outcome::Done) << call.peer->outcomeText();
        std::vector<int> everyPage(c.pages);
        std::iota(everyPage.begin(), everyPage.end(), 1);
        EXPECT_EQ(call.programPages, everyPage);
        EXPECT_EQ(call.program->remoteId(), "peer");
        EXPECT_EQ(call.modem.dialled(), c.programRole == FaxRole::Calling);
        EXPECT_EQ(statsOf(call.frontEnd->t30()).error_correcting_mode != 0, c.errorCorrection);
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}

TEST(ModemFaxFrontEnd, EcmFrameSpoiltOnTheLineIsAskedForAgainAndThePageArrivesWhole)
{
    struct DamageCase
    {
        const char* name;
        bool programSends;
        T31Modem::Damage where;
    };
    const DamageCase cases[] = {
        {"program sends, its frames spoilt", true, T31Modem::Damage::ToModem},
        {"program receives, the peer's frames spoilt", false, T31Modem::Damage::ToHost},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2, 600));
        Call call;
        call.modem.damage(c.where);
        // The program dials to send and answers to receive, as the modem line does.
        const FaxRole role = c.programSends ? FaxRole::Calling : FaxRole::Answering;
        ASSERT_TRUE(call.makePeer(c.programSends ? FaxRole::Answering : FaxRole::Calling,
                                  !c.programSends, c.programSends ? received : sent));
        auto frontEnd = call.frontEndFor(role, kAllModems);
        call.program =
            std::move(c.programSends ? FaxTerminal::createSender({role, "program", ""}, sent, {},
                                                                 std::move(frontEnd))
                                     : FaxTerminal::createReceiver({role, "program", ""}, received,
                                                                   {}, std::move(frontEnd)))
                .value();
        call.run(240);
        EXPECT_TRUE(call.modem.damaged());
        EXPECT_EQ(call.program->outcome(), FaxTerminal::Outcome::Done)
            << call.program->outcomeText();
        EXPECT_EQ(call.peer->outcome(), FaxTerminal::Outcome::Done) << call.peer->outcomeText();
        EXPECT_TRUE(statsOf(call.frontEnd->t30()).error_correcting_mode);
        // The training check, the first page, the spoilt frames asked for again, the second page.
        EXPECT_EQ(call.modem.dataSends() + call.modem.dataReceives(), 4);
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}

TEST(ModemFaxFrontEnd, ModulationTheModemRefusesFallsBackToTheNextSlower)
{
    // The modem listed V.17 but will not send it: the engine steps down through V.17's rates and
    // the fax goes at V.29.
    for (const QByteArray refusal : {"ERROR", "+FCERROR"}) {
        SCOPED_TRACE(refusal.constData());
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2));
        Call call;
        call.modem.refuse({"AT+FTM=145", "AT+FTM=146", "AT+FTM=121", "AT+FTM=122", "AT+FTM=97",
                           "AT+FTM=98", "AT+FTM=73", "AT+FTM=74"},
                          refusal);
        ASSERT_TRUE(call.makePeer(FaxRole::Answering, false, received));
        call.program =
            std::move(FaxTerminal::createSender({FaxRole::Calling, "program", ""}, sent, {},
                                                call.frontEndFor(FaxRole::Calling, kAllModems))
                          .value());
        call.run(240);
        EXPECT_EQ(call.program->outcome(), FaxTerminal::Outcome::Done)
            << call.program->outcomeText();
        EXPECT_EQ(call.peer->outcome(), FaxTerminal::Outcome::Done) << call.peer->outcomeText();
        EXPECT_TRUE(call.modem.wrote("AT+FTM=145"));
        EXPECT_TRUE(call.modem.wrote("AT+FTM=121"));
        EXPECT_TRUE(call.modem.wrote("AT+FTM=96"));
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}

TEST(ModemFaxFrontEnd, OnlyTheModulationsTheModemListsAreOffered)
{
    // A modem without V.17 gets the fax at V.29: the engine offers what the modem listed.
    QTemporaryDir dir;
    const std::string sent = dir.filePath("out.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 1));
    const int modems = CModemFaxFrontEnd::modemsOf({"24,48,72,96"});
    EXPECT_EQ(modems, T30_SUPPORT_V27TER | T30_SUPPORT_V29);
    EXPECT_EQ(CModemFaxFrontEnd::modemsOf({"24,48,72,73,74,96,97,98,121,122,145,146"}), kAllModems);
    Call call;
    call.peer = std::move(
        FaxTerminal::createReceiver({FaxRole::Answering, "peer", ""}, received, {}).value());
    call.program = std::move(FaxTerminal::createSender({FaxRole::Calling, "program", ""}, sent, {},
                                                       call.frontEndFor(FaxRole::Calling, modems))
                                 .value());
    call.run(240);
    EXPECT_EQ(call.program->outcome(), FaxTerminal::Outcome::Done) << call.program->outcomeText();
    EXPECT_TRUE(call.modem.wrote("AT+FTM=96"));
    EXPECT_FALSE(call.modem.wrote("AT+FTM=14"));
    EXPECT_TRUE(kx::test::samePages(sent, received));
}

TEST(ModemFaxFrontEnd, CarrierLostMidPageEndsTheFaxAsFailedNotHanging)
{
    for (const bool errorCorrection : {false, true}) {
        SCOPED_TRACE(errorCorrection ? "ECM" : "no ECM");
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2, 600));
        Call call;
        ASSERT_TRUE(call.makePeer(FaxRole::Calling, true, sent));
        t30_set_ecm_capability(call.peerEngine, errorCorrection ? TRUE : FALSE);
        call.program =
            std::move(FaxTerminal::createReceiver({FaxRole::Answering, "program", ""}, received, {},
                                                  call.frontEndFor(FaxRole::Answering, kAllModems))
                          .value());
        // Well into the first page's data (the set-up frames and the training check come first).
        call.run(300, 400);
        ASSERT_TRUE(call.lineDead);
        EXPECT_TRUE(call.program->finished());
        EXPECT_EQ(call.program->outcome(), FaxTerminal::Outcome::TransferFailed)
            << call.program->outcomeText();
        EXPECT_EQ(call.program->pages(), 0);
    }
}
