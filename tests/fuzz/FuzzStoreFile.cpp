// Store files on disk, through their real loads: the first byte of an input picks the file, the
// rest is its content. 0: a mailbox's record file, read by the mailbox document's load with its
// damaged- and missing-file handling (the user declines a new record); 1: the mailbox index
// ("MAILBOX.IDX"); 2: the global mailbox data ("MAILBOX.DAT"). What loads saves, loads again and
// saves to the same bytes.
#include "platform/kxhelp/kxhelp.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/store/FakeStoreHost.h"

#include <QDir>
#include <QFile>

namespace {

constexpr DWORD kMailboxId = 7;

struct Store
{
    Store()
    {
        qputenv("KEXORA_DATA_DIR", kx::fuzz::ScratchPath("data").toUtf8());
        qputenv("KEXORA_CONFIG_DIR", kx::fuzz::ScratchPath("config").toUtf8());
        host.m_pContext = &context;
        host.m_pData = std::make_unique<CMailboxData>(context, QStringLiteral("MAILBOX"), FALSE);
        host.m_pIndex = std::make_unique<CMailboxIndex>(context, QStringLiteral("MAILBOX"), FALSE);
        mailboxDir = QString::fromStdString(host.GetMailboxPath(kMailboxId));
        recordFile = mailboxDir + QStringLiteral("/00000007.mbx");
        auto entry = std::make_unique<CMailboxIndexEntry>(context.Now());
        entry->m_dwMailboxId = kMailboxId;
        entry->m_strName = "Fuzz";
        entry->m_strFilename = recordFile.toStdString();
        host.m_pIndex->AddEntry(std::move(entry));
    }

    FakeStoreHost host;
    UnexpectedStoreServices services;
    CStoreClock clock;
    CKxHelpSettings settings;
    CStoreContext context{host, services, host, host, clock, settings};
    QString mailboxDir;
    QString recordFile;
};

Store& TheStore()
{
    static Store store;
    return store;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    kx::fuzz::Expect(file.open(QIODevice::ReadOnly), "a saved store file can be read");
    return file.readAll();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    kx::fuzz::Expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes) == bytes.size(),
                     "the input can be written");
}

void MailboxRecord(const QByteArray& bytes)
{
    Store& store = TheStore();
    // What the user was told of the last input.
    store.host.m_Warnings.clear();
    store.host.m_Questions.clear();
    store.host.m_DamageReports.clear();
    store.host.m_SaveFailures.clear();
    // A fresh directory each time: a damaged record is moved aside, not left for the next input.
    QDir(store.mailboxDir).removeRecursively();
    QDir().mkpath(store.mailboxDir);
    Write(store.recordFile, bytes);
    QByteArray saved;
    {
        CMailboxDoc doc(store.context, kMailboxId, FALSE);
        if (!doc.Load(FALSE))
            return;
        doc.SetModifiedFlag();
        kx::fuzz::Expect(doc.SaveModified().ok(), "a loaded mailbox saves");
        saved = Contents(store.recordFile);
    }
    CMailboxDoc again(store.context, kMailboxId, FALSE);
    kx::fuzz::Expect(again.Load(FALSE), "a saved mailbox loads");
    again.SetModifiedFlag();
    kx::fuzz::Expect(again.SaveModified().ok(), "a loaded mailbox saves again");
    kx::fuzz::Expect(Contents(store.recordFile) == saved,
                     "a mailbox saves, loads and saves to the same bytes");
}

void MarkModified(CMailboxIndex& index)
{
    index.SetModified();
}

void MarkModified(CMailboxData& data)
{
    data.SetModified(TRUE);
}

template <typename File> void GlobalFile(const QByteArray& bytes, const QString& name)
{
    const QString path = QString::fromStdString(kxhelpGetDefaultDirectory()) + '/' + name;
    Write(path, bytes);
    const QString base = name.section('.', 0, 0);
    QByteArray saved;
    {
        File file(TheStore().context, base, FALSE);
        if (!file.Load())
            return;
        MarkModified(file);
        kx::fuzz::Expect(file.Save().ok(), "a loaded store file saves");
        saved = Contents(path);
    }
    File again(TheStore().context, base, FALSE);
    kx::fuzz::Expect(again.Load().ok(), "a saved store file loads");
    MarkModified(again);
    kx::fuzz::Expect(again.Save().ok() && Contents(path) == saved,
                     "a store file saves, loads and saves to the same bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    TheStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray content = kx::fuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        MailboxRecord(content);
        break;
    case 1:
        GlobalFile<CMailboxIndex>(content, QStringLiteral("FUZZ.IDX"));
        break;
    case 2:
        GlobalFile<CMailboxData>(content, QStringLiteral("FUZZ.DAT"));
        break;
    }
    return 0;
}
