// A soak of the answering machine: calls in a row at the far end's fast pace over the virtual
// line, each answered by the call handler with its real states, greeted, recorded and filed as
// a message. Prints calls per second, and the resident memory after the first hundred calls
// and after the last, with their ratio: the call handling keeps nothing per call.
//   kexora-bench-calls [calls]   (default 1000)
#include "app/CKexApp.h"
#include "app/main/CKexCallHost.h"
#include "calls/CCallHandler.h"
#include "calls/CCallStoreServices.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/CLineProvider.h"
#include "platform/win/Wait.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "tools/bench/ResidentMemory.h"
#include "tools/bench/ToneFile.h"
#include "tools/kexora-line/CFarEndSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

int Fail(const char* what)
{
    std::fprintf(stderr, "kexora-bench-calls: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared ahead of the other objects in main, so destroyed after them: the folders inside it
    // outlast the application and the handler.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Fail("no scratch directory");
    // Set before the Qt and Kexora application objects are made, so that what they read from the
    // environment names the scratch folders and not the user's own.
    for (const auto& [variable, folder] : {std::pair{"XDG_RUNTIME_DIR", "run"},
                                           {"KEXORA_DATA_DIR", "data"},
                                           {"KEXORA_CONFIG_DIR", "config"}}) {
        QDir().mkpath(scratch.filePath(folder));
        // The XDG base directory rules want the runtime directory open to its owner alone; the
        // other two folders get the same mode.
        QFile::setPermissions(scratch.filePath(folder),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(scratch.filePath(folder)));
    }
    qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
    QCoreApplication qt(argc, argv);
    // At least 100, since the first memory reading is taken at call 100: an argument of 30 gives
    // 100, and so does one that is no number, which atoi turns into 0.
    const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;

    CKexApp app;
    if (!app.InitInstance().ok() || !app.OpenMessageStore())
        return Fail("the application did not start");
    MAILBOX_RECORD record;
    record.idMailbox = 1;
    record.strUserName = "Soak";
    // The operands run in order and stop at the first failure, so telephony starts only once
    // mailbox 1 is in place.
    if (app.CreateMailbox(record, TRUE) != 0 || app.AddMailbox(record) != 0 ||
        !app.StartTelephony())
        return Fail("no mailbox or no line");
    // Answering machine into mailbox 1, on the second ring, with a short greeting.
    const QString greeting = scratch.filePath("greeting.wav");
    const QString speech = scratch.filePath("speech.wav");
    if (!WriteToneFile(greeting, 500, 400) || !WriteToneFile(speech, 440, 1000))
        return Fail("cannot write the sounds");
    (void)kxhelpSetConfigInt("", "OperationMode", 2);
    (void)kxhelpSetConfigInt("", "DefaultMailboxId", 1);
    (void)kxhelpSetConfigInt("", "InactivityPeriod", 60);
    (void)kxhelpSetConfigLineInt("", 1, "AnswerRings", 2);
    (void)kxhelpSetConfigString("", "TAMGreeting", greeting.toStdString());

    // Host, handler and services are each made from the one before, so this order must stay; they
    // are destroyed in reverse.
    CKexCallHost host(app);
    CCallHandler handler(host);
    if (!handler.Create().ok())
        return Fail("no call handler window");
    app.SetLineNotifyWnd(handler.GetSafeHwnd());
    CCallStoreServices services(handler);
    app.SetStoreServices(&services);
    handler.Start();
    auto line = app.GetMediaApp()->GetLineProvider()->virtualLine(kDefaultLineName);
    if (!line.ok())
        return Fail("no virtual line");
    const QString socket = line.value()->socketPath();

    FarEndScript script;
    script.m_strCallerNumber = QStringLiteral("5550100");
    script.m_strCallerName = QStringLiteral("Soak Caller");
    script.m_steps = {
        {FarEndStep::Kind::Listen, {}, 1500, false}, // the greeting and the beep
        {FarEndStep::Kind::Play, speech, 0, false},  // the message, then the caller hangs up
    };

    long after100 = 0;
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= calls; ++n) {
        CFarEndSession session(script);
        if (!session.start(socket).ok())
            return Fail("the far end could not call");
        // A finished far end is not enough: the handler must be idle and mailbox 1 closed before
        // the next call, so that calls do not overlap. The 30 seconds are for one call, not for
        // the soak.
        const auto done = kx::WaitUntil(
            [&] { return session.isFinished() && handler.IsIdle() && !app.IsMailboxOpen(1); }, 30s);
        if (done != kx::WaitResult::Satisfied || session.outcome() != CFarEndSession::Outcome::Done)
            return Fail("a call did not end as it should");
        // With 100 calls in all, this reading and the last follow each other directly, so the
        // ratio can show growth only in a longer run.
        if (n == 100)
            after100 = ResidentKb();
    }
    // Time and memory are both read before the mailbox is opened for counting, which would add to
    // them.
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    const long afterAll = ResidentKb();

    CMailboxDoc* mailbox = app.OpenMailbox(1, FALSE);
    // A mailbox that does not open counts as 0 messages, which makes the exit status 1.
    const std::size_t filed =
        mailbox ? mailbox->GetFolder(CFolder::kInbox)->GetChildList().size() : 0;
    if (mailbox)
        app.CloseMailbox(1);
    // The services object is destroyed before the application, so the application's pointer to it
    // is cleared first.
    app.SetStoreServices(nullptr);

    std::printf("%d calls in %.1f s: %.1f calls per second; %zu messages filed\n", calls, seconds,
                calls / seconds, filed);
    // Readings of 50000 kB and then 52000 kB print a ratio of 1.040; a first reading of 0 prints
    // 0.000 instead of dividing by it.
    std::printf("resident memory after 100 calls: %ld kB, after %d: %ld kB (ratio %.3f)\n",
                after100, calls, afterAll,
                after100 ? static_cast<double>(afterAll) / static_cast<double>(after100) : 0.0);
    app.StopTelephony();
    app.CloseMessageStore();
    // The count of messages alone decides: 999 filed of 1000 calls gives 1, while the memory ratio
    // is only printed.
    return filed == static_cast<std::size_t>(calls) ? 0 : 1;
}
