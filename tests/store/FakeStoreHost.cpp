#include "FakeStoreHost.h"

#include "store/CArchive.h"

#include <QBuffer>
#include <QFile>

FakeStoreHost::FakeStoreHost()
{
    m_Strings = {
        {2, "%%0%dlu - %%s"},  {1200, "Fax"},          {1201, "Mailbox"},
        {1202, "Voice"},       {1633, "(no subject)"}, {1634, "#"},
        {1659, " "},           {1666, "Re: "},         {1680, "Fax"},
        {1681, "Home"},        {1682, "Business fax"}, {9633, "(%%s) %%s%s%%0%dlu"},
        {9669, "+%s (%s) %s"}, {9670, "+%s %s"},       {11072, ","},
    };
}

std::string FakeStoreHost::LoadString(UINT id)
{
    auto it = m_Strings.find(id);
    return it == m_Strings.end() ? std::string() : it->second;
}

void FakeStoreHost::MarkMailboxModified(DWORD mailboxId, MarkMode mode)
{
    m_Marks.emplace_back(mailboxId, mode);
}

CStoreHost::MessageLookup FakeStoreHost::FindMessageInOpenMailbox(DWORD, DWORD)
{
    return m_lookup;
}

std::optional<std::string> FakeStoreHost::GetDefaultCoverPageFile(DWORD)
{
    return std::nullopt;
}

CStoreHost::DiskFullChoice FakeStoreHost::AskAfterDiskFull()
{
    ++m_nDiskFullQuestions;
    return m_nDiskFullQuestions <= m_nRetriesAllowed ? DiskFullChoice::Retry
                                                     : DiskFullChoice::GiveUp;
}

void FakeStoreHost::ReportSaveFailure(const StoreFileError& error)
{
    m_SaveFailures.push_back(error);
}

StoreTest::StoreTest()
{
    qputenv("KEXORA_DATA_DIR", m_dir.path().toUtf8());
    qputenv("KEXORA_CONFIG_DIR", m_dir.filePath(QStringLiteral("config")).toUtf8());
    m_host = std::make_unique<FakeStoreHost>();
    InstallStoreHost(m_host.get());
    m_host->m_pData = std::make_unique<CMailboxData>(QStringLiteral("MAILBOX"), TRUE);
    m_host->m_pIndex = std::make_unique<CMailboxIndex>(QStringLiteral("MAILBOX"), TRUE);
}

StoreTest::~StoreTest()
{
    m_host->m_pIndex.reset();
    m_host->m_pData.reset();
    InstallStoreHost(nullptr);
}

QByteArray StoreTest::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void StoreTest::WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray W(unsigned value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}

QByteArray DW(unsigned value)
{
    return W(value & 0xFFFF) + W(value >> 16);
}

QByteArray S(const char* text)
{
    const QByteArray bytes(text);
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

QByteArray StoredBytes(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer);
    write(ar);
    EXPECT_FALSE(ar.failed()) << toString(ar.error());
    return bytes;
}

QByteArray StoredBytes(CObject& object)
{
    return StoredBytes([&](CArchive& ar) { object.Serialize(ar); });
}
