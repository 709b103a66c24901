// Every byte of the stored files damaged in turn: a small system mailbox's record file, the
// mailbox index and the global data, each with one byte flipped at every position, four bytes
// flipped from every position, and cut at every length. Each damaged file is loaded by the
// store's own loader: either every message of the mailbox is there (a flipped text byte may
// change a text), or the damage is reported and the damaged file is kept byte for byte. No case
// loses a message without a word.
#include "MailboxFixture.h"
#include "store/CMailboxData.h"
#include "store/CMailboxIndex.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <iostream>
#include <type_traits>
#include <utility>

namespace {

// What a mailbox holds, whatever the folders' order: each message's type and number of parts.
using Shape = std::vector<std::pair<DWORD, std::size_t>>;

Shape ShapeOf(const CMailboxDoc& doc)
{
    Shape shape;
    for (const auto& folder : doc.GetFolders()) {
        for (const auto& message : folder->GetChildList())
            shape.emplace_back(message->GetType(), message->GetChildList().size());
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

// The positions to damage: every one, except inside the person records that addresses carry
// (blocks of AddrRecordLayout::kSize bytes after their size): the loader takes such a block as
// it stands, so a stride of positions through it says as much as every one of them.
std::vector<qsizetype> Positions(const QByteArray& file)
{
    constexpr qsizetype kBlock = AddrRecordLayout::kSize;
    constexpr qsizetype kStride = 61;
    const QByteArray sizeField = DW(static_cast<unsigned>(kBlock));
    std::vector<qsizetype> positions;
    qsizetype next = file.indexOf(sizeField);
    for (qsizetype at = 0; at < file.size(); ++at) {
        const qsizetype blockStart = next < 0 ? -1 : next + sizeField.size();
        if (blockStart >= 0 && at >= blockStart + 8 && at < blockStart + kBlock - 8 &&
            (at - blockStart) % kStride != 0)
            continue;
        positions.push_back(at);
        if (blockStart >= 0 && at == blockStart + kBlock - 1)
            next = file.indexOf(sizeField, at + 1);
    }
    return positions;
}

// The damaged forms of a file, each with what was done to it: a byte flipped, four bytes
// flipped from there, and the file cut there.
std::vector<std::pair<std::string, QByteArray>> Damaged(const QByteArray& original)
{
    std::vector<std::pair<std::string, QByteArray>> cases;
    const auto flipped = [&](qsizetype at, qsizetype count) {
        QByteArray bytes = original;
        for (qsizetype i = at; i < std::min(at + count, original.size()); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
        return bytes;
    };
    for (qsizetype at : Positions(original)) {
        const std::string where = std::to_string(at);
        cases.emplace_back("byte " + where + " flipped", flipped(at, 1));
        cases.emplace_back("4 bytes from " + where + " flipped", flipped(at, 4));
        cases.emplace_back("cut at " + where, original.left(at));
    }
    return cases;
}

struct Counts
{
    int tried = 0;
    int whole = 0;
    int kept = 0;
    int lost = 0;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.tried << " tried, " << c.whole << " loaded whole, " << c.kept
               << " reported and kept, " << c.lost << " lost";
}

class DamageTableTest : public MailboxTest
{
protected:
    // The system mailbox with a message of each kind, closed, and the index and global data on
    // the disk beside it.
    void SetUp() override
    {
        CMailboxDoc& system = MakeMailbox(0, "System");
        Receive(system, true, false);
        Receive(system, false, true);
        std::unique_ptr<COutgoing> outgoing = NewOutgoing(system, CFolder::kOutbox);
        auto recipient = std::make_unique<CMsgAddress>();
        recipient->m_strAddress = "5550100";
        outgoing->AddRecipient(std::move(recipient));
        std::unique_ptr<CMessage> filed = std::move(outgoing);
        ASSERT_EQ(system.AddMessage(filed), 0);
        m_shape = ShapeOf(system);
        ASSERT_EQ(m_shape.size(), 3u);
        Host().CloseAll();
        ASSERT_TRUE(m_host->m_pIndex->Save());
        ASSERT_TRUE(m_host->m_pData->Save());
        m_record = QString::fromStdString(m_host->m_pIndex->GetMailboxFilename(0));
        m_index = DataPath(QStringLiteral("MAILBOX.IDX"));
        m_data = DataPath(QStringLiteral("MAILBOX.DAT"));
        m_files = QDir(QFileInfo(m_record).path()).entryList(QDir::Files);
        for (const QString* file : {&m_record, &m_index, &m_data})
            m_original[*file] = ReadFile(*file);
    }

    enum class Outcome
    {
        Whole,
        Kept,
        Lost,
    };

    // The system mailbox as the program opens it, the user declining a new record.
    Outcome OpenSystemMailbox(const QByteArray& recordOnDisk)
    {
        m_host->m_DamageReports.clear();
        CMailboxDoc doc(m_context, 0, FALSE);
        if (doc.Load(FALSE)) {
            if (!m_host->m_DamageReports.empty() || ShapeOf(doc) != m_shape)
                return Outcome::Lost;
            // A load writes nothing.
            return ReadFile(m_record) == recordOnDisk ? Outcome::Whole : Outcome::Lost;
        }
        if (m_host->m_DamageReports.size() != 1)
            return Outcome::Lost;
        const QString keptAs = QString::fromStdString(m_host->m_DamageReports[0]);
        const bool kept = ReadFile(keptAs) == recordOnDisk;
        QFile::remove(keptAs);
        return kept ? Outcome::Kept : Outcome::Lost;
    }

    // Runs every damaged form of the file through load, the original back after each.
    Counts Table(const QString& file, const std::function<Outcome(const QByteArray&)>& load)
    {
        Counts counts;
        for (const auto& [what, bytes] : Damaged(m_original[file])) {
            WriteFile(file, bytes);
            const Outcome outcome = load(bytes);
            ++counts.tried;
            switch (outcome) {
            case Outcome::Whole:
                ++counts.whole;
                break;
            case Outcome::Kept:
                ++counts.kept;
                break;
            case Outcome::Lost:
                ++counts.lost;
                ADD_FAILURE() << file.toStdString() << ", " << what << ": a message was lost";
                break;
            }
            Restore();
        }
        return counts;
    }

    // The original files, and nothing the loads left beside the mailbox's files.
    void Restore()
    {
        for (const auto& [file, bytes] : m_original) {
            if (ReadFile(file) != bytes)
                WriteFile(file, bytes);
        }
        QDir dir(QFileInfo(m_record).path());
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (!m_files.contains(name))
                dir.remove(name);
        }
    }

    // A fresh index or global data object of the host, loaded from the file: loaded, or refused
    // with the file kept (its save refused too).
    template <typename T> std::pair<bool, bool> LoadFresh(std::unique_ptr<T>& slot)
    {
        slot = std::make_unique<T>(m_context, QStringLiteral("MAILBOX"), TRUE);
        if (slot->Load())
            return {true, false};
        if constexpr (std::is_same_v<T, CMailboxIndex>)
            slot->SetModified();
        else
            slot->SetModified(TRUE);
        return {false, !slot->Save()};
    }

    Shape m_shape;
    QString m_record;
    QString m_index;
    QString m_data;
    QStringList m_files;
    std::map<QString, QByteArray> m_original;
};

} // namespace

TEST_F(DamageTableTest, NoDamagedFileLosesAMessageWithoutAWord)
{
    const Counts record =
        Table(m_record, [&](const QByteArray& bytes) { return OpenSystemMailbox(bytes); });
    std::cout << "mailbox record file (" << m_original[m_record].size() << " bytes): " << record
              << "\n";

    const Counts index = Table(m_index, [&](const QByteArray& bytes) {
        const auto [loaded, refused] = LoadFresh(m_host->m_pIndex);
        if (!loaded)
            return refused && ReadFile(m_index) == bytes ? Outcome::Kept : Outcome::Lost;
        // The index read whole may still name another file or another id for the mailbox.
        return OpenSystemMailbox(m_original[m_record]);
    });
    std::cout << "MAILBOX.IDX (" << m_original[m_index].size() << " bytes): " << index << "\n";

    const Counts data = Table(m_data, [&](const QByteArray& bytes) {
        const auto [loaded, refused] = LoadFresh(m_host->m_pData);
        if (loaded)
            return Outcome::Whole;
        return refused && ReadFile(m_data) == bytes ? Outcome::Kept : Outcome::Lost;
    });
    std::cout << "MAILBOX.DAT (" << m_original[m_data].size() << " bytes): " << data << "\n";
    EXPECT_EQ(record.lost + index.lost + data.lost, 0);
}
