// kexora-bench-faxsend: the processor time of the kexora program sending a fax from its Outbox,
// measured from outside, against spandsp's fax terminals alone (BareFaxLoop), per second of line
// time, for a fax of 20 pages and one of 2, in alternated rounds; like for like: the program
// (one end) against the loop's sending terminal (one end), and the program with kexora-line
// (both ends) against the loop's two terminals (both ends).
//
// Each round queues the fax in the Outbox of the program's first mailbox while the program is
// stopped (a child of the bench's own, --queue, which opens the store as the program does), then
// starts the program (KexoraProgram) with kexora-line waiting to answer its call and receive the
// fax. The program sends at its first check of the Outbox, a minute after its start. Its
// processor time (every thread, from its process clock) counts from the last reading before
// the call began (kexora-line's recording of the call appears) until the program has gone quiet
// after the call, so the filing of the sent fax counts too; its start and the wait before the
// call do not.
#include "app/CKexApp.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMsgAddress.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/FaxEndFigures.h"
#include "tools/bench/KexoraProgram.h"
#include "tools/bench/LineTimeRecording.h"
#include "tools/bench/ProcessorTime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char* const kDescription =
    R"(The kexora program's processor time sending a fax from its Outbox to kexora-line,
against spandsp's fax terminals alone in one loop, per second of line time, for 20 pages and
2 pages, in alternated rounds (min / median of the rounds' ratios): the program against the
loop's sending terminal (one end against one end), and the program with kexora-line against the
loop's two terminals (both ends against both). A round waits a minute for the program's first
check of its Outbox.)";

// The child: the pages queued as a fax to 5550199 in the Outbox of the store's first mailbox.
int QueueFax(const QString& pages)
{
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "kexora-bench-faxsend --queue: %s\n", what);
        return 1;
    };
    CKexApp app;
    if (!app.InitInstance() || !app.OpenMessageStore())
        return fail("the store does not open");
    if (app.GetMailboxIndex()->GetEntries().empty())
        return fail("the store has no mailbox");
    const DWORD id = app.GetMailboxIndex()->GetEntries().front()->m_dwMailboxId;
    CMailboxDoc* mailbox = app.OpenMailbox(id, FALSE);
    if (mailbox == nullptr)
        return fail("the mailbox does not open");
    const CTime now = CTime::GetCurrentTime();
    auto message = mailbox->NewOutgoing(CFolder::kOutbox, CMsgAddress::kTypeFax, "", now);
    message->SetSubject("Bench");
    auto address = std::make_unique<CMsgAddress>();
    address->m_strName = "Far end";
    address->m_strAddress = "5550199";
    address->m_dwType = CMsgAddress::kTypeFax;
    address->m_dwKind = 0x80000000;
    address->m_wStatus = COutgoing::kStatusQueued;
    address->SetSendTime(now);
    message->AddRecipient(std::move(address));
    message->UpdateGroupId();
    COMPONENT_IDS ids{static_cast<DWORD>(app.GetMailboxData()->NextComponentId()),
                      message->GetHeader()->dwMessageId};
    auto fax = std::make_unique<CFax>(ids);
    // The name is reserved by an empty file of it.
    const std::optional<std::string> copy = mailbox->GetUniqueFilename("TIF");
    if (!copy || !QFile::remove(QString::fromStdString(*copy)) ||
        !QFile::copy(pages, QString::fromStdString(*copy)))
        return fail("the pages cannot be copied into the mailbox");
    fax->SetPath(*copy);
    message->AddChild(std::move(fax));
    message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeMessage);
    auto* added = dynamic_cast<COutgoing*>(mailbox->AddNewMessage(std::move(message)));
    // Made ready to go (its pages and any cover page) as the program readies what it queues.
    const bool prepared = added != nullptr && added->PrepareForTransmission(nullptr);
    mailbox->UpdateNextSendTime();
    app.CloseMailbox(id);
    app.CloseMessageStore();
    return prepared ? 0 : fail("the fax cannot be queued in the Outbox");
}

// One round: the fax queued, the program started with kexora-line waiting for its call, the fax
// sent and the program quiet after it; the program stopped again.
std::optional<FaxProgramRun> Send(KexoraProgram& program, const QString& document)
{
    QProcess queue;
    queue.setProcessEnvironment(program.environment());
    queue.setProcessChannelMode(QProcess::ForwardedChannels);
    queue.start(QCoreApplication::applicationFilePath(), {"--queue", document});
    if (!queue.waitForFinished(120000) || queue.exitCode() != 0 || !program.start())
        return std::nullopt;
    const LineTimeRecording heard;
    const double childrenBefore = ProcessorSeconds(RUSAGE_CHILDREN);
    QProcess far;
    far.setProcessEnvironment(program.environment());
    far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    far.setStandardOutputFile(QProcess::nullDevice());
    far.start(QStringLiteral(KEXORA_LINE_PROGRAM),
              {"--record", heard.path(), "answer", "--receive-fax",
               QFileInfo(document).dir().filePath("received.tif")});
    // The program's processor time until the call begins; its wait before costs nothing more.
    std::optional<double> before = program.processorSeconds();
    while (before && !QFileInfo::exists(heard.path())) {
        if (far.waitForFinished(20))
            return std::nullopt;
        before = program.processorSeconds();
    }
    if (!before || !far.waitForFinished(600000) || far.exitStatus() != QProcess::NormalExit ||
        far.exitCode() != 0)
        return std::nullopt;
    const double farEndSeconds = ProcessorSeconds(RUSAGE_CHILDREN) - childrenBefore;
    // The filing of the fax counts too.
    const std::optional<double> after = program.processorSecondsOnceQuiet([] { return true; });
    if (!program.stop())
        return std::nullopt;
    return CompletedRun(before, after, farEndSeconds, heard);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--queue") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return QueueFax(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    const int rounds =
        ParseBenchCommandLine(application, kDescription, {{"rounds", "Rounds (default 7).", 7}})[0];

    QTemporaryDir root;
    KexoraProgram program(root);
    if (!program.makeData()) {
        std::fprintf(stderr, "kexora-bench-faxsend: kexora did not start (%s)\n",
                     qPrintable(program.logPath()));
        return 1;
    }
    return FaxEndFigures::Run("kexora-bench-faxsend", "kexora sending to kexora-line",
                              FaxProgramPart::Sending, rounds, root.path(),
                              [&](const QString& document) { return Send(program, document); });
}
