// CArchive: the byte encoding of every stored file of the message store.
//
// Little-endian, packed values; strings with a 1-, 3- or 7-byte length prefix; object records with
// class descriptions numbered per archive; object lists as a count and the records. A storing
// archive writes to a device (normally a buffer that StoreFile.h saves); a loading archive reads
// from a byte buffer and checks every length and count against what remains, so a damaged file ends
// in an error, never in an over-read or a huge allocation.
//
// Errors are sticky: after the first failure every write does nothing and every read returns
// zero or empty, and error() says what went wrong. Serialize functions therefore read straight on
// and the caller of the top-level serialisation tests error() once at the end. The archive does not
// own the device; objects returned by ReadObject belong to the caller.
//
// Large files: a list of 65535 elements or more is counted as WORD 0xFFFF and a DWORD count; an
// object of a class whose number is 0x7FFF or more is introduced by WORD 0x7FFF and the DWORD
// 0x80000000 | class number. Every smaller count and number is written as before, so a file below
// those sizes keeps its bytes (README.md, "Record files").
#pragma once

#include "store/CObject.h"
#include "store/CTime.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CStoreContext;
class QIODevice;

enum class ArchiveError
{
    None,
    EndOfFile,   // the data ends inside a record
    BadClass,    // unknown class name, or an object of a class not expected here
    BadSchema,   // a known class stored with another schema number
    BadIndex,    // an object tag that refers to nothing usable
    BadData,     // a value that no valid file holds
    WriteFailed, // the device refused the bytes
    TooLarge,    // more objects or list elements than the encoding holds
};
const char* toString(ArchiveError error);

using CClassTable = std::span<const CRuntimeClass* const>;

class CArchive
{
public:
    // A storing archive over an open device.
    explicit CArchive(QIODevice* device);
    // A loading archive over the whole content of a file; classes are the ones it may create.
    CArchive(QByteArray data, CClassTable classes);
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
    void SetContext(CStoreContext& context) { m_pContext = &context; }
    CStoreContext& GetContext() const;

    bool IsStoring() const { return m_pDevice != nullptr; }
    bool IsLoading() const { return m_pDevice == nullptr; }
    bool failed() const { return m_error != ArchiveError::None; }
    ArchiveError error() const { return m_error; }
    // Marks the archive failed, for a record whose content no valid file holds.
    void SetError(ArchiveError error);
    // Bytes not yet read (loading).
    qsizetype Remaining() const { return m_data.size() - m_pos; }

    void WriteByte(BYTE value);
    void WriteWord(WORD value);
    void WriteDword(DWORD value);
    void WriteLong(LONG value);
    // A flag or small count held in 32 bits and stored as its low 16 bits.
    void WriteWordOf(std::int32_t value) { WriteWord(static_cast<WORD>(value)); }
    void WriteTime(CTime value) { WriteDword(value.ToStored()); }
    void WriteString(const std::string& value);
    void Write(const void* data, std::size_t size);
    void WriteObject(CObject* object);
    template <typename T> void WriteList(const std::vector<std::unique_ptr<T>>& list);
    // The element count of a list: a WORD, or WORD 0xFFFF and a DWORD from 65535 up.
    void WriteCount(std::size_t count);

    BYTE ReadByte();
    WORD ReadWord();
    DWORD ReadDword();
    LONG ReadLong();
    CTime ReadTime() { return CTime::FromStored(ReadDword()); }
    std::string ReadString();
    // Reads exactly size bytes into data; on a short file data is zeroed and the archive fails.
    void Read(void* data, std::size_t size);
    void Skip(std::size_t size);
    // A whole object record; null for the null object (and after an error).
    std::unique_ptr<CObject> ReadObject();
    // Appends the list's elements; each must be a T, none may be null. On an error the list is
    // left as it was.
    template <typename T> void ReadList(std::vector<std::unique_ptr<T>>& list);
    DWORD ReadCount();

private:
    bool Take(void* data, std::size_t size);
    bool CountFits(DWORD count, std::size_t minBytesEach);

    QIODevice* m_pDevice = nullptr;
    QByteArray m_data;
    qsizetype m_pos = 0;
    CClassTable m_classes;
    ArchiveError m_error = ArchiveError::None;
    LoadState m_loadState;
    CStoreContext* m_pContext = nullptr;

    // Class and object numbering of this archive: one counter from 1, the class before its object.
    DWORD m_nMapCount = 0;
    std::map<const CRuntimeClass*, DWORD> m_storedClasses;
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
    std::vector<std::unique_ptr<T>> elements;
    elements.reserve(failed() ? 0 : count);
    for (DWORD i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object = ReadObject();
        if (failed())
            return;
        T* element = dynamic_cast<T*>(object.get());
        if (element == nullptr) {
            SetError(object ? ArchiveError::BadClass : ArchiveError::BadIndex);
            return;
        }
        elements.push_back(std::unique_ptr<T>(static_cast<T*>(object.release())));
    }
    for (auto& element : elements)
        list.push_back(std::move(element));
}
