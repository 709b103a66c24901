// Two fax terminals in one loop, frame in and frame out, as two fax machines on one line.
#include "platform/dsp/FaxTerminal.h"

#include "platform/dsp/LineAudio.h"
#include "platform/dsp/T38FaxFrontEnd.h"
#include "tests/support/BareFaxSender.h"
#include "tests/support/FaxPages.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <spandsp.h>

using namespace kx::dsp;

namespace {

// What one terminal reported through its events. finished is a count, not a flag, so that a test
// can tell one report of the end from two.
struct Log
{
    std::string remoteId;
    std::vector<int> pages;
    int finished = 0;
};

// The callbacks hold a reference to log, so the log must outlive the terminal; the tests declare
// their logs before their terminals for that reason.
FaxTerminal::Events eventsInto(Log& log)
{
    return {[&log](const std::string& id) { log.remoteId = id; },
            [&log](int page) { log.pages.push_back(page); }, [&log]() { ++log.finished; }};
}

// Runs both ends until both have finished or `maxSeconds` of line time have passed. With
// `cutAfterPages` >= 0 the line drops once the receiver has that many pages.
void runCall(FaxTerminal& a, FaxTerminal& b, int maxSeconds, const Log* receiverLog = nullptr,
             int cutAfterPages = -1)
{
    // Zeroed frames are silence: in the first round neither end has said anything yet.
    Frame fromA{}, fromB{};
    // A frame is 20 ms, so 50 make a second of line time, and a limit of 120 s allows 6000 rounds.
    // When the limit is reached neither end is terminated, and a test that expects Done fails on
    // the outcome.
    for (int frame = 0; frame < maxSeconds * 50; ++frame) {
        Frame outA, outB;
        a.process(fromB, outA);
        b.process(fromA, outB);
        // The new frames are handed over only after both ends have run, so each hears what the
        // other said one round earlier and it makes no difference which is processed first.
        fromA = outA;
        fromB = outB;
        if (a.finished() && b.finished())
            return;
        // The test for cutAfterPages >= 0 is needed because any page count is at least -1: without
        // it a log passed with the default would drop the line in the first round.
        if (receiverLog && static_cast<int>(receiverLog->pages.size()) >= cutAfterPages &&
            cutAfterPages >= 0) {
            a.terminate();
            b.terminate();
            return;
        }
    }
}

} // namespace

TEST(FaxTerminal, TwoPageFaxArrivesAsTwoPageTiffWithStationIds)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("out.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2));

    Log senderLog, receiverLog;
    auto sender = FaxTerminal::createSender({FaxTerminal::Role::Calling, "+44 20 1234", "Kexora"},
                                            sent, eventsInto(senderLog));
    auto receiver = FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "555 0100", ""},
                                                received, eventsInto(receiverLog));
    ASSERT_TRUE(sender.ok());
    ASSERT_TRUE(receiver.ok());
    runCall(*sender.value(), *receiver.value(), 120);

    EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
        << sender.value()->outcomeText();
    EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
        << receiver.value()->outcomeText();
    // Both ends report the end exactly once, however many frames they were given.
    EXPECT_EQ(senderLog.finished, 1);
    EXPECT_EQ(receiverLog.finished, 1);
    // Each end learns the station id of the other, so the ids appear crosswise in the two logs.
    EXPECT_EQ(senderLog.remoteId, "555 0100");
    EXPECT_EQ(receiverLog.remoteId, "+44 20 1234");
    // The page event carries a running number that starts at 1, not the page count at the end.
    EXPECT_EQ(receiverLog.pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(sender.value()->pages(), 2);
    EXPECT_EQ(kx::test::tiffPageCount(received), 2);
}

TEST(FaxTerminal, LineDroppedAfterFirstPageKeepsThatPageAndFails)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("out.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 3));
    Log senderLog, receiverLog;
    auto sender = FaxTerminal::createSender({FaxTerminal::Role::Calling, "1", ""}, sent,
                                            eventsInto(senderLog));
    auto receiver = FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "2", ""}, received,
                                                eventsInto(receiverLog));
    ASSERT_TRUE(sender.ok() && receiver.ok());
    // The line drops as soon as the receiver reports page 1 of 3, so the sender still has pages
    // left and neither end can count the call as done.
    runCall(*sender.value(), *receiver.value(), 120, &receiverLog, 1);

    EXPECT_TRUE(receiver.value()->finished());
    EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::TransferFailed);
    EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::TransferFailed);
    EXPECT_EQ(receiverLog.finished, 1);
    // A failed call does not throw away what arrived: the file holds the page received in full
    // before the drop.
    EXPECT_EQ(kx::test::tiffPageCount(received), 1);
}

TEST(FaxTerminal, NoFaxMachineWhenTheFarEndStaysSilentOrHangsUpFirst)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("out.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 1));
    Log log;
    auto sender = FaxTerminal::createSender({}, sent, eventsInto(log));
    ASSERT_TRUE(sender.ok());
    Frame out;
    // 500 frames of silence are ten seconds of line time in which no fax machine answers.
    for (int i = 0; i < 50 * 10; ++i)
        sender.value()->process(Frame{}, out);
    sender.value()->terminate();
    EXPECT_EQ(log.finished, 1);
    // The same terminate() gives TransferFailed in the test above, where pages had begun to
    // travel. Here the far end was never heard, and the outcome keeps the two cases apart.
    EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::NoFaxMachine);
    sender.value()->terminate(); // a second stop reports nothing more
    EXPECT_EQ(log.finished, 1);
}

TEST(FaxTerminal, UnreadableOrUnwritableFilesAreRefusedUpFront)
{
    QTemporaryDir dir;
    const std::string notTiff = dir.filePath("note.txt").toStdString();
    FILE* f = fopen(notTiff.c_str(), "w");
    fputs("not a fax", f);
    fclose(f);
    // A path with no file and a file that is no TIFF give the same error, so a caller cannot tell
    // them apart by the code.
    for (const std::string& path : {dir.filePath("missing.tif").toStdString(), notTiff}) {
        SCOPED_TRACE(path);
        auto sender = FaxTerminal::createSender({}, path, {});
        ASSERT_FALSE(sender.ok());
        EXPECT_EQ(sender.error(), DspError::FaxFileUnreadable);
    }
    // The directory does not exist, so the file cannot be created. This must come out when the
    // receiver is made, not after a caller has sent pages that have nowhere to go.
    auto receiver =
        FaxTerminal::createReceiver({}, dir.filePath("no/such/dir/in.tif").toStdString(), {});
    ASSERT_FALSE(receiver.ok());
    EXPECT_EQ(receiver.error(), DspError::FaxFileNotWritable);
}

namespace {

// Another program's fax machine sends its file into `receiver` until both ends finished or two
// minutes of line time passed.
void callInto(kx::test::BareFaxSender& sender, FaxTerminal& receiver)
{
    Frame toReceiver{}, fromReceiver{};
    for (int frame = 0; frame < 120 * 50 && !(sender.finished() && receiver.finished()); ++frame) {
        // Unlike in runCall, the receiver hears the sender's frame in the same round; only the
        // answer travels one round late.
        sender.process(fromReceiver, toReceiver);
        receiver.process(toReceiver, fromReceiver);
    }
    // Gives the receiver an outcome if the time ran out. If it had finished already, the second
    // stop reports nothing more, so a test can still expect one finished event.
    receiver.terminate();
}

} // namespace

TEST(FaxTerminal, EveryFaxWidthTravelsBothWaysPelForPel)
{
    // The role says who placed the call, not who sends the document, so a sender may also be the
    // answering end. The wider pages are sent in both roles, because either end must be able to
    // agree on them.
    struct Case
    {
        uint32_t width;
        FaxTerminal::Role senderRole;
    };
    for (const Case& c :
         {Case{1728, FaxTerminal::Role::Calling}, Case{2048, FaxTerminal::Role::Calling},
          Case{2432, FaxTerminal::Role::Calling}, Case{2048, FaxTerminal::Role::Answering},
          Case{2432, FaxTerminal::Role::Answering}}) {
        SCOPED_TRACE(testing::Message() << c.width << " pels, sender calling "
                                        << (c.senderRole == FaxTerminal::Role::Calling));
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(kx::test::writeTiffPage(sent, {c.width, 300, 204, 196, 4}));
        // One end calls and the other answers, so the receiver takes whichever role the sender
        // does not have.
        const FaxTerminal::Role receiverRole = c.senderRole == FaxTerminal::Role::Calling
                                                   ? FaxTerminal::Role::Answering
                                                   : FaxTerminal::Role::Calling;
        Log senderLog, receiverLog;
        auto sender =
            FaxTerminal::createSender({c.senderRole, "1", ""}, sent, eventsInto(senderLog));
        auto receiver =
            FaxTerminal::createReceiver({receiverRole, "2", ""}, received, eventsInto(receiverLog));
        ASSERT_TRUE(sender.ok() && receiver.ok());
        runCall(*sender.value(), *receiver.value(), 120);
        EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
            << sender.value()->outcomeText();
        EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
            << receiver.value()->outcomeText();
        // Compares the pages themselves: a page scaled or cut to another width could still end in
        // Done on both sides.
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}

TEST(FaxTerminal, PagesThatCannotGoOutAsTheyAreAreRefusedBeforeTheCall)
{
    struct Case
    {
        const char* what;
        kx::test::TiffPage page;
        int bits, samples;
    };
    // Each case is wrong in its own way. The first three have more than one bit per pel; 1728 pels
    // at 300 dpi shows that a fax width alone is not enough, and 1700 pels at 204 by 196 that a
    // fax resolution alone is not enough either.
    for (const Case& c : {Case{"colour", {1728, 100, 204, 196, 1}, 8, 3},
                          Case{"grey", {1728, 100, 204, 196, 1}, 8, 1},
                          Case{"16-bit", {1728, 100, 204, 196, 1}, 16, 1},
                          Case{"300 dpi", {2480, 100, 300, 300, 4}, 1, 1},
                          Case{"300 dpi at fax width", {1728, 100, 300, 300, 4}, 1, 1},
                          Case{"no fax width", {1700, 100, 204, 196, 4}, 1, 1}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string path = dir.filePath("odd.tif").toStdString();
        ASSERT_TRUE(kx::test::writeTiffPage(path, c.page, c.bits, c.samples));
        auto sender = FaxTerminal::createSender({}, path, {});
        ASSERT_FALSE(sender.ok());
        EXPECT_EQ(sender.error(), DspError::FaxFileUnreadable);
    }
}

// A checked document goes out as it was checked; one whose file changed since is looked at
// again, so that what the check refused then is refused now too.
// A file joined from checked parts is sent as they were checked; once a part changed before the
// join (so that the join may hold its new pages) the joined file is checked page by page.
TEST(FaxTerminal, ACheckedDocumentIsSentAsCheckedAndCheckedAgainOnceItsFileChanged)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("out.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2));
    // The check result remembers the file as it was at this moment and is handed to createSender
    // in place of a path.
    auto document = FaxTerminal::checkDocument(sent);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document.value().path(), sent);
    auto sender =
        FaxTerminal::createSender({FaxTerminal::Role::Calling, "1", ""}, document.value(), {});
    auto receiver =
        FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "2", ""}, received, {});
    ASSERT_TRUE(sender.ok());
    ASSERT_TRUE(receiver.ok());
    runCall(*sender.value(), *receiver.value(), 120);
    EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
        << sender.value()->outcomeText();
    EXPECT_TRUE(kx::test::samePages(sent, received));
    const std::string joinedWhole = dir.filePath("joined-whole.tif").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(sent), QString::fromStdString(joinedWhole)));
    // The joined file is a plain copy of its only part, so a span of one checked document
    // describes it, and the part has not changed since its check.
    auto joined = FaxTerminal::checkJoined(joinedWhole, std::span(&document.value(), 1));
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(joined.value().path(), joinedWhole);

    // One way in which a file can change between its check and its use; make returns false when
    // the change itself failed, so that the test does not go on with an unchanged file.
    struct Change
    {
        const char* what;
        std::function<bool(const std::string&)> make;
    };
    const Change changes[] = {
        {"cut after its directory",
         [](const std::string& path) { return kx::test::writeTiffCutAfterDirectory(path); }},
        {"a page of no fax width",
         [](const std::string& path) {
             return kx::test::writeTiffPage(path, {1700, 100, 204, 196, 4});
         }},
        {"replaced by a cut file",
         [&dir](const std::string& path) {
             // The rename puts a different file under the checked path instead of writing into the
             // old one, so a change must be noticed in this form too.
             const std::string other = dir.filePath("other.tif").toStdString();
             return kx::test::writeTiffCutAfterDirectory(other) &&
                    std::rename(other.c_str(), path.c_str()) == 0;
         }},
        {"removed",
         [](const std::string& path) { return QFile::remove(QString::fromStdString(path)); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string path = dir.filePath("changed.tif").toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(path, 1));
        auto checked = FaxTerminal::checkDocument(path);
        ASSERT_TRUE(checked.ok());
        ASSERT_TRUE(change.make(path));
        // checked still describes the good page written above. The sender must look at the file
        // again and refuse it rather than rely on that result.
        auto refused = FaxTerminal::createSender({}, checked.value(), {});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), DspError::FaxFileUnreadable);
        // Joined after the change, as the part is then.
        const QString joinedPath = dir.filePath("joined.tif");
        // QFile::copy does not overwrite, so a joined file left from the round before would stay
        // and be tested instead. In the removed case the copy fails, which is why its result is
        // ignored: checkJoined then gets a path with no file.
        QFile::remove(joinedPath);
        (void)QFile::copy(QString::fromStdString(path), joinedPath);
        auto joinedChanged =
            FaxTerminal::checkJoined(joinedPath.toStdString(), std::span(&checked.value(), 1));
        ASSERT_FALSE(joinedChanged.ok());
        EXPECT_EQ(joinedChanged.error(), DspError::FaxFileUnreadable);
    }
}

TEST(FaxTerminal, APageCutAfterItsDirectoryIsNeitherSentNorReceivedAsAPage)
{
    QTemporaryDir dir;
    const std::string cut = dir.filePath("cut.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeTiffCutAfterDirectory(cut));

    // The directory can be read but the page data is missing, so a check that looked only at the
    // tags would let this file through.
    auto sender = FaxTerminal::createSender({}, cut, {});
    ASSERT_FALSE(sender.ok());
    EXPECT_EQ(sender.error(), DspError::FaxFileUnreadable);

    // Another program's fax machine sends it all the same: nothing arrives, so nothing is done.
    Log log;
    auto receiver = FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "2", ""}, received,
                                                eventsInto(log));
    ASSERT_TRUE(receiver.ok());
    // This sender does not go through the checks of createSender, which is the only way to get
    // such a page onto the line here.
    kx::test::BareFaxSender bare(cut,
                                 T30_SUPPORT_STANDARD_RESOLUTION | T30_SUPPORT_FINE_RESOLUTION);
    callInto(bare, *receiver.value());
    EXPECT_EQ(log.finished, 1);
    // Any outcome but Done will do: what matters is that a call without a single page is not
    // reported as a success.
    EXPECT_NE(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
        << receiver.value()->outcomeText();
    EXPECT_EQ(receiver.value()->pages(), 0);
    // With no page received, no empty or broken file may stay behind under the name the caller
    // asked for.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(received)));
}

TEST(FaxTerminal, ASenderThatRefusesWhatWeTakeIsReportedAsRefusedAndLeavesNoFile)
{
    QTemporaryDir dir;
    const std::string sent = dir.filePath("300dpi.tif").toStdString();
    const std::string received = dir.filePath("in.tif").toStdString();
    ASSERT_TRUE(kx::test::writeTiffPage(sent, {2592, 100, 300, 300, 4}));
    Log log;
    auto receiver = FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "2", ""}, received,
                                                eventsInto(log));
    ASSERT_TRUE(receiver.ok());
    // The sender offers 300 by 300 only, so the two ends find no resolution in common and the
    // document is turned down before any page is sent.
    kx::test::BareFaxSender bare(sent, T30_SUPPORT_300_300_RESOLUTION);
    callInto(bare, *receiver.value());
    EXPECT_EQ(log.finished, 1);
    // Told apart from a failed transfer: the machines did talk to each other, but could not agree
    // on the document.
    EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::DocumentRefused)
        << receiver.value()->outcomeText();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(received)));
}

namespace {

// Two T.38 front ends joined in memory: what one sends, the other receives at the next 20 ms
// tick, each packet with the sequence number of its direction (copies keep theirs).
struct T38Wire
{
    struct Packet
    {
        std::vector<std::uint8_t> ifp;
        std::uint16_t sequence;
    };
    // Each queue is named after the end that will receive from it, while each counter belongs to
    // the end that sends.
    std::vector<Packet> toCalling, toAnswering;
    std::uint16_t fromCalling = 0, fromAnswering = 0;

    // The sink keeps a pointer to this wire, so the wire must outlive both front ends; the test
    // declares it before them.
    T38FaxFrontEnd::PacketSink sinkFrom(FaxRole role)
    {
        return [this, role](std::span<const std::uint8_t> ifp, int count) {
            auto& queue = role == FaxRole::Calling ? toAnswering : toCalling;
            std::uint16_t& sequence = role == FaxRole::Calling ? fromCalling : fromAnswering;
            // With count 3 at sequence 7, three packets numbered 7 are queued and the next call
            // uses 8. The number goes up once per call, not per copy, so the receiving end can
            // recognise repeats. After 65535 it starts again at 0.
            for (int copy = 0; copy < count; ++copy)
                queue.push_back({{ifp.begin(), ifp.end()}, sequence});
            ++sequence;
        };
    }
};

void runT38Call(FaxTerminal& calling, T38FaxFrontEnd& callingEnd, FaxTerminal& answering,
                T38FaxFrontEnd& answeringEnd, T38Wire& wire, int maxSeconds)
{
    Frame silence{}, out{};
    for (int frame = 0; frame < maxSeconds * 50 && !(calling.finished() && answering.finished());
         ++frame) {
        // Taking the whole queue out leaves an empty one behind, so each packet is delivered once
        // and whatever this end's process() sends below waits for the next tick.
        for (const auto& packet : std::exchange(wire.toCalling, {}))
            callingEnd.receive(packet.ifp, packet.sequence);
        for (const auto& packet : std::exchange(wire.toAnswering, {}))
            answeringEnd.receive(packet.ifp, packet.sequence);
        // Both ends are fed silence and their audio is dropped, so a page can only arrive through
        // the packets. process() still runs every tick to carry both ends through line time.
        calling.process(silence, out);
        answering.process(silence, out);
    }
}

} // namespace

TEST(FaxTerminal, OverT38PacketsPagesArrivePelForPelAtEitherResolution)
{
    for (const auto resolution : {kx::FaxResolution::Fine, kx::FaxResolution::Normal}) {
        SCOPED_TRACE(resolution == kx::FaxResolution::Fine ? "fine" : "normal");
        QTemporaryDir dir;
        const std::string sent = dir.filePath("out.tif").toStdString();
        const std::string received = dir.filePath("in.tif").toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(sent, 2, 300, resolution));
        T38Wire wire;
        auto callingEnd = std::make_unique<T38FaxFrontEnd>(FaxRole::Calling, T38Options{},
                                                           wire.sinkFrom(FaxRole::Calling));
        auto answeringEnd = std::make_unique<T38FaxFrontEnd>(FaxRole::Answering, T38Options{},
                                                             wire.sinkFrom(FaxRole::Answering));
        // The terminals take ownership of the front ends below, but runT38Call still has to hand
        // packets to them. Moving a unique_ptr does not move its object, so these references hold
        // as long as the terminals live.
        T38FaxFrontEnd& callingPackets = *callingEnd;
        T38FaxFrontEnd& answeringPackets = *answeringEnd;
        Log senderLog, receiverLog;
        auto sender = FaxTerminal::createSender({FaxRole::Calling, "+44 20 1234", ""}, sent,
                                                eventsInto(senderLog), std::move(callingEnd));
        auto receiver =
            FaxTerminal::createReceiver({FaxRole::Answering, "555 0100", ""}, received,
                                        eventsInto(receiverLog), std::move(answeringEnd));
        // Must come before the references are used: a terminal that was not created may have taken
        // its front end with it.
        ASSERT_TRUE(sender.ok() && receiver.ok());
        runT38Call(*sender.value(), callingPackets, *receiver.value(), answeringPackets, wire, 180);

        EXPECT_EQ(sender.value()->outcome(), FaxTerminal::Outcome::Done)
            << sender.value()->outcomeText();
        EXPECT_EQ(receiver.value()->outcome(), FaxTerminal::Outcome::Done)
            << receiver.value()->outcomeText();
        EXPECT_EQ(senderLog.remoteId, "555 0100");
        EXPECT_EQ(receiverLog.remoteId, "+44 20 1234");
        EXPECT_EQ(receiverLog.pages, (std::vector<int>{1, 2}));
        EXPECT_TRUE(kx::test::samePages(sent, received));
    }
}
