#include "store/CArchive.h"

#include <QIODevice>
#include <cassert>
#include <cstring>

namespace {

// Tags of object records.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// The highest number one archive gives a class or an object.
constexpr DWORD kMaxMapCount = 0x7FFFFFFE;
constexpr WORD kBigCountTag = 0xFFFF;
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
    case ArchiveError::WriteFailed:
        return "the file could not be written";
    case ArchiveError::TooLarge:
        return "more records or list elements than one file can hold";
    }
    return "unknown archive error";
}

CArchive::CArchive(QIODevice* device) : m_pDevice(device) {}

CStoreContext& CArchive::GetContext() const
{
    assert(m_pContext != nullptr && "a store record is read or written without its store");
    return *m_pContext;
}

CArchive::CArchive(QByteArray data, CClassTable classes)
    : m_data(std::move(data)), m_classes(classes)
{
}

void CArchive::SetError(ArchiveError error)
{
    if (m_error == ArchiveError::None)
        m_error = error;
}

void CArchive::Write(const void* data, std::size_t size)
{
    if (failed() || size == 0)
        return;
    const auto written =
        m_pDevice->write(static_cast<const char*>(data), static_cast<qint64>(size));
    if (written != static_cast<qint64>(size))
        SetError(ArchiveError::WriteFailed);
}

void CArchive::WriteByte(BYTE value)
{
    Write(&value, 1);
}

void CArchive::WriteWord(WORD value)
{
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    Write(bytes, sizeof bytes);
}

void CArchive::WriteDword(DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    Write(bytes, sizeof bytes);
}

void CArchive::WriteLong(LONG value)
{
    WriteDword(static_cast<DWORD>(value));
}

void CArchive::WriteString(const std::string& value)
{
    const std::size_t n = value.size();
    if (n > 0xFFFFFFFFu) {
        SetError(ArchiveError::TooLarge);
        return;
    }
    if (n < 0xFF) {
        WriteByte(static_cast<BYTE>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
    Write(value.data(), n);
}

void CArchive::WriteObject(CObject* object)
{
    if (object == nullptr) {
        WriteWord(kNullTag);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    auto known = m_storedClasses.find(cls);
    // A new class and its object take two numbers, a known class's object one.
    const DWORD needed = known == m_storedClasses.end() ? 2 : 1;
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
        m_storedClasses.emplace(cls, ++m_nMapCount);
    } else if (known->second < kBigObjectTag) {
        WriteWord(static_cast<WORD>(kClassTag | known->second));
    } else {
        WriteWord(kBigObjectTag);
        WriteDword(kBigClassTag | known->second);
    }
    ++m_nMapCount;
    object->Serialize(*this);
}

void CArchive::WriteCount(std::size_t count)
{
    if (count > 0xFFFFFFFFu) {
        SetError(ArchiveError::TooLarge);
        return;
    }
    if (count < kBigCountTag) {
        WriteWord(static_cast<WORD>(count));
    } else {
        WriteWord(kBigCountTag);
        WriteDword(static_cast<DWORD>(count));
    }
}

DWORD CArchive::ReadCount()
{
    const WORD count = ReadWord();
    return count == kBigCountTag ? ReadDword() : count;
}

bool CArchive::Take(void* data, std::size_t size)
{
    if (failed() || static_cast<std::size_t>(Remaining()) < size) {
        SetError(ArchiveError::EndOfFile);
        if (size != 0)
            std::memset(data, 0, size);
        return false;
    }
    if (size != 0)
        std::memcpy(data, m_data.constData() + m_pos, size);
    m_pos += static_cast<qsizetype>(size);
    return true;
}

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

BYTE CArchive::ReadByte()
{
    BYTE value = 0;
    Take(&value, 1);
    return value;
}

WORD CArchive::ReadWord()
{
    BYTE bytes[2];
    if (!Take(bytes, sizeof bytes))
        return 0;
    return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

DWORD CArchive::ReadDword()
{
    BYTE bytes[4];
    if (!Take(bytes, sizeof bytes))
        return 0;
    return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
           (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
}

LONG CArchive::ReadLong()
{
    return static_cast<LONG>(ReadDword());
}

std::string CArchive::ReadString()
{
    DWORD n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF)
            n = ReadDword();
    }
    if (!CountFits(n, 1))
        return {};
    std::string value(m_data.constData() + m_pos, n);
    m_pos += static_cast<qsizetype>(n);
    return value;
}

void CArchive::Read(void* data, std::size_t size)
{
    Take(data, size);
}

void CArchive::Skip(std::size_t size)
{
    if (failed())
        return;
    if (size > static_cast<std::size_t>(Remaining())) {
        SetError(ArchiveError::EndOfFile);
        return;
    }
    m_pos += static_cast<qsizetype>(size);
}

std::unique_ptr<CObject> CArchive::ReadObject()
{
    const WORD tag = ReadWord();
    if (failed() || tag == kNullTag)
        return nullptr;

    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        const WORD schema = ReadWord();
        const WORD nameLength = ReadWord();
        if (nameLength >= kMaxClassName) {
            SetError(ArchiveError::BadClass);
            return nullptr;
        }
        char name[kMaxClassName] = {};
        Read(name, nameLength);
        if (failed())
            return nullptr;
        for (const CRuntimeClass* candidate : m_classes) {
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
        if (m_nMapCount + 2 > kMaxMapCount) {
            SetError(ArchiveError::BadIndex);
            return nullptr;
        }
        m_loadedClasses.emplace(++m_nMapCount, cls);
    } else if ((tag & kClassTag) != 0 || tag == kBigObjectTag) {
        DWORD index = static_cast<DWORD>(tag & ~kClassTag);
        if (tag == kBigObjectTag) {
            const DWORD big = ReadDword();
            // A big reference to an object read before is refused below like a small one.
            index = (big & kBigClassTag) != 0 ? big & ~kBigClassTag : 0;
        }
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
    ++m_nMapCount;

    if (m_nDepth >= kMaxDepth) {
        SetError(ArchiveError::BadData);
        return nullptr;
    }
    std::unique_ptr<CObject> object = cls->m_pfnCreateObject();
    ++m_nDepth;
    object->Serialize(*this);
    --m_nDepth;
    if (failed())
        return nullptr;
    return object;
}
