// CArchive: the byte encoding of every stored file of the message store.
//
// Little-endian, packed values; strings with a 1-, 3- or 7-byte length prefix; object records with
// class descriptions numbered per archive; object lists as a count and the records. A storing
// archive writes into memory (ArchiveBytes, which StoreFile.h saves); a loading archive reads from
// a byte buffer and checks every length and count against what remains, so a damaged file ends in
// an error, never in an over-read or a huge allocation.
//
// Errors are sticky: after the first failure every read returns zero or empty, and error() says
// what went wrong; a storing archive may go on writing, but what it then holds is no file's
// content, and StoreArchive reports the error in its place. Serialize functions therefore read
// straight on and the caller of the top-level serialisation tests error() once at the end. The
// objects returned by ReadObject belong to the caller.
//
// Large files: a list of 65535 elements or more is counted as WORD 0xFFFF and a DWORD count; an
// object of a class whose number is 0x7FFF or more is introduced by WORD 0x7FFF and the DWORD
// 0x80000000 | class number. Every smaller count and number is written as before, so a file below
// those sizes keeps its bytes (README.md, "Record files").
#pragma once

#include "store/CObject.h"
#include "store/CTime.h"
#include "store/SharedPersonRecord.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CStoreContext;
class QIODevice;

// What a storing archive wrote. The person records of addresses are kept by their share rather
// than copied in, each at its place between the bytes written around it, so that taking the
// whole content of a large mailbox costs little more than its small fields; the content is the
// same either way.
class ArchiveBytes
{
public:
    ArchiveBytes() = default;
    ArchiveBytes(ArchiveBytes&&) noexcept = default;
    ArchiveBytes& operator=(ArchiveBytes&&) noexcept = default;

    qsizetype size() const
    {
        return m_nWritten + static_cast<qsizetype>(m_records.size()) * kRecordSize;
    }
    // How much a content holds, for a storing archive to make room for as much at once.
    struct Shape
    {
        qsizetype written = 0;
        std::size_t records = 0;
    };
    Shape shape() const { return {m_nWritten, m_records.size()}; }
    // Whether it holds memory for a content (a room) or none at all.
    bool HasRoom() const { return m_nCapacity > 0; }
    // Empties the content and keeps its room, for the next content of the same file.
    void Clear()
    {
        m_nWritten = 0;
        m_records.clear();
    }
    // Makes room for a content of that shape and touches every page of it, so that writing the
    // content meets no page fault (the save queue's worker does this, not the window's thread).
    void Prepare(Shape shape);
    // Writes the whole content to the device in large blocks; FALSE when the device refused.
    bool WriteTo(QIODevice& device) const;
    QByteArray ToByteArray() const;
    // Calls piece(data, size) for every piece of the size bytes of the content from at.
    void FeedRange(qsizetype at, qsizetype size,
                   const std::function<void(const char*, qsizetype)>& piece) const;
    // How many bytes this content and the other have the same from their start; and from their
    // end, counting no further than limit. Person records shared by both are not compared byte by
    // byte, so comparing two contents of a large mailbox costs about as much as its small fields.
    qsizetype CommonPrefix(const ArchiveBytes& other) const;
    // Where a walk through this content and another stands (which piece of each it reached),
    // for the next comparison further on to start from; a new one is a valid start.
    struct Walk
    {
        std::size_t here = 0;
        std::size_t there = 0;
    };
    // How many bytes from at here and from otherAt in the other are the same, up to limit.
    qsizetype CommonFrom(qsizetype at, const ArchiveBytes& other, qsizetype otherAt,
                         qsizetype limit) const;
    qsizetype CommonFrom(qsizetype at, const ArchiveBytes& other, qsizetype otherAt,
                         qsizetype limit, Walk& walk) const;
    qsizetype CommonSuffix(const ArchiveBytes& other, qsizetype limit) const;
    // Calls piece(data, size) for every piece of the content in order.
    void Feed(const std::function<void(const char*, qsizetype)>& piece) const;

private:
    friend class CArchive;
    // The piece of the content around an image position (see CArchive.cpp).
    struct Span;
    // hint is how many records start at or before the position asked for last: a walk through
    // the content asks for the next piece or the one before, found without a search. It is set
    // for the next call; any value is a valid start.
    Span SpanAt(qsizetype at, std::size_t& hint) const;
    static constexpr qsizetype kRecordSize = AddrRecordLayout::kSize;
    struct Record
    {
        qsizetype at;                             // where it stands in the written bytes
        std::shared_ptr<const ADDR_RECORD> owner; // null: all zero
    };
    // Calls piece(data, size) for every piece of the content in order.
    template <typename Piece> void ForEachPiece(Piece piece) const;
    // Room for size more bytes at the end, counted as written: the caller fills them.
    char* Extend(std::size_t size)
    {
        if (m_nWritten + static_cast<qsizetype>(size) > m_nCapacity)
            Grow(static_cast<qsizetype>(size));
        char* at = m_pWritten.get() + m_nWritten;
        m_nWritten += static_cast<qsizetype>(size);
        return at;
    }
    void Append(const void* data, std::size_t size) { std::memcpy(Extend(size), data, size); }
    void Grow(qsizetype more);
    void Reserve(Shape shape);

    struct FreeBytes
    {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    // The bytes written, without the records: a store of them grows by doubling, through
    // realloc, which can move a large store by remapping its pages rather than copying them.
    std::unique_ptr<char, FreeBytes> m_pWritten;
    qsizetype m_nWritten = 0;
    qsizetype m_nCapacity = 0;
    std::vector<Record> m_records;
};

enum class ArchiveError
{
    None,
    EndOfFile, // the data ends inside a record
    BadClass,  // unknown class name, or an object of a class not expected here
    BadSchema, // a known class stored with another schema number
    BadIndex,  // an object tag that refers to nothing usable
    BadData,   // a value that no valid file holds
    TooLarge,  // more objects or list elements than the encoding holds
    Trailing,  // bytes after the last record: the file is not the records it seems to hold
};
const char* toString(ArchiveError error);

using CClassTable = std::span<const CRuntimeClass* const>;

class CArchive
{
public:
    // A storing archive, writing into memory: into the room of an earlier content where one is
    // given (its content is dropped).
    CArchive();
    explicit CArchive(ArchiveBytes room);
    // A loading archive over the whole content of a file; classes are the ones it may create.
    CArchive(QByteArray data, CClassTable classes);
    // A loading archive over the size bytes an open device holds from its position, read in
    // large blocks into one buffer as the records need them. A device that fails or ends early
    // ends the archive in EndOfFile; the device says why.
    CArchive(QIODevice& device, qint64 size, CClassTable classes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // What the records being read need to know of their file, set by the record that holds them
    // before it reads them: the version the mailbox's tree records were written in, the version
    // of the mailbox list's entries, and whether the previous release's store is being upgraded
    // (its names are mapped as they are read; no record touches a file while it is read, the files
    // are converted after the load). A storing archive keeps the defaults.
    static constexpr WORD kCurrentTreeVersion = 3;
    static constexpr WORD kCurrentIndexVersion = 3;
    struct LoadState
    {
        WORD wTreeVersion = kCurrentTreeVersion;
        WORD wIndexVersion = kCurrentIndexVersion;
        bool bUpgrading = false;
    };
    const LoadState& GetLoadState() const { return m_loadState; }
    void SetLoadState(const LoadState& state) { m_loadState = state; }
    // The store the records belong to, set by whoever starts the read or write: the records
    // being read take it on, and stored paths are written against its data directory.
    void SetContext(CStoreContext& context)
    {
        m_pContext = &context;
        m_strDefaultDirectory.reset();
    }
    CStoreContext& GetContext() const;
    // The data directory of the store, asked of it once per archive: every stored path is
    // written against it.
    const std::string& GetDefaultDirectory();

    bool IsStoring() const { return m_bStoring; }
    bool failed() const { return m_error != ArchiveError::None; }
    ArchiveError error() const { return m_error; }
    // Marks the archive failed, for a record whose content no valid file holds.
    void SetError(ArchiveError error);
    // Bytes not yet read (loading).
    qint64 Remaining() const { return m_nTotal - m_nBefore - m_pos; }

    void WriteByte(BYTE value) { WriteValue(value); }
    void WriteWord(WORD value) { WriteValue(value); }
    void WriteDword(DWORD value) { WriteValue(value); }
    void WriteLong(LONG value) { WriteDword(static_cast<DWORD>(value)); }
    // A flag or small count held in 32 bits and stored as its low 16 bits.
    void WriteWordOf(std::int32_t value) { WriteWord(WordOf(value)); }
    void WriteTime(CTime value) { WriteDword(value.ToStored()); }
    // Fixed-size values that follow one another, in order, with one test for room for them all:
    // a record's run of small fields between its strings and lists. Flags and small counts go
    // in as WordOf, times as ToStored.
    template <typename... T> void WriteValues(T... values)
    {
        static_assert(((std::is_integral_v<T> && sizeof(T) <= 4) && ...));
        char* out = m_out.Extend((sizeof(T) + ...));
        ((qToLittleEndian(values, out), out += sizeof(T)), ...);
    }
    static WORD WordOf(std::int32_t value) { return static_cast<WORD>(value); }
    // One string of the two parts joined, without joining them first. Most stored strings are
    // short or empty: their length and text go in at once.
    void WriteString(std::string_view head, std::string_view tail = {})
    {
        const std::size_t n = head.size() + tail.size();
        if (n >= 0xFF) {
            WriteLongString(head, tail);
            return;
        }
        char* out = m_out.Extend(1 + n);
        *out++ = static_cast<char>(n);
        if (!head.empty())
            std::memcpy(out, head.data(), head.size());
        if (!tail.empty())
            std::memcpy(out + head.size(), tail.data(), tail.size());
    }
    void Write(const void* data, std::size_t size);
    // The bytes of a person record, kept by its share (see ArchiveBytes).
    void WritePersonRecord(const SharedPersonRecord& record);
    void WriteObject(CObject* object);
    template <typename T> void WriteList(const std::vector<std::unique_ptr<T>>& list);
    // The element count of a list: a WORD, or WORD 0xFFFF and a DWORD from 65535 up.
    void WriteCount(std::size_t count)
    {
        if (count < kBigCountTag)
            WriteWord(static_cast<WORD>(count));
        else
            WriteBigCount(count);
    }
    // What was written (a file's content only while the archive has not failed); the archive is
    // left empty.
    ArchiveBytes TakeBytes();
    // Makes room for a content of that shape (a save like the one before).
    void Reserve(ArchiveBytes::Shape shape) { m_out.Reserve(shape); }
    // Loading: an address was read. A save writes every address with its person record, so the
    // addresses and the bytes read give the shape of the content that saving what was read makes.
    void CountAddress() { ++m_nAddresses; }
    ArchiveBytes::Shape LoadedShape() const
    {
        const auto records = static_cast<qint64>(m_nAddresses) * ArchiveBytes::kRecordSize;
        return {static_cast<qsizetype>(std::max<qint64>(0, m_nTotal - records)), m_nAddresses};
    }

    BYTE ReadByte() { return ReadValue<BYTE>(); }
    WORD ReadWord() { return ReadValue<WORD>(); }
    DWORD ReadDword() { return ReadValue<DWORD>(); }
    LONG ReadLong() { return static_cast<LONG>(ReadDword()); }
    CTime ReadTime() { return CTime::FromStored(ReadDword()); }
    std::string ReadString();
    // Reads exactly size bytes into data; on a short file data is zeroed and the archive fails.
    void Read(void* data, std::size_t size);
    void Skip(std::size_t size);
    // The next size bytes in place, valid until the next read; empty on a short file (the
    // archive fails).
    std::span<const BYTE> ReadSpan(std::size_t size);
    // A whole object record; null for the null object (and after an error).
    std::unique_ptr<CObject> ReadObject();
    // Appends the list's elements; each must be a T, none may be null. On an error the list is
    // left as it was.
    template <typename T> void ReadList(std::vector<std::unique_ptr<T>>& list);
    DWORD ReadCount();

private:
    // Every field of every record passes here: it writes on after a failure rather than test
    // for one (see TakeBytes).
    template <typename T> void WriteValue(T value)
    {
        const T stored = qToLittleEndian(value);
        m_out.Append(&stored, sizeof stored);
    }
    // A little-endian value: straight from the buffer when it holds it, else through Take.
    template <typename T> T ReadValue()
    {
        if (m_error == ArchiveError::None && m_pos + qsizetype(sizeof(T)) <= m_nEnd) {
            const T value = qFromLittleEndian<T>(m_data.constData() + m_pos);
            m_pos += qsizetype(sizeof(T));
            return value;
        }
        BYTE bytes[sizeof(T)];
        if (!Take(bytes, sizeof bytes))
            return 0;
        return qFromLittleEndian<T>(bytes);
    }
    static constexpr WORD kBigCountTag = 0xFFFF;
    void WriteBigCount(std::size_t count);
    void WriteLongString(std::string_view head, std::string_view tail);
    bool Take(void* data, std::size_t size);
    // Whether the next size bytes are in the buffer, reading on from the device where they are
    // not; a short file fails the archive.
    bool Ensure(std::size_t size);
    bool CountFits(DWORD count, std::size_t minBytesEach);

    bool m_bStoring = false;
    ArchiveBytes m_out;
    // Loading: the buffer holds the content from m_nBefore, its first m_nEnd bytes read; the
    // device (null when the buffer holds everything) gives the rest.
    QIODevice* m_pSource = nullptr;
    QByteArray m_data;
    qsizetype m_pos = 0;
    qsizetype m_nEnd = 0;
    qint64 m_nBefore = 0;
    qint64 m_nTotal = 0;
    CClassTable m_classes;
    std::size_t m_nAddresses = 0;
    ArchiveError m_error = ArchiveError::None;
    LoadState m_loadState;
    CStoreContext* m_pContext = nullptr;
    std::optional<std::string> m_strDefaultDirectory;

    // Class and object numbering of this archive: one counter from 1, the class before its object.
    DWORD m_nMapCount = 0;
    // A file holds a handful of classes, and every object asks for its own: a short list
    // searched from the front beats a tree.
    struct StoredClass
    {
        const CRuntimeClass* cls;
        DWORD number;
    };
    std::vector<StoredClass> m_storedClasses;
    std::map<DWORD, const CRuntimeClass*> m_loadedClasses;
    int m_nDepth = 0;
};

template <typename T> void CArchive::WriteList(const std::vector<std::unique_ptr<T>>& list)
{
    WriteCount(list.size());
    for (const auto& element : list)
        WriteObject(element.get());
}

template <typename T> void CArchive::ReadList(std::vector<std::unique_ptr<T>>& list)
{
    const DWORD count = ReadCount();
    // Every object record takes at least two bytes.
    if (!CountFits(count, 2))
        return;
    // Read straight into the list; what a failure leaves of them goes again.
    const std::size_t before = list.size();
    list.reserve(before + count);
    for (DWORD i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object = ReadObject();
        T* element = failed() ? nullptr : dynamic_cast<T*>(object.get());
        if (element == nullptr) {
            SetError(object ? ArchiveError::BadClass : ArchiveError::BadIndex);
            list.resize(before);
            return;
        }
        list.push_back(std::unique_ptr<T>(static_cast<T*>(object.release())));
    }
}
