/*
 * Writes and reads the store's binary records. Writing collects in an ArchiveBytes, which holds
 * the written bytes in one block and shared person records as references with the offset where
 * they belong; the two are joined when the content is walked, output or compared. Reading goes
 * through a buffer that Ensure fills from memory or a device before bytes are taken. The first
 * error is kept and stops further work, so callers can check it after a run of calls. WriteObject
 * and ReadObject must count classes and objects in the same order, because class references are
 * those numbers.
 */
#include "store/CArchive.h"

#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QIODevice>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Tags of object records.
constexpr WORD kNullTag = 0x0000;
// Followed by the schema, the length of the class name and the name itself.
constexpr WORD kNewClassTag = 0xFFFF;
// Marks a class met before: class 3 is written as 0x8003.
constexpr WORD kClassTag = 0x8000;
// Announces a 32-bit reference, used for class numbers from 0x7FFF on, which would collide with
// the tags above.
constexpr WORD kBigObjectTag = 0x7FFF;
// The class mark inside that 32-bit reference.
constexpr DWORD kBigClassTag = 0x80000000;
// The highest number one archive gives a class or an object.
constexpr DWORD kMaxMapCount = 0x7FFFFFFE;
// The size of the reader's name buffer; a name must be shorter, which leaves room for the closing
// zero.
constexpr std::size_t kMaxClassName = 64;
// Folders hold messages, messages components; nothing valid nests deeper than this.
constexpr int kMaxDepth = 16;

} // namespace

const char* toString(ArchiveError error)
{
    switch (error) {
    case ArchiveError::None:
        return "no error";
    case ArchiveError::EndOfFile:
        return "the file ends inside a record";
    case ArchiveError::BadClass:
        return "the file holds a record of an unknown or unexpected class";
    case ArchiveError::BadSchema:
        return "the file holds a record of an unknown schema";
    case ArchiveError::BadIndex:
        return "the file refers to a record that does not exist";
    case ArchiveError::BadData:
        return "the file holds a value that no valid file holds";
    case ArchiveError::TooLarge:
        return "more records or list elements than one file can hold";
    case ArchiveError::Trailing:
        return "the file goes on after its last record";
    }
    return "unknown archive error";
}

// A record's offset counts the written bytes before it and leaves out the records. With 10 written
// bytes and one record at 4, the pieces are 4 bytes, the record and 6 bytes. Records at the same
// offset follow each other with nothing between, and the list must be in ascending order.
template <typename Piece> void ArchiveBytes::ForEachPiece(Piece piece) const
{
    qsizetype done = 0;
    for (const Record& record : m_records) {
        if (record.at > done)
            piece(m_pWritten.get() + done, record.at - done);
        // A record without an owner stands for one of zeros.
        const ADDR_RECORD& bytes = record.owner ? *record.owner : SharedPersonRecord::Zero();
        piece(reinterpret_cast<const char*>(bytes.bytes.data()), kRecordSize);
        done = record.at;
    }
    if (m_nWritten > done)
        piece(m_pWritten.get() + done, m_nWritten - done);
}

void ArchiveBytes::Reserve(Shape shape)
{
    // With a little room over, for a content that grew by a record or two since.
    const qsizetype wanted = shape.written + shape.written / 16;
    // Grow counts from the bytes already written, not from the capacity, hence the difference.
    if (wanted > m_nCapacity)
        Grow(wanted - m_nWritten);
    m_records.reserve(shape.records + shape.records / 16);
}

// Takes the cost of fresh memory ahead of time, so that the writing that follows does not pay for
// it.
void ArchiveBytes::Prepare(Shape shape)
{
    Reserve(shape);
    // The system maps a page at its first write.
    constexpr qsizetype kPage = 4096;
    // Starts behind the written bytes, so the content is not changed.
    for (qsizetype at = m_nWritten; at < m_nCapacity; at += kPage)
        m_pWritten.get()[at] = 0;
    const std::size_t kept = m_records.size();
    // Growing to the full capacity writes to the vector's memory, and shrinking again keeps that
    // capacity.
    m_records.resize(m_records.capacity());
    m_records.resize(kept);
}

void ArchiveBytes::Grow(qsizetype more)
{
    // At least doubling keeps repeated appends cheap: with 4096 bytes of room, 4000 written and
    // 200 more wanted, the new capacity is 8192.
    const qsizetype capacity = std::max<qsizetype>({4096, 2 * m_nCapacity, m_nWritten + more});
    // On failure realloc leaves the old block valid and still owned by m_pWritten, so throwing
    // loses nothing. On success the old pointer is no longer ours, so it is released and not freed
    // a second time.
    void* grown = std::realloc(m_pWritten.get(), static_cast<std::size_t>(capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    (void)m_pWritten.release();
    m_pWritten.reset(static_cast<char*>(grown));
    m_nCapacity = capacity;
}

bool ArchiveBytes::WriteTo(QIODevice& device) const
{
    // Gathered into blocks: every write of a durable file is one call of the system.
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray block;
    block.reserve(kBlock);
    bool ok = true;
    auto flush = [&] {
        // After a failed or short write ok stays false, and the rest of the walk writes nothing
        // more.
        ok = ok && device.write(block) == block.size();
        block.resize(0);
    };
    ForEachPiece([&](const char* data, qsizetype size) {
        // What was gathered goes out first, so that the bytes keep their order when a large piece
        // is written past the block.
        if (block.size() + size > kBlock)
            flush();
        if (size >= kBlock)
            ok = ok && device.write(data, size) == size;
        else
            block.append(data, size);
    });
    if (!block.isEmpty())
        flush();
    return ok;
}

QByteArray ArchiveBytes::ToByteArray() const
{
    QByteArray bytes;
    bytes.reserve(size());
    ForEachPiece([&](const char* data, qsizetype size) { bytes.append(data, size); });
    return bytes;
}

// The contiguous bytes of a content around a position: from data on, forward bytes belong to the
// same piece; back bytes (the one at data included) before and at it. A piece of a person record
// names its share and where in the record data stands, so that two contents holding the same
// record at the same place compare without reading it.
struct ArchiveBytes::Span
{
    const char* data;
    qsizetype forward;
    qsizetype back;
    const ADDR_RECORD* record; // null for written bytes
    bool isRecord;
    qsizetype inRecord;
};

// The position must lie inside the content. The hint may hold any number; it is checked before use
// and replaced by the count found, ready for a neighbouring position.
ArchiveBytes::Span ArchiveBytes::SpanAt(qsizetype at, std::size_t& hint) const
{
    // How many records start at or before at (record i starts at its written offset plus the i
    // records before it): the hint, or one beside it, where a walk from piece to piece asks;
    // otherwise found by halves.
    const auto startsBy = [&](std::size_t i) {
        return m_records[i].at + static_cast<qsizetype>(i) * kRecordSize <= at;
    };
    // A count n fits when record n - 1 starts at or before the position and record n starts after
    // it.
    const auto fits = [&](std::size_t n) {
        return n <= m_records.size() && (n == 0 || startsBy(n - 1)) &&
               (n == m_records.size() || !startsBy(n));
    };
    std::size_t low = 0;
    if (fits(hint)) {
        low = hint;
    } else if (fits(hint + 1)) {
        low = hint + 1;
    } else if (hint > 0 && fits(hint - 1)) {
        low = hint - 1;
    } else {
        // The starts ascend, so the search narrows down to the first record that starts after the
        // position.
        std::size_t high = m_records.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (startsBy(mid))
                low = mid + 1;
            else
                high = mid;
        }
    }
    hint = low;
    // The last record that starts by then either contains the position or ends before it; in the
    // second case the position is in written bytes.
    if (low > 0) {
        const std::size_t i = low - 1;
        const qsizetype start = m_records[i].at + static_cast<qsizetype>(i) * kRecordSize;
        if (at < start + kRecordSize) {
            const ADDR_RECORD* owner = m_records[i].owner.get();
            const ADDR_RECORD& bytes = owner != nullptr ? *owner : SharedPersonRecord::Zero();
            const qsizetype offset = at - start;
            return {reinterpret_cast<const char*>(bytes.bytes.data()) + offset,
                    kRecordSize - offset,
                    offset + 1,
                    owner,
                    true,
                    offset};
        }
    }
    // Taking off the records before the position gives the offset in the written block. With two
    // records before it, position at stands at at - 2 * kRecordSize.
    const qsizetype written = at - static_cast<qsizetype>(low) * kRecordSize;
    // The written piece runs from the offset of the record before it to that of the record after
    // it, or to the ends of the block.
    const qsizetype pieceStart = low > 0 ? m_records[low - 1].at : 0;
    const qsizetype pieceEnd = low < m_records.size() ? m_records[low].at : m_nWritten;
    return {m_pWritten.get() + written,
            pieceEnd - written,
            written - pieceStart + 1,
            nullptr,
            false,
            0};
}

void ArchiveBytes::FeedRange(qsizetype at, qsizetype size,
                             const std::function<void(const char*, qsizetype)>& piece) const
{
    // One past the highest possible count, so it cannot fit itself. The first lookup tries the
    // count just below it and otherwise searches.
    std::size_t hint = m_records.size() + 1;
    while (size > 0) {
        const Span span = SpanAt(at, hint);
        // Stops at the end of the piece, so a range across a record is handed over in several
        // calls. The range must lie within the content.
        const qsizetype n = std::min(size, span.forward);
        piece(span.data, n);
        at += n;
        size -= n;
    }
}

namespace {

// Equal owners at equal offsets mean equal bytes. Two null owners match too, both being records of
// zeros; isRecord is needed because written bytes carry a null record as well.
bool SameRecordPlace(const auto& a, const auto& b)
{
    return a.isRecord && b.isRecord && a.record == b.record && a.inRecord == b.inRecord;
}

} // namespace

qsizetype ArchiveBytes::CommonPrefix(const ArchiveBytes& other) const
{
    return CommonFrom(0, other, 0, std::min(size(), other.size()));
}

qsizetype ArchiveBytes::CommonFrom(qsizetype at, const ArchiveBytes& other, qsizetype otherAt,
                                   qsizetype limit) const
{
    Walk walk;
    return CommonFrom(at, other, otherAt, limit, walk);
}

// The walk keeps one hint for each content between calls, so a caller that moves forward step by
// step avoids a new search. Both positions must lie within their contents.
qsizetype ArchiveBytes::CommonFrom(qsizetype at, const ArchiveBytes& other, qsizetype otherAt,
                                   qsizetype limit, Walk& walk) const
{
    limit = std::min({limit, size() - at, other.size() - otherAt});
    qsizetype same = 0;
    while (same < limit) {
        const Span a = SpanAt(at + same, walk.here);
        const Span b = other.SpanAt(otherAt + same, walk.there);
        // Compares up to the nearest end of a piece on either side, so that both pointers cover n
        // bytes in a row.
        const qsizetype n = std::min({a.forward, b.forward, limit - same});
        if (!SameRecordPlace(a, b) && std::memcmp(a.data, b.data, std::size_t(n)) != 0) {
            qsizetype run = 0;
            // Needs no bound: memcmp has found a difference within these n bytes.
            while (a.data[run] == b.data[run])
                ++run;
            return same + run;
        }
        same += n;
    }
    return limit;
}

// Works like CommonFrom, but from the last byte towards the first.
qsizetype ArchiveBytes::CommonSuffix(const ArchiveBytes& other, qsizetype limit) const
{
    limit = std::min({limit, size(), other.size()});
    qsizetype same = 0;
    // The walk starts at the end, where the count of records is one below this hint, so the first
    // lookup finds it at once.
    std::size_t hint = m_records.size() + 1;
    std::size_t otherHint = other.m_records.size() + 1;
    while (same < limit) {
        const Span a = SpanAt(size() - 1 - same, hint);
        const Span b = other.SpanAt(other.size() - 1 - same, otherHint);
        const qsizetype n = std::min({a.back, b.back, limit - same});
        // The span points at the last byte to compare, so the run of n bytes begins n - 1 before
        // it.
        const char* aFrom = a.data - (n - 1);
        const char* bFrom = b.data - (n - 1);
        if (!SameRecordPlace(a, b) && std::memcmp(aFrom, bFrom, std::size_t(n)) != 0) {
            qsizetype tail = 0;
            // Steps back from the end and stops at the difference that memcmp has found.
            while (a.data[-tail] == b.data[-tail])
                ++tail;
            return same + tail;
        }
        same += n;
    }
    return limit;
}

void ArchiveBytes::Feed(const std::function<void(const char*, qsizetype)>& piece) const
{
    ForEachPiece(piece);
}

CArchive::CArchive() : m_bStoring(true) {}

CArchive::CArchive(ArchiveBytes room) : m_bStoring(true), m_out(std::move(room))
{
    m_out.Clear();
}

// Leaves an empty content behind, so the bytes are handed over without a copy.
ArchiveBytes CArchive::TakeBytes()
{
    return std::exchange(m_out, ArchiveBytes());
}

CStoreContext& CArchive::GetContext() const
{
    assert(m_pContext != nullptr && "a store record is read or written without its store");
    return *m_pContext;
}

// The host is asked at the first use, and the answer is kept for the archive's life.
const std::string& CArchive::GetDefaultDirectory()
{
    if (!m_strDefaultDirectory)
        m_strDefaultDirectory = GetContext().Host().GetDefaultDirectory();
    return *m_strDefaultDirectory;
}

// The whole input is the buffer, its end being the input's end, so Ensure needs no device to
// refill it.
CArchive::CArchive(QByteArray data, CClassTable classes)
    : m_data(std::move(data)), m_nEnd(m_data.size()), m_nTotal(m_data.size()), m_classes(classes)
{
}

// The buffer starts empty and is filled by the first Ensure. The archive keeps a pointer to the
// device, which must outlive its reading.
CArchive::CArchive(QIODevice& device, qint64 size, CClassTable classes)
    : m_pSource(&device), m_nTotal(size), m_classes(classes)
{
}

// Makes the next size bytes stand in a row at m_pos without consuming them. A refill moves the
// buffer's content, so pointers taken from it earlier no longer hold.
bool CArchive::Ensure(std::size_t size)
{
    // The size is compared with what the input has left before memory is taken, so a damaged
    // length cannot make the buffer grow past the input.
    if (failed() || static_cast<std::size_t>(Remaining()) < size) {
        SetError(ArchiveError::EndOfFile);
        return false;
    }
    const auto needed = static_cast<qsizetype>(size);
    if (m_pos + needed <= m_nEnd)
        return true;
    // What is left of the buffer moves to its start, and the device fills the rest: a block at
    // a time, or what the record needs where that is more.
    constexpr qsizetype kBlock = 1 << 20;
    const qsizetype kept = m_nEnd - m_pos;
    if (kept > 0 && m_pos > 0)
        std::memmove(m_data.data(), m_data.constData() + m_pos, static_cast<std::size_t>(kept));
    // m_nBefore counts the input bytes ahead of the buffer, so it has to take in m_pos before that
    // is reset.
    m_nBefore += m_pos;
    m_pos = 0;
    m_nEnd = kept;
    const qsizetype wanted = std::max(kBlock, needed);
    if (m_data.size() < wanted)
        m_data.resize(wanted);
    // A device may give less than asked for, so reading goes on until the needed bytes are there.
    while (m_nEnd < needed) {
        const qint64 left = m_nTotal - m_nBefore - m_nEnd;
        // Stays within the given total even where the device holds more.
        const qint64 room = std::min<qint64>(m_data.size() - m_nEnd, left);
        const qint64 got =
            m_pSource != nullptr && room > 0 ? m_pSource->read(m_data.data() + m_nEnd, room) : -1;
        if (got <= 0) {
            SetError(ArchiveError::EndOfFile);
            return false;
        }
        m_nEnd += static_cast<qsizetype>(got);
    }
    return true;
}

// Later errors mostly follow from the first, so the first is the one that is reported.
void CArchive::SetError(ArchiveError error)
{
    if (m_error == ArchiveError::None)
        m_error = error;
}

void CArchive::Write(const void* data, std::size_t size)
{
    if (failed() || size == 0)
        return;
    m_out.Append(data, size);
}

void CArchive::WritePersonRecord(const SharedPersonRecord& record)
{
    if (failed())
        return;
    // No record bytes are copied: the entry holds a share of the record and the number of bytes
    // written so far, which is its place in the content.
    m_out.m_records.push_back({m_out.m_nWritten, record.Owner()});
}

void CArchive::WriteLongString(std::string_view head, std::string_view tail)
{
    const std::size_t n = head.size() + tail.size();
    if (n > 0xFFFFFFFFu) {
        SetError(ArchiveError::TooLarge);
        return;
    }
    WriteByte(0xFF);
    // A length of 300 is written as 0xFF and a word. From 65534 on, the word is 0xFFFF and a
    // double word follows, which ReadString takes apart in the same steps.
    if (n < 0xFFFE) {
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
    Write(head.data(), head.size());
    Write(tail.data(), tail.size());
}

void CArchive::WriteObject(CObject* object)
{
    if (object == nullptr) {
        WriteWord(kNullTag);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    auto known = std::find_if(m_storedClasses.begin(), m_storedClasses.end(),
                              [cls](const StoredClass& stored) { return stored.cls == cls; });
    // A new class and its object take two numbers, a known class's object one.
    const DWORD needed = known == m_storedClasses.end() ? 2 : 1;
    // Checked before the first byte goes out, so a full archive gets no half-written record.
    if (m_nMapCount + needed > kMaxMapCount) {
        SetError(ArchiveError::TooLarge);
        return;
    }
    if (known == m_storedClasses.end()) {
        const std::size_t nameLength = std::strlen(cls->m_lpszClassName);
        WriteWord(kNewClassTag);
        WriteWord(cls->m_wSchema);
        WriteWord(static_cast<WORD>(nameLength));
        Write(cls->m_lpszClassName, nameLength);
        // The class takes its number before the object. The first object of a class makes the
        // class 1 and itself 2; the next one is written with tag 0x8001 and becomes 3.
        m_storedClasses.push_back({cls, ++m_nMapCount});
    } else if (known->number < kBigObjectTag) {
        WriteWord(static_cast<WORD>(kClassTag | known->number));
    } else {
        WriteWord(kBigObjectTag);
        WriteDword(kBigClassTag | known->number);
    }
    // Counted before Serialize, because objects nested inside take the numbers that follow.
    ++m_nMapCount;
    object->Serialize(*this);
}

void CArchive::WriteBigCount(std::size_t count)
{
    if (count > 0xFFFFFFFFu) {
        SetError(ArchiveError::TooLarge);
        return;
    }
    // The marker tells ReadCount that a double word follows, so a plain word count must not have
    // this value.
    WriteWord(kBigCountTag);
    WriteDword(static_cast<DWORD>(count));
}

DWORD CArchive::ReadCount()
{
    const WORD count = ReadWord();
    return count == kBigCountTag ? ReadDword() : count;
}

bool CArchive::Take(void* data, std::size_t size)
{
    if (!Ensure(size)) {
        // A failed read gives zeros, so the caller does not go on with uninitialised values.
        if (size != 0)
            std::memset(data, 0, size);
        return false;
    }
    if (size != 0)
        std::memcpy(data, m_data.constData() + m_pos, size);
    m_pos += static_cast<qsizetype>(size);
    return true;
}

// Checks a count from the input before the caller makes room for its elements: 1000 elements of at
// least 4 bytes need 4000 bytes left.
bool CArchive::CountFits(DWORD count, std::size_t minBytesEach)
{
    if (failed())
        return false;
    if (static_cast<std::size_t>(count) * minBytesEach > static_cast<std::size_t>(Remaining())) {
        SetError(ArchiveError::EndOfFile);
        return false;
    }
    return true;
}

std::string CArchive::ReadString()
{
    DWORD n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF)
            n = ReadDword();
    }
    // Checks the length against the input before a string of that size is made.
    if (!Ensure(n))
        return {};
    std::string value(m_data.constData() + m_pos, n);
    m_pos += static_cast<qsizetype>(n);
    return value;
}

void CArchive::Read(void* data, std::size_t size)
{
    Take(data, size);
}

// The span points into the buffer, so it must be used or copied before the next read, which may
// refill it. A failure gives an empty span, as a size of 0 does.
std::span<const BYTE> CArchive::ReadSpan(std::size_t size)
{
    if (!Ensure(size))
        return {};
    const auto* start = reinterpret_cast<const BYTE*>(m_data.constData() + m_pos);
    m_pos += static_cast<qsizetype>(size);
    return {start, size};
}

void CArchive::Skip(std::size_t size)
{
    if (failed())
        return;
    if (size > static_cast<std::size_t>(Remaining())) {
        SetError(ArchiveError::EndOfFile);
        return;
    }
    const qsizetype inBuffer = m_nEnd - m_pos;
    // With 100 bytes left in the buffer, skipping 60 just moves the position; skipping 250 uses up
    // the 100 and has the device skip 150.
    if (static_cast<qint64>(size) <= inBuffer) {
        m_pos += static_cast<qsizetype>(size);
        return;
    }
    // Beyond the buffer: the device skips the rest, and the buffer starts anew after it.
    const qint64 beyond = static_cast<qint64>(size) - inBuffer;
    // The whole buffer now lies behind the position, both its used part and the rest that is
    // skipped.
    m_nBefore += m_nEnd;
    m_pos = 0;
    m_nEnd = 0;
    if (m_pSource == nullptr || m_pSource->skip(beyond) != beyond) {
        SetError(ArchiveError::EndOfFile);
        return;
    }
    m_nBefore += beyond;
}

// Reads the class tag, makes the object and has it load itself, which may lead back here for
// nested objects. A null result stands for a stored null as well as for a failure, so the caller
// must check the error to tell them apart.
std::unique_ptr<CObject> CArchive::ReadObject()
{
    const WORD tag = ReadWord();
    if (failed() || tag == kNullTag)
        return nullptr;

    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        const WORD schema = ReadWord();
        const WORD nameLength = ReadWord();
        // Checked before the name is read into its fixed buffer.
        if (nameLength >= kMaxClassName) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        char name[kMaxClassName] = {};
        Read(name, nameLength);
        if (failed())
            return nullptr;
        for (const CRuntimeClass* candidate : m_classes) {
            // The lengths are compared first, so a name that merely begins like a known class does
            // not match.
            if (std::strlen(candidate->m_lpszClassName) == nameLength &&
                std::memcmp(candidate->m_lpszClassName, name, nameLength) == 0) {
                cls = candidate;
                break;
            }
        }
        if (cls == nullptr) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        if (cls->m_wSchema != schema) {
            SetError(ArchiveError::BadSchema);
            return nullptr;
        }
        // The class and its object take two numbers, as in WriteObject.
        if (m_nMapCount + 2 > kMaxMapCount) {
            SetError(ArchiveError::BadIndex);
            return nullptr;
        }
        m_loadedClasses.emplace(++m_nMapCount, cls);
    } else if ((tag & kClassTag) != 0 || tag == kBigObjectTag) {
        // Removes the mark: tag 0x8003 gives class 3.
        DWORD index = static_cast<DWORD>(tag & ~kClassTag);
        if (tag == kBigObjectTag) {
            const DWORD big = ReadDword();
            // A big reference to an object read before is refused below like a small one.
            index = (big & kBigClassTag) != 0 ? big & ~kBigClassTag : 0;
        }
        // Class numbers start above 0, so the 0 set for a big reference without the class mark is
        // not found and is refused.
        auto known = m_loadedClasses.find(index);
        if (failed() || known == m_loadedClasses.end() || m_nMapCount + 1 > kMaxMapCount) {
            SetError(ArchiveError::BadIndex);
            return nullptr;
        }
        cls = known->second;
    } else {
        // A reference to an object read before. Every stored object has exactly one owner, so
        // the store never writes one, and a second owner of a loaded object is refused.
        SetError(ArchiveError::BadIndex);
        return nullptr;
    }
    // Must come before Serialize, as in WriteObject; otherwise the class numbers inside the object
    // would not match the written ones.
    ++m_nMapCount;

    // Bounds the recursion through Serialize, so damaged input cannot use up the stack.
    if (m_nDepth >= kMaxDepth) {
        SetError(ArchiveError::BadData);
        return nullptr;
    }
    std::unique_ptr<CObject> object = cls->m_pfnCreateObject();
    ++m_nDepth;
    object->Serialize(*this);
    --m_nDepth;
    // A partly loaded object is destroyed here and does not reach the caller.
    if (failed())
        return nullptr;
    return object;
}
