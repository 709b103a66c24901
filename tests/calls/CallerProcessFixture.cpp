/*
 * Runs the program and a scripted caller as separate processes and turns what the caller heard
 * into something a test can compare. SetUp replaces each listed prompt with a short run of touch
 * tones that names it, so the digits the caller decodes tell which prompts played and in what
 * order. Prepare writes mailboxes and settings before the program starts, and Call runs one caller
 * to its end and reports. Stored and EditMailbox open the mailboxes in the test's own process, so
 * the tests here use them after the program has ended.
 */
#include "tests/calls/CallerProcessFixture.h"

#include "app/CKexApp.h"
#include "platform/dsp/DtmfGenerator.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/sound/SoundFileReader.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "tests/support/SoundFiles.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kx::test {

// Appends 160-sample frames until the generator has played every digit. The 400 zero samples at
// each end, 50 ms at 8000 a second, keep the tones of prompts played back to back apart.
void CallerProcessFixture::WriteTones(const QString& path, const std::string& digits)
{
    kx::dsp::DtmfGenerator tones(80, 80);
    ASSERT_TRUE(tones.queue(digits).ok());
    std::vector<std::int16_t> samples(400, 0);
    std::vector<std::int16_t> frame(160);
    while (!tones.idle()) {
        tones.generate(frame);
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    samples.insert(samples.end(), 400, 0);
    ASSERT_TRUE(WriteSampleFile(path, samples));
}

void CallerProcessFixture::WriteTone(const QString& path, int hz, int milliseconds)
{
    ASSERT_TRUE(WriteToneFile(path, hz, milliseconds));
}

// A numbered entry is spoken as A and its number: 351 becomes prompts/0351.wav with the tones
// A351. An entry with a file name gets D and its place among the named ones, so a token such as D3
// in a test depends on the order of prompts.tsv.
void CallerProcessFixture::SetUp()
{
    KexoraProcessFixture::SetUp();
    UseDirectory("KEXORA_PROMPT_DIR", "prompts");
    QFile list(QStringLiteral(KX_SOURCE_DIR "/resources/prompts/prompts.tsv"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int named = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString file = QString::fromUtf8(line.left(line.indexOf('\t')));
        bool number = false;
        const int id = file.toInt(&number);
        if (number)
            WriteTones(m_dir.Path(QString("prompts/%1.wav").arg(id, 4, 10, QChar('0'))),
                       "A" + std::to_string(id));
        else
            WriteTones(m_dir.Path("prompts/" + file), "D" + std::to_string(++named));
    }
}

// Sets the directory both in m_env and in this process. Call it before starting the program,
// because a running process keeps the environment it began with.
void CallerProcessFixture::UseShippedPrompts()
{
    m_env.insert("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
    qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
}

// Mailbox 0 is put first, without a code, when the test names none: a list of 1 and 2 gives 0, 1
// and 2.
void CallerProcessFixture::Prepare(Mode mode, const std::vector<TestMailbox>& mailboxes)
{
    CKexApp app;
    ASSERT_TRUE(app.InitInstance());
    std::vector<TestMailbox> all = mailboxes;
    if (std::none_of(all.begin(), all.end(), [](const TestMailbox& m) { return m.id == 0; }))
        all.insert(all.begin(), TestMailbox{0, "General Delivery", ""});
    for (const TestMailbox& box : all) {
        MAILBOX_RECORD record;
        record.idMailbox = box.id;
        record.strUserName = box.name;
        ASSERT_EQ(app.CreateMailbox(record, TRUE), 0);
        ASSERT_EQ(app.AddMailbox(record), 0);
        // A code is set on the opened mailbox and saved there; an empty one leaves the mailbox as
        // created.
        if (!box.code.empty()) {
            CMailboxDoc* mailbox = app.OpenMailbox(box.id, FALSE);
            ASSERT_NE(mailbox, nullptr);
            mailbox->SetPassword(box.code);
            ASSERT_TRUE(mailbox->SaveModified().ok());
            app.CloseMailbox(box.id);
        }
    }
    app.ExitInstance();
    // Written after the application object has shut down, so nothing it stores on exit can replace
    // these settings. The mode is stored as the enum's number, which must therefore match what the
    // program reads.
    ASSERT_TRUE(kxhelpSetConfigInt("", "OperationMode", static_cast<int>(mode)));
    ASSERT_TRUE(kxhelpSetConfigInt("", "SingleMailbox", 0));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "AnswerRings", 2));
    ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "TollSaverRings", 2));
}

// The mailbox is closed right after the edit, so the callback must not keep the reference.
void CallerProcessFixture::EditMailbox(DWORD id, const std::function<void(CMailboxDoc&)>& edit)
{
    CKexApp app;
    ASSERT_TRUE(app.InitInstance());
    CMailboxDoc* mailbox = app.OpenMailbox(id, FALSE);
    ASSERT_NE(mailbox, nullptr);
    edit(*mailbox);
    // Set whatever the callback did, so a callback that only checks values goes through a save as
    // well.
    mailbox->SetModifiedFlag();
    EXPECT_TRUE(mailbox->SaveModified().ok());
    app.CloseMailbox(id);
    app.ExitInstance();
}

CallerReport CallerProcessFixture::Call(const QStringList& steps, const QStringList& options)
{
    const QString heard = m_dir.Path("heard.wav");
    // A caller that records nothing must not be credited with the sound of the call before.
    QFile::remove(heard);
    QProcess& caller =
        Start(KEXORA_LINE_PROGRAM, options +
                                       QStringList{"--number", "5550100", "--name", "Ada Lovelace",
                                                   "--record", heard, "call"} +
                                       steps);
    CallerReport report;
    if (!WaitForExit(caller)) {
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a report; the failure is added by hand.
        ADD_FAILURE() << "the call did not end: " << Output(caller).toStdString();
        caller.kill();
        return report;
    }
    // A crash counts as -1, so a test that expects 0 fails on it too.
    report.exitCode = caller.exitStatus() == QProcess::NormalExit ? caller.exitCode() : -1;
    report.output = Output(caller);
    // The pattern needs at least one digit, so a caller who heard none leaves the list empty.
    static const QRegularExpression digits("digits heard: (\\S+)");
    if (const auto match = digits.match(report.output); match.hasMatch())
        report.heard = Tokens(match.captured(1));
    if (auto reader = kx::sound::SoundFileReader::open(heard.toStdString()); reader.ok())
        report.lineSeconds = static_cast<double>(reader.value().fileFrames()) / 8000.0;
    return report;
}

// Waits a second for the call to be answered, then 1.5 seconds after each key. The result ends in
// a listen, so a test can append further steps to it.
QStringList CallerProcessFixture::Keys(std::initializer_list<const char*> keys)
{
    QStringList steps{"--listen", "1"};
    for (const char* key : keys)
        steps << "--tones" << key << "--listen"
              << "1.5";
    return steps;
}

// A letter opens a token and the digits after it join it: A2A351 gives A2 and A351. Digits with no
// letter before them stay single, as does # or *, so A3#5 gives A3, # and 5.
QStringList CallerProcessFixture::Tokens(const QString& digits)
{
    QStringList tokens;
    for (const QChar c : digits) {
        if (c.isDigit() && !tokens.isEmpty() && tokens.back().size() > 0 &&
            tokens.back()[0].isLetter())
            tokens.back() += c;
        else
            tokens.push_back(QString(c));
    }
    return tokens;
}

// A folder that does not exist gives an empty list without a failure, whereas a mailbox that does
// not open fails the test. Everything is copied out before the mailbox closes, so the result stays
// valid afterwards.
std::vector<CallerProcessFixture::StoredMessage> CallerProcessFixture::Stored(DWORD mailbox,
                                                                              DWORD folder)
{
    std::vector<StoredMessage> stored;
    CKexApp app;
    if (!app.InitInstance()) {
        ADD_FAILURE() << "the program's directories do not load";
        return stored;
    }
    if (CMailboxDoc* box = app.OpenMailbox(mailbox, FALSE)) {
        if (const CFolder* f = box->GetFolder(folder)) {
            for (const auto& child : f->GetChildList()) {
                // Children of the folder that are not messages are passed over.
                auto* message = dynamic_cast<CMessage*>(child.get());
                if (!message)
                    continue;
                StoredMessage m;
                m.subject = message->GetSubject();
                m.originator = message->GetHeader()->originator.m_strName + "/" +
                               message->GetHeader()->originator.m_strAddress;
                if (auto* incoming = dynamic_cast<CIncoming*>(message))
                    m.unread = incoming->GetIncomingRecord()->bUnread;
                for (const auto& to : message->GetRecipients())
                    m.recipients.push_back(to->m_strName + "/" + to->m_strAddress);
                for (const auto& part : message->GetChildList())
                    if (auto* audio = dynamic_cast<CAudio*>(part.get())) {
                        // The durations of all sound parts are added up, so parts of 3 and 4
                        // seconds give 7, while the file names stay separate and in the order of
                        // the parts.
                        m.seconds += audio->m_nDuration;
                        m.soundFiles.push_back(audio->m_strWaveFilename);
                    }
                stored.push_back(m);
            }
        }
        app.CloseMailbox(mailbox);
    } else {
        ADD_FAILURE() << "mailbox " << mailbox << " does not open";
    }
    app.ExitInstance();
    return stored;
}

// A relative name is taken to lie in the test's data directory; an absolute one is returned
// unchanged.
std::string CallerProcessFixture::SoundPath(const std::string& soundFile) const
{
    return QFileInfo(QString::fromStdString(soundFile)).isAbsolute()
               ? soundFile
               : m_dir.Path("data").toStdString() + '/' + soundFile;
}

} // namespace kx::test
