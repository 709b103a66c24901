/*
 * Stands in for the program around the message store, so that store code runs in tests without
 * windows, printers or a user. FakeStoreHost answers from values a test sets beforehand and
 * records what it was asked, for the test to check afterwards; dialogs that no test expects fail
 * the test instead. StoreTest ties one host to a store context and gives it an index and a global
 * data object. The free functions build expected file bytes by hand, capture what the store
 * writes, and kill a save halfway.
 */
#include "FakeStoreHost.h"

#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

FakeStoreHost::FakeStoreHost()
{
    // Texts with doubled percent signs are formatted twice: the first pass fills in the width, so
    // 8 turns text 2 into "%08lu - %s", and the second takes the values. Tests may add or replace
    // entries.
    m_Strings = {
        {2, "%%0%dlu - %%s"},
        {1200, "Fax"},
        {1201, "Mailbox"},
        {1202, "Voice"},
        {1633, "(no subject)"},
        {1634, "#"},
        {1659, " "},
        {1666, "Re: "},
        {1680, "Fax"},
        {1681, "Home"},
        {1682, "Business fax"},
        {9633, "(%%s) %%s%s%%0%dlu"},
        {9669, "+%s (%s) %s"},
        {9670, "+%s %s"},
        {11072, ","},
        {1600, "Inbox"},
        {1601, "Outbox"},
        {1602, "Sent Mail"},
        {1661, "Drafts"},
        {1673, "Deleted"},
        {1676, "Conversation"},
        {6435, "Password for "},
        {9605, "%lu sec"},
    };
}

// An unknown id gives an empty text and adds no entry to the table.
std::string FakeStoreHost::LoadString(UINT id)
{
    auto it = m_Strings.find(id);
    return it == m_Strings.end() ? std::string() : it->second;
}

void FakeStoreHost::MarkMailboxModified(DWORD mailboxId, MarkMode mode)
{
    m_Marks.emplace_back(mailboxId, mode);
}

// Gives the lookup the test prepared, whatever ids are asked for.
CStoreHost::MessageLookup FakeStoreHost::FindMessageInOpenMailbox(DWORD, DWORD)
{
    return m_lookup;
}

std::optional<std::string> FakeStoreHost::GetDefaultCoverPageFile(DWORD)
{
    return std::nullopt;
}

CStoreUser::DiskFullChoice FakeStoreHost::AskAfterDiskFull()
{
    // Counted before the comparison: with two retries allowed, the first two questions answer
    // Retry and the third GiveUp.
    ++m_nDiskFullQuestions;
    return m_nDiskFullQuestions <= m_nRetriesAllowed ? DiskFullChoice::Retry
                                                     : DiskFullChoice::GiveUp;
}

void FakeStoreHost::ReportSaveFailure(const StoreFileError& error)
{
    m_SaveFailures.push_back(error);
}

// Finds only mailboxes the test has registered and loads nothing itself; null means not open.
CMailboxDoc* FakeStoreHost::OpenMailbox(DWORD mailboxId, BOOL)
{
    auto it = m_Open.find(mailboxId);
    return it == m_Open.end() ? nullptr : it->second;
}

std::string FakeStoreHost::GetMailboxPath(DWORD mailboxId)
{
    // The id is padded to eight digits, so mailbox 3 becomes 00000003.mbx under the default
    // directory.
    return QStringLiteral("%1/%2.mbx")
        .arg(QString::fromStdString(kxhelpGetDefaultDirectory()))
        .arg(mailboxId, 8, 10, QLatin1Char('0'))
        .toStdString();
}

// Makes the mailbox path as a directory. With fillDefaults the caller's whole record is replaced
// and only its id survives.
int FakeStoreHost::CreateMailbox(MAILBOX_RECORD& record, BOOL fillDefaults, CreateMode mode)
{
    m_Creates.emplace_back(record.idMailbox, mode);
    const std::string path = GetMailboxPath(record.idMailbox);
    QDir().mkpath(QString::fromStdString(path));
    if (fillDefaults) {
        MAILBOX_RECORD defaults;
        defaults.idMailbox = record.idMailbox;
        // The slash is needed because AddMailbox appends the file name to this text as it stands.
        defaults.strMailboxDir = path + '/';
        record = defaults;
    }
    return 0;
}

// Registers the mailbox in the index and writes a record file with the standard folders. For
// mailbox 3 with default values the file is 00000003.mbx inside the directory 00000003.mbx.
int FakeStoreHost::AddMailbox(MAILBOX_RECORD& record)
{
    auto entry = std::make_unique<CMailboxIndexEntry>(m_pContext->Now());
    entry->m_dwMailboxId = record.idMailbox;
    entry->m_strName = record.strUserName;
    entry->m_strFilename = QStringLiteral("%1%2.mbx")
                               .arg(QString::fromStdString(record.strMailboxDir))
                               .arg(record.idMailbox, 8, 10, QLatin1Char('0'))
                               .toStdString();
    // Removing first means that adding an id a second time replaces its entry.
    m_pIndex->RemoveEntry(record.idMailbox);
    m_pIndex->AddEntry(std::move(entry));
    CMailboxDoc doc(*m_pContext, record.idMailbox, FALSE);
    doc.SetRecord(record);
    doc.CreateStandardFolders();
    doc.SetModifiedFlag();
    return doc.SaveModified() ? 0 : -1;
}

CStoreHost::Playback FakeStoreHost::PlayMessage(const std::string& path, CTreeObject*)
{
    m_Played.push_back(path);
    return m_playback;
}

// The one m_bAnswerYes answers this question, AskYesNoText and AskNewRecordAfterDamage alike.
BOOL FakeStoreHost::AskYesNo(UINT stringId)
{
    m_Questions.push_back(stringId);
    return m_bAnswerYes;
}

BOOL FakeStoreHost::AskYesNoText(const std::string& text)
{
    m_QuestionTexts.push_back(text);
    return m_bAnswerYes;
}

BOOL FakeStoreHost::AskNewRecordAfterDamage(DWORD, BOOL, const std::string& keptAs)
{
    m_DamageReports.push_back(keptAs);
    return m_bAnswerYes;
}

// Tries the prepared passwords in order and stops at the first match; with none prepared it
// returns FALSE at once.
BOOL FakeStoreHost::VerifyPassword(const std::string&, UINT,
                                   const std::function<bool(const std::string&)>& matches)
{
    // The dialog stays open until a typed password matches; running out of them is Cancel.
    for (const std::string& typed : m_TypedPasswords) {
        if (matches(typed))
            return TRUE;
    }
    return FALSE;
}

// ADD_FAILURE marks the test as failed but lets it run on, so a value still has to be returned.
BOOL UnexpectedStoreServices::IsCallHandlerIdle()
{
    ADD_FAILURE() << "unexpected question to the call handler";
    return FALSE;
}

BOOL UnexpectedStoreServices::IsPagerSupported()
{
    ADD_FAILURE() << "unexpected question for the pager";
    return FALSE;
}

// Members are initialised in the order of their declaration, so m_host has to come before
// m_context, which dereferences it.
StoreTest::StoreTest(std::unique_ptr<FakeStoreHost> host)
    : m_host(std::move(host)),
      m_context(*m_host, m_noServices, *m_host, *m_host, m_clock, m_settings)
{
    // The host needs the finished context, and so do the data and index objects, so all three are
    // set here and not in the initialiser list.
    m_host->m_pContext = &m_context;
    m_host->m_pData = std::make_unique<CMailboxData>(m_context, QStringLiteral("MAILBOX"), TRUE);
    m_host->m_pIndex = std::make_unique<CMailboxIndex>(m_context, QStringLiteral("MAILBOX"), TRUE);
}

StoreTest::~StoreTest()
{
    // Both objects were built on m_context but belong to the host, so they are released while the
    // context still exists.
    m_host->m_pIndex.reset();
    m_host->m_pData.reset();
}

// A file that cannot be opened reads as empty, the same as a file of no bytes.
QByteArray StoreTest::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Replaces the whole content. The ASSERT macros return from this function only, so the caller runs
// on after a failure.
void StoreTest::WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Low byte first: 0x1234 gives 34 12. Bits above the sixteenth are dropped.
QByteArray W(unsigned value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}

QByteArray DW(unsigned value)
{
    return W(value & 0xFFFF) + W(value >> 16);
}

// One length byte, then the text without a terminating null: "ab" gives 02 61 62. The length byte
// can count to 255 at most.
QByteArray S(const char* text)
{
    const QByteArray bytes(text);
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

QByteArray StoredBytes(const std::function<void(CArchive&)>& write)
{
    CArchive ar;
    write(ar);
    EXPECT_FALSE(ar.failed()) << toString(ar.error());
    return ar.TakeBytes().ToByteArray();
}

QByteArray StoredBytes(CObject& object)
{
    // A node writes its paths against the data directory of its own store.
    auto* node = dynamic_cast<CTreeObject*>(&object);
    return StoredBytes([&](CArchive& ar) {
        if (node != nullptr && node->HasContext())
            ar.SetContext(node->Context());
        object.Serialize(ar);
    });
}

// Returns true only if the child had written everything and was then ended by a signal. One pipe
// reports that the writing is done; nothing is ever sent on the other, so the child stays blocked
// before its commit.
bool KillDuringSave(const QString& path, const std::function<void(CArchive&)>& write)
{
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        // The child has written the whole new content to the temporary file and waits, as a slow
        // disk would, before it commits; the parent kills it there.
        (void)SaveArchiveFile(path, [&](CArchive& ar) {
            write(ar);
            char c = 'w';
            (void)!::write(toParent[1], &c, 1);
            (void)!read(toChild[0], &c, 1);
        });
        // Leaves without exit handlers or the test program's own clean-up, which belong to the
        // parent.
        _exit(0);
    }
    char c = 0;
    const bool wrote = child > 0 && read(toParent[0], &c, 1) == 1;
    // After a failed fork child is -1, and kill with -1 would signal every process this user may
    // signal.
    if (child > 0)
        kill(child, SIGKILL);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    return wrote && WIFSIGNALED(status);
}

// Shares its list and its result with PrintRichText, so the list keeps the order across both kinds
// of print.
BOOL FakeStoreHost::PrintFaxPages(const std::string& printer, const std::string& tiffPath)
{
    m_Printed.emplace_back(printer, tiffPath);
    return m_bPrintWorks;
}

BOOL FakeStoreHost::PrintRichText(const std::string& printer, const std::string& rtfPath)
{
    m_Printed.emplace_back(printer, rtfPath);
    return m_bPrintWorks;
}

BOOL FakeStoreHost::ShowComponent(CMsgComponent& component, ComponentView view)
{
    // Keeps only the address of the component, so a test must look at it while the component still
    // exists.
    m_Shown.emplace_back(&component, view);
    return TRUE;
}

// From here on, any call is a failure of the test; the returned values are those of a dialog given
// up or a window not opened.
CStoreUser::Answer FakeStoreHost::MessageBox(QObject*, const std::string& text, Buttons, Icon)
{
    ADD_FAILURE() << "unexpected message box: " << text;
    return Answer::Cancel;
}

BOOL FakeStoreHost::EditRecipients(QObject*, Recipients&)
{
    ADD_FAILURE() << "unexpected recipients dialog";
    return FALSE;
}

std::optional<CTime> FakeStoreHost::ChooseSendTime(QObject*, CTime, int)
{
    ADD_FAILURE() << "unexpected send-time dialog";
    return std::nullopt;
}

std::optional<CStoreUser::WindowFont> FakeStoreHost::ChooseFont(QObject*, const WindowFont&)
{
    ADD_FAILURE() << "unexpected font dialog";
    return std::nullopt;
}

std::optional<std::string> FakeStoreHost::RecordSound(QObject*, const std::string&)
{
    ADD_FAILURE() << "unexpected sound-recording dialog";
    return std::nullopt;
}

std::optional<CStoreUser::ReplyAddress> FakeStoreHost::ChooseReplyAddress(QObject*,
                                                                          const ReplyAddress&)
{
    ADD_FAILURE() << "unexpected reply-address dialog";
    return std::nullopt;
}

BOOL FakeStoreHost::OpenMailboxWindow(CMailboxDoc&)
{
    ADD_FAILURE() << "unexpected mailbox window";
    return FALSE;
}

void FakeStoreHost::ShowMailboxProperties(QObject*, CMailboxDoc&)
{
    ADD_FAILURE() << "unexpected mailbox properties";
}

CMessageViewer* FakeStoreHost::CreateViewer(CMessage&, QObject*)
{
    ADD_FAILURE() << "unexpected message viewer";
    return nullptr;
}
