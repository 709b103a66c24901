// The journal's layout, all numbers little-endian:
//   header  "KXJH" | u32 version (1) | u64 size of the record file | hash of its bytes (16) | hash
//   (16) entry   "KXJE" | u32 body length | body | hash of the body (16) body    u64 size before |
//   u64 size after | u32 edits | edits edit    u64 offset | u64 replaced length | hash of the
//   replaced bytes (16) | u64 length | bytes
// An edit's offset is where it stands in the content after the edits before it in the entry, so
// the edits of an entry apply one after the other from the start of the content.
#include "store/RecordJournal.h"

#include "platform/base/SodiumReady.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace recordjournal {

namespace {

constexpr char kHeaderMark[4] = {'K', 'X', 'J', 'H'};
constexpr char kEntryMark[4] = {'K', 'X', 'J', 'E'};
constexpr quint32 kVersion = 1;
constexpr qsizetype kHashSize = 16;
constexpr qsizetype kHeaderSize = 4 + 4 + 8 + kHashSize + kHashSize;
constexpr qsizetype kEditHead = 8 + 8 + kHashSize + 8;
// Runs of differing bytes closer than this are one edit: an edit's head costs about as much.
constexpr qsizetype kJoin = 48;

using Hash = std::array<char, kHashSize>;

Hash HashOf(const char* data, qsizetype size)
{
    (void)kx::SodiumReady();
    Hash hash{};
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char*>(data),
                       static_cast<unsigned long long>(size), nullptr, 0);
    return hash;
}

// A hash taken over pieces of bytes, in order.
class Hasher
{
public:
    Hasher()
    {
        (void)kx::SodiumReady();
        crypto_generichash_init(&m_state, nullptr, 0, kHashSize);
    }
    void Add(const char* data, qsizetype size)
    {
        crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char*>(data),
                                  static_cast<unsigned long long>(size));
    }
    Hash Final()
    {
        Hash hash{};
        crypto_generichash_final(&m_state, reinterpret_cast<unsigned char*>(hash.data()),
                                 kHashSize);
        return hash;
    }

private:
    crypto_generichash_state m_state;
};

Hash HashOfRange(const ArchiveBytes& content, qsizetype at, qsizetype size)
{
    Hasher hasher;
    content.FeedRange(at, size, [&](const char* data, qsizetype n) { hasher.Add(data, n); });
    return hasher.Final();
}

template <typename T> void Put(QByteArray& out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Reads numbers and blocks from bytes, failing once for good at the first that runs past the end.
class Reader
{
public:
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}
    template <typename T> T Get()
    {
        T value{};
        if (const char* at = Take(sizeof value))
            std::memcpy(&value, at, sizeof value);
        return qFromLittleEndian(value);
    }
    const char* Take(qsizetype size)
    {
        if (m_bFailed || size < 0 || size > m_size - m_at) {
            m_bFailed = true;
            return nullptr;
        }
        const char* at = m_data + m_at;
        m_at += size;
        return at;
    }
    bool failed() const { return m_bFailed; }
    qsizetype left() const { return m_size - m_at; }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
    bool m_bFailed = false;
};

struct Edit
{
    qsizetype offset;   // in the content after the edits before it
    qsizetype replaced; // bytes of the content before
    qsizetype from;     // where its bytes start in the content after
    qsizetype length;
};

// The runs where size bytes from beforeAt and from afterAt differ, as same-length edits at offset
// on; from is where the bytes of after start. FALSE when the edits would hold more than budget
// bytes (a poorer choice than one already made).
bool SameLengthEdits(const ArchiveBytes& before, qsizetype beforeAt, const ArchiveBytes& after,
                     qsizetype afterAt, qsizetype size, qsizetype offset, qsizetype budget,
                     std::vector<Edit>& edits)
{
    // The comparisons go forward through both contents: each starts where the last one stood.
    ArchiveBytes::Walk walk;
    const auto common = [&](qsizetype at) {
        return before.CommonFrom(beforeAt + at, after, afterAt + at, size - at, walk);
    };
    qsizetype at = common(0);
    while (at < size) {
        // The run goes on to the first stretch of kJoin bytes that are the same, or the end.
        qsizetype end = at + 1;
        qsizetype same = 0;
        for (;;) {
            // A run that outgrows what is left of the budget is given up as it grows.
            if (kEditHead + (std::min(end, size) - at) > budget)
                return false;
            same = end < size ? common(end) : 0;
            if (end >= size || same >= kJoin || end + same == size)
                break;
            end += same + 1;
        }
        end = std::min(end, size);
        budget -= kEditHead + (end - at);
        edits.push_back({offset + at, end - at, afterAt + at, end - at});
        at = end < size ? end + same : size;
    }
    return true;
}

qsizetype CostOf(const std::vector<Edit>& edits)
{
    qsizetype cost = 0;
    for (const Edit& edit : edits)
        cost += kEditHead + edit.length;
    return cost;
}

QByteArray HeaderOver(qsizetype size, const Hash& content)
{
    QByteArray header(kHeaderMark, 4);
    Put<quint32>(header, kVersion);
    Put<quint64>(header, quint64(size));
    header.append(content.data(), kHashSize);
    const Hash hash = HashOf(header.constData(), header.size());
    header.append(hash.data(), kHashSize);
    return header;
}

// One entry's body as read: the size it starts from and ends at, and its edits in order, each
// where it stands in the content before the entry and in the content after the edits before it.
struct ReadEdit
{
    qsizetype inBefore;
    qsizetype offset;
    qsizetype replaced;
    const char* hash;
    const char* bytes;
    qsizetype length;
};
struct ReadEntry
{
    qsizetype before = 0;
    qsizetype after = 0;
    std::vector<ReadEdit> edits;
};

// The entry's body when it is well formed: its edits in order, within the content it starts from,
// and ending at the size it names.
std::optional<ReadEntry> ReadBody(const char* body, qsizetype size)
{
    Reader in(body, size);
    const auto before = in.Get<quint64>();
    const auto after = in.Get<quint64>();
    const auto count = in.Get<quint32>();
    constexpr auto kLargest = quint64(std::numeric_limits<qsizetype>::max());
    if (in.failed() || count > quint64(size) || before > kLargest || after > kLargest)
        return std::nullopt;
    ReadEntry entry{qsizetype(before), qsizetype(after), {}};
    entry.edits.reserve(count);
    // Where the next edit may start in the content before, and how far the edits moved the rest.
    quint64 free = 0;
    qint64 moved = 0;
    for (quint32 i = 0; i < count; ++i) {
        const auto offset = in.Get<quint64>();
        const auto replaced = in.Get<quint64>();
        const char* hash = in.Take(kHashSize);
        const auto length = in.Get<quint64>();
        const char* bytes = in.Take(qsizetype(std::min<quint64>(length, quint64(in.left()) + 1)));
        if (in.failed())
            return std::nullopt;
        const quint64 inBefore = quint64(qint64(offset) - moved);
        if (qint64(offset) < moved || inBefore < free || inBefore > before ||
            replaced > before - inBefore)
            return std::nullopt;
        entry.edits.push_back({qsizetype(inBefore), qsizetype(offset), qsizetype(replaced), hash,
                               bytes, qsizetype(length)});
        free = inBefore + replaced;
        moved += qint64(length) - qint64(replaced);
    }
    if (in.left() != 0 || quint64(qint64(before) + moved) != after)
        return std::nullopt;
    return entry;
}

// Applies one entry's body to the content; FALSE (the content as it was) when it does not fit.
// Every edit is checked against the content before any is made.
bool Apply(const char* body, qsizetype size, QByteArray& content)
{
    const std::optional<ReadEntry> entry = ReadBody(body, size);
    if (!entry || entry->before != content.size())
        return false;
    for (const ReadEdit& edit : entry->edits) {
        const Hash old = HashOf(content.constData() + edit.inBefore, edit.replaced);
        if (std::memcmp(old.data(), edit.hash, kHashSize) != 0)
            return false;
    }
    for (const ReadEdit& edit : entry->edits) {
        if (edit.replaced == edit.length)
            std::memcpy(content.data() + edit.offset, edit.bytes, std::size_t(edit.length));
        else
            content.replace(edit.offset, edit.replaced, edit.bytes, edit.length);
    }
    return true;
}

// The bytes a journal's edits put in place, by where they stand in the content after them; what
// the content held before stays unknown.
class PlacedBytes
{
public:
    void Edit(const ReadEdit& edit)
    {
        Split(edit.offset);
        Split(edit.offset + edit.replaced);
        m_pieces.erase(m_pieces.lower_bound(edit.offset),
                       m_pieces.lower_bound(edit.offset + edit.replaced));
        if (edit.length != edit.replaced) {
            std::vector<decltype(m_pieces)::node_type> moved;
            for (auto piece = m_pieces.lower_bound(edit.offset + edit.replaced);
                 piece != m_pieces.end();)
                moved.push_back(m_pieces.extract(piece++));
            for (auto& node : moved) {
                node.key() += edit.length - edit.replaced;
                m_pieces.insert(std::move(node));
            }
        }
        if (edit.length > 0)
            m_pieces.emplace(edit.offset, Piece{edit.bytes, edit.length});
    }
    // Whether the content holds every placed byte where it was placed.
    bool HeldBy(const QByteArray& content) const
    {
        return std::all_of(m_pieces.begin(), m_pieces.end(), [&](const auto& placed) {
            const auto& [at, piece] = placed;
            return at + piece.length <= content.size() &&
                   std::memcmp(content.constData() + at, piece.bytes, std::size_t(piece.length)) ==
                       0;
        });
    }

private:
    struct Piece
    {
        const char* bytes;
        qsizetype length;
    };
    // The piece across the position becomes two, one ending there and one starting there.
    void Split(qsizetype at)
    {
        auto next = m_pieces.upper_bound(at);
        if (next == m_pieces.begin())
            return;
        auto piece = std::prev(next);
        const qsizetype start = piece->first;
        const Piece whole = piece->second;
        if (start == at || start + whole.length <= at)
            return;
        piece->second.length = at - start;
        m_pieces.emplace(at, Piece{whole.bytes + (at - start), start + whole.length - at});
    }
    std::map<qsizetype, Piece> m_pieces;
};

// Whether a journal whose header names another state of the record file is one a fold has
// already written into it (a process stopped between the folded file's rename and the journal's
// removal): a header of its own, whole entries that follow each other from the size it names to
// the record file's size, and every byte they put in place where the record file holds it.
bool AlreadyFolded(const QByteArray& journal, const QByteArray& record)
{
    if (journal.size() < kHeaderSize || std::memcmp(journal.constData(), kHeaderMark, 4) != 0)
        return false;
    const Hash own = HashOf(journal.constData(), kHeaderSize - kHashSize);
    if (std::memcmp(own.data(), journal.constData() + kHeaderSize - kHashSize, kHashSize) != 0)
        return false;
    Reader header(journal.constData() + 8, 8);
    qsizetype size = qsizetype(header.Get<quint64>());
    PlacedBytes placed;
    int entries = 0;
    Reader in(journal.constData() + kHeaderSize, journal.size() - kHeaderSize);
    while (in.left() > 0) {
        const char* mark = in.Take(4);
        const auto length = in.Get<quint32>();
        const char* body = in.Take(qsizetype(length));
        const char* hash = in.Take(kHashSize);
        if (in.failed() || std::memcmp(mark, kEntryMark, 4) != 0 ||
            std::memcmp(HashOf(body, qsizetype(length)).data(), hash, kHashSize) != 0)
            return false;
        const std::optional<ReadEntry> entry = ReadBody(body, qsizetype(length));
        if (!entry || entry->before != size)
            return false;
        for (const ReadEdit& edit : entry->edits)
            placed.Edit(edit);
        size = entry->after;
        ++entries;
    }
    return entries > 0 && size == record.size() && placed.HeldBy(record);
}

} // namespace

QString JournalPath(const QString& record)
{
    return record + QStringLiteral(".journal");
}

QByteArray ChangeEntry(const ArchiveBytes& before, const ArchiveBytes& after)
{
    const qsizetype prefix = before.CommonPrefix(after);
    if (prefix == before.size() && prefix == after.size())
        return {};
    const qsizetype suffix =
        before.CommonSuffix(after, std::min(before.size(), after.size()) - prefix);
    const qsizetype oldMiddle = before.size() - prefix - suffix;
    const qsizetype newMiddle = after.size() - prefix - suffix;
    // The middle as one edit; or, cheaper, the runs that differ with the bytes added or taken
    // away at the middle's end, or at its start (a count before a record added after it, or the
    // other way round). A choice is given up once it costs more than the best so far, or than
    // what is allowed: the allowance starts at a little more than the bytes added and grows
    // fourfold, so that the way that does not line the middles up (whose runs cover the whole
    // middle) is given up about as soon as the one that does has been found.
    const qsizetype single = kEditHead + newMiddle;
    std::vector<Edit> edits{{prefix, oldMiddle, prefix, newMiddle}};
    const qsizetype common = std::min(oldMiddle, newMiddle);
    for (qsizetype allowed = 4 * kEditHead + std::abs(newMiddle - oldMiddle) + 4096;;
         allowed *= 4) {
        const auto budget = [&] { return std::min(allowed, CostOf(edits)); };
        std::vector<Edit> atEnd;
        if (SameLengthEdits(before, prefix, after, prefix, common, prefix, budget(), atEnd)) {
            if (oldMiddle != newMiddle)
                atEnd.push_back(
                    {prefix + common, oldMiddle - common, prefix + common, newMiddle - common});
            if (CostOf(atEnd) < CostOf(edits))
                edits = std::move(atEnd);
        }
        std::vector<Edit> atStart;
        if (oldMiddle != newMiddle)
            atStart.push_back({prefix, oldMiddle - common, prefix, newMiddle - common});
        if (SameLengthEdits(before, prefix + oldMiddle - common, after, prefix + newMiddle - common,
                            common, prefix + newMiddle - common, budget() - CostOf(atStart),
                            atStart) &&
            CostOf(atStart) < CostOf(edits))
            edits = std::move(atStart);
        if (CostOf(edits) < single || allowed >= single)
            break;
    }

    QByteArray body;
    Put<quint64>(body, quint64(before.size()));
    Put<quint64>(body, quint64(after.size()));
    Put<quint32>(body, quint32(edits.size()));
    // The replaced bytes of each edit, where they stand in the middle before: the edits before it
    // moved the rest by as much as they added.
    qsizetype moved = 0;
    for (const Edit& edit : edits) {
        const qsizetype inOld = edit.offset - prefix - moved;
        Put<quint64>(body, quint64(edit.offset));
        Put<quint64>(body, quint64(edit.replaced));
        const Hash old = HashOfRange(before, prefix + inOld, edit.replaced);
        body.append(old.data(), kHashSize);
        Put<quint64>(body, quint64(edit.length));
        after.FeedRange(edit.from, edit.length,
                        [&](const char* data, qsizetype n) { body.append(data, n); });
        moved += edit.length - edit.replaced;
    }
    QByteArray entry(kEntryMark, 4);
    Put<quint32>(entry, quint32(body.size()));
    entry.append(body);
    const Hash hash = HashOf(body.constData(), body.size());
    entry.append(hash.data(), kHashSize);
    return entry;
}

QByteArray HeaderFor(const ArchiveBytes& base)
{
    Hasher hasher;
    base.Feed([&](const char* data, qsizetype size) { hasher.Add(data, size); });
    return HeaderOver(base.size(), hasher.Final());
}

std::optional<QByteArray> HeaderIfFileHolds(const QString& record, const ArchiveBytes& content,
                                            const std::atomic<bool>& stop)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly) || file.size() != content.size())
        return std::nullopt;
    // The file is read in large blocks, each compared with the pieces of the content it holds.
    constexpr qsizetype kBlock = qsizetype(1) << 20;
    QByteArray block(kBlock, Qt::Uninitialized);
    qsizetype filled = 0;
    qsizetype used = 0;
    bool same = true;
    Hasher hasher;
    content.Feed([&](const char* data, qsizetype size) {
        while (same && size > 0) {
            if (used == filled) {
                filled = stop ? 0 : qsizetype(file.read(block.data(), kBlock));
                used = 0;
                if (filled <= 0) {
                    same = false;
                    return;
                }
                hasher.Add(block.constData(), filled);
            }
            const qsizetype n = std::min(size, filled - used);
            same = std::memcmp(block.constData() + used, data, std::size_t(n)) == 0;
            used += n;
            data += n;
            size -= n;
        }
    });
    // Nothing may follow the content (a file that grew since its size was taken).
    if (!same || used != filled || !file.atEnd())
        return std::nullopt;
    return HeaderOver(content.size(), hasher.Final());
}

bool ChangesSize(const QByteArray& entry)
{
    Reader in(entry.constData() + 8, entry.size() - 8);
    return in.Get<quint64>() != in.Get<quint64>();
}

StoreFileResult AppendChanges(const QString& record, const QByteArray& header,
                              const QByteArray& entries)
{
    const QString journal = JournalPath(record);
    QByteArray bytes;
    if (QFileInfo(journal).size() == 0)
        bytes = header;
    bytes.append(entries);
    auto appended = kx::AppendFileDurably(journal, bytes);
    if (!appended) {
        const StoreFileError::Cause cause =
            appended.error().cause == kx::DurableFileError::Cause::DiskFull
                ? StoreFileError::Cause::DiskFull
                : StoreFileError::Cause::WriteFailed;
        return kx::fail(StoreFileError{cause, ArchiveError::None, journal,
                                       QString::fromStdString(appended.error().toString())});
    }
    return {};
}

kx::Result<std::optional<Replay>, StoreFileError> ReadWithChanges(const QString& record)
{
    const QString journalPath = JournalPath(record);
    QFile journalFile(journalPath);
    if (!journalFile.exists() || journalFile.size() == 0)
        return std::optional<Replay>();
    QFile recordFile(record);
    if (!recordFile.open(QIODevice::ReadOnly))
        return kx::fail(StoreFileError{StoreFileError::Cause::ReadFailed, ArchiveError::None,
                                       record, recordFile.errorString()});
    Replay replay;
    replay.content = recordFile.readAll();
    if (!journalFile.open(QIODevice::ReadOnly)) {
        replay.damage = "it cannot be read (" + journalFile.errorString().toStdString() + ")";
        return std::optional<Replay>(std::move(replay));
    }
    const QByteArray journal = journalFile.readAll();
    const QByteArray header = HeaderOver(replay.content.size(),
                                         HashOf(replay.content.constData(), replay.content.size()));
    if (journal.size() < kHeaderSize || journal.left(kHeaderSize) != header) {
        if (AlreadyFolded(journal, replay.content)) {
            replay.folded = true;
            return std::optional<Replay>(std::move(replay));
        }
        replay.damage =
            journal.size() >= kHeaderSize && std::memcmp(journal.constData(), kHeaderMark, 4) == 0
                ? "it was written over another state of the mailbox file"
                : "its first bytes are damaged";
        return std::optional<Replay>(std::move(replay));
    }
    Reader in(journal.constData() + kHeaderSize, journal.size() - kHeaderSize);
    while (in.left() > 0) {
        const qsizetype at = journal.size() - in.left();
        const char* mark = in.Take(4);
        const auto length = in.Get<quint32>();
        const char* body = in.Take(qsizetype(length));
        const char* hash = in.Take(kHashSize);
        bool whole = !in.failed() && std::memcmp(mark, kEntryMark, 4) == 0;
        if (whole) {
            const Hash own = HashOf(body, qsizetype(length));
            whole = std::memcmp(own.data(), hash, kHashSize) == 0 &&
                    Apply(body, qsizetype(length), replay.content);
        }
        if (!whole) {
            replay.damage = in.failed() ? "it is cut short at byte " + std::to_string(at)
                                        : "it is damaged at byte " + std::to_string(at);
            break;
        }
        ++replay.applied;
    }
    return std::optional<Replay>(std::move(replay));
}

} // namespace recordjournal
