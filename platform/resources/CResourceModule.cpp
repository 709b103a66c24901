#include "platform/resources/CResourceModule.h"

#include "platform/file/CDurableFile.h"
#include "platform/resources/CByteReader.h"
#include "platform/resources/ResourceModuleFormat.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <time.h>

namespace {

ResourceFault damaged(const std::string& name, const std::string& what)
{
    return {ResourceError::Damaged, name + ": " + what};
}

// Reads a directory entry's type or name: an ordinal, or a text record inside the file.
std::optional<CResourceName> readName(const QByteArray& data, unsigned kind, DWORD value)
{
    if (kind == kxrm::kKindOrdinal) {
        if (value > 0xFFFF)
            return std::nullopt;
        return CResourceName(static_cast<WORD>(value));
    }
    if (kind != kxrm::kKindText || value < kxrm::kHeaderSize)
        return std::nullopt;
    CByteReader reader(data.constData(), static_cast<std::size_t>(data.size()));
    if (!reader.Seek(value))
        return std::nullopt;
    const auto length = reader.ReadWord();
    if (!length || *length == 0 || *length > reader.Remaining())
        return std::nullopt;
    const std::string text(reader.Here(), *length);
    const CResourceName name = CResourceName::FromText(text);
    // A stored text name is upper case and never a number; anything else was altered.
    if (name.IsOrdinal() || name.Text() != text)
        return std::nullopt;
    return name;
}

// The modules opened from files that are still in use, by path. Start-up opens the resource and
// skin modules several times (the module stack, the skin, the version information); a file whose
// bytes are those of a module still in use is that module, so it is neither checked nor parsed
// again.
struct OpenModules
{
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const CResourceModule>> byPath;
};

OpenModules& openModules()
{
    static OpenModules modules;
    return modules;
}

// What identifies one version of a module file: a write, a copy over it or a rename onto its
// name changes at least one of these (the change time cannot be set back), and the checksum
// stored in its header.
struct FileVersion
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    QByteArray checksum;

    bool operator==(const FileVersion&) const = default;
};

// How long a file must have stayed unchanged before its version may be recorded.
constexpr long long kSettledNs = 2000000000LL;

FileVersion versionOf(const struct stat& info, const QByteArray& data)
{
    const auto ns = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return {info.st_dev,
            info.st_ino,
            info.st_size,
            ns(info.st_mtim),
            ns(info.st_ctim),
            data.mid(static_cast<qsizetype>(kxrm::kChecksumOffset),
                     static_cast<qsizetype>(kxrm::kChecksumSize))
                .toHex()};
}

// The record of module file versions whose checksum was checked, kept in a file of the user's
// private configuration directory so that a start does not hash unchanged modules again. A line
// per version: device, inode, size, modification and change times in nanoseconds, checksum.
// A line that does not read is ignored: that module is checked again.
struct VerifiedRecord
{
    // The last few versions are kept: the resource module and the skins, and a few replaced ones.
    static constexpr std::size_t kMaxVersions = 16;

    std::mutex mutex;
    std::string strPath;
    bool bLoaded = false;
    bool bUnsaved = false; // versions added since the record was last written
    std::vector<FileVersion> versions;

    void Load()
    {
        bLoaded = true;
        versions.clear();
        QFile file(QString::fromStdString(strPath));
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 6)
                continue;
            bool ok[5] = {};
            FileVersion version{static_cast<dev_t>(fields[0].toULongLong(&ok[0])),
                                static_cast<ino_t>(fields[1].toULongLong(&ok[1])),
                                static_cast<off_t>(fields[2].toLongLong(&ok[2])),
                                fields[3].toLongLong(&ok[3]),
                                fields[4].toLongLong(&ok[4]),
                                fields[5]};
            if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
                versions.push_back(std::move(version));
        }
    }

    bool Contains(const FileVersion& version)
    {
        if (strPath.empty())
            return false;
        if (!bLoaded)
            Load();
        return std::find(versions.begin(), versions.end(), version) != versions.end();
    }

    // Goes on the record at the next Save.
    void Add(const FileVersion& version)
    {
        if (strPath.empty())
            return;
        if (!bLoaded)
            Load();
        versions.push_back(version);
        if (versions.size() > kMaxVersions)
            versions.erase(versions.begin(),
                           versions.begin() +
                               static_cast<std::ptrdiff_t>(versions.size() - kMaxVersions));
        bUnsaved = true;
    }

    // A record that cannot be written only means that the next start checks the modules again.
    void Save()
    {
        if (!bUnsaved || strPath.empty())
            return;
        bUnsaved = false;
        QByteArray record;
        for (const FileVersion& v : versions)
            record += QByteArray::number(static_cast<qulonglong>(v.device)) + ' ' +
                      QByteArray::number(static_cast<qulonglong>(v.inode)) + ' ' +
                      QByteArray::number(static_cast<qlonglong>(v.size)) + ' ' +
                      QByteArray::number(v.modifiedNs) + ' ' + QByteArray::number(v.changedNs) +
                      ' ' + v.checksum + '\n';
        // A record that could not be saved only costs a second check of the module next time.
        (void)kx::SaveFileDurably(QString::fromStdString(strPath), record,
                                  kx::CDurableFile::Reporting::ToUser,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

VerifiedRecord& verifiedRecord()
{
    static VerifiedRecord record;
    return record;
}

} // namespace

void CResourceModule::SetVerifiedRecord(const std::string& path)
{
    VerifiedRecord& record = verifiedRecord();
    const std::lock_guard lock(record.mutex);
    if (record.strPath == path)
        return;
    record.Save();
    record.strPath = path;
    record.bLoaded = false;
    record.bUnsaved = false;
    record.versions.clear();
}

void CResourceModule::SaveVerifiedRecord()
{
    VerifiedRecord& record = verifiedRecord();
    const std::lock_guard lock(record.mutex);
    record.Save();
}

kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
CResourceModule::Open(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return kx::fail(ResourceFault{ResourceError::FileNotFound, path});
    if (!file.open(QIODevice::ReadOnly))
        return kx::fail(ResourceFault{ResourceError::ReadFailed,
                                      path + ": " + file.errorString().toStdString()});
    struct stat before = {};
    const bool bStatBefore = ::fstat(file.handle(), &before) == 0;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return kx::fail(ResourceFault{ResourceError::ReadFailed,
                                      path + ": " + file.errorString().toStdString()});
    OpenModules& modules = openModules();
    {
        const std::lock_guard lock(modules.mutex);
        const auto found = modules.byPath.find(path);
        if (found != modules.byPath.end()) {
            if (auto module = found->second.lock(); module && module->m_data == data)
                return module;
        }
    }
    // Only a file that did not change while it was read, nor shortly before, goes on the record:
    // file times have a coarse grain, and a second write within the grain of the first would
    // leave the version looking the same.
    struct stat after = {};
    std::optional<FileVersion> version;
    if (bStatBefore && ::fstat(file.handle(), &after) == 0 &&
        static_cast<std::size_t>(data.size()) >= kxrm::kHeaderSize) {
        FileVersion read = versionOf(after, data);
        timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        if (read == versionOf(before, data) && read.size == data.size() &&
            read.changedNs < nowNs - kSettledNs)
            version = std::move(read);
    }
    VerifiedRecord& record = verifiedRecord();
    bool bChecked = false;
    if (version) {
        const std::lock_guard lock(record.mutex);
        bChecked = record.Contains(*version);
    }
    auto module = Check(std::move(data), path, !bChecked);
    if (module) {
        if (version && !bChecked) {
            const std::lock_guard lock(record.mutex);
            record.Add(*version);
        }
        const std::lock_guard lock(modules.mutex);
        std::erase_if(modules.byPath, [](const auto& entry) { return entry.second.expired(); });
        modules.byPath[path] = module.value();
    }
    return module;
}

kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
CResourceModule::FromData(QByteArray data, const std::string& name)
{
    return Check(std::move(data), name, true);
}

kx::Result<std::shared_ptr<const CResourceModule>, ResourceFault>
CResourceModule::Check(QByteArray data, const std::string& name, bool bChecksum)
{
    std::shared_ptr<CResourceModule> module(new CResourceModule(std::move(data), name));
    if (auto result = module->ReadDirectory(bChecksum); !result)
        return kx::fail(result.error());
    return std::shared_ptr<const CResourceModule>(std::move(module));
}

std::shared_ptr<const CResourceModule> CResourceModule::Empty(const std::string& name)
{
    return std::shared_ptr<const CResourceModule>(new CResourceModule({}, name));
}

kx::Result<void, ResourceFault> CResourceModule::ReadDirectory(bool bChecksum)
{
    const std::size_t size = static_cast<std::size_t>(m_data.size());
    CByteReader reader(m_data.constData(), size);
    if (size < 4 || std::memcmp(m_data.constData(), kxrm::kMagic, 4) != 0)
        return kx::fail(ResourceFault{ResourceError::NotAModule, m_strName});
    if (size < kxrm::kHeaderSize)
        return kx::fail(damaged(m_strName, "truncated header"));
    reader.Skip(4);
    const WORD version = *reader.ReadWord();
    const WORD headerSize = *reader.ReadWord();
    const DWORD fileSize = *reader.ReadDword();
    const DWORD count = *reader.ReadDword();
    const DWORD directory = *reader.ReadDword();
    const DWORD reserved = *reader.ReadDword();
    if (version != kxrm::kModuleVersion)
        return kx::fail(ResourceFault{ResourceError::UnsupportedVersion,
                                      m_strName + ": version " + std::to_string(version)});
    if (headerSize != kxrm::kHeaderSize || reserved != 0)
        return kx::fail(damaged(m_strName, "bad header"));
    if (fileSize != size)
        return kx::fail(damaged(m_strName, "file is " + std::to_string(size) +
                                               " bytes, its header says " +
                                               std::to_string(fileSize)));
    if (bChecksum) {
        const QByteArray digest = kxrm::Checksum(
            QByteArrayView(m_data).sliced(static_cast<qsizetype>(kxrm::kHeaderSize)));
        if (QByteArrayView(m_data).sliced(kxrm::kChecksumOffset, kxrm::kChecksumSize) != digest)
            return kx::fail(ResourceFault{ResourceError::ChecksumMismatch, m_strName});
    }
    if (directory < kxrm::kHeaderSize || directory > size ||
        count > (size - directory) / kxrm::kEntrySize)
        return kx::fail(damaged(m_strName, "directory outside the file"));

    reader.Seek(directory);
    for (DWORD i = 0; i < count; ++i) {
        const WORD typeKind = *reader.ReadWord();
        const WORD nameKind = *reader.ReadWord();
        const DWORD typeValue = *reader.ReadDword();
        const DWORD nameValue = *reader.ReadDword();
        const DWORD offset = *reader.ReadDword();
        const DWORD length = *reader.ReadDword();
        const DWORD entryReserved = *reader.ReadDword();
        const auto where = [i] { return "directory entry " + std::to_string(i); };
        const auto type = readName(m_data, typeKind, typeValue);
        const auto name = readName(m_data, nameKind, nameValue);
        if (!type || !name || entryReserved != 0)
            return kx::fail(damaged(m_strName, where() + " is malformed"));
        if (offset < kxrm::kHeaderSize || offset > size || length > size - offset)
            return kx::fail(damaged(m_strName, where() + " points outside the file"));
        // The resource compiler writes the directory in order, so each entry goes at the end
        // with one comparison; an entry out of order is placed by a search.
        const std::size_t before = m_entries.size();
        m_entries.emplace_hint(m_entries.end(), std::make_pair(*type, *name),
                               Entry{offset, length});
        if (m_entries.size() == before)
            return kx::fail(damaged(m_strName, where() + " repeats " + type->ToString() + " " +
                                                   name->ToString()));
    }
    return {};
}

std::vector<std::pair<CResourceName, CResourceName>> CResourceModule::Resources() const
{
    std::vector<std::pair<CResourceName, CResourceName>> names;
    names.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries)
        names.push_back(key);
    return names;
}

bool CResourceModule::Contains(const CResourceName& type, const CResourceName& name) const
{
    return m_entries.count(std::make_pair(type, name)) != 0;
}

kx::Result<QByteArray, ResourceFault> CResourceModule::Find(const CResourceName& type,
                                                            const CResourceName& name) const
{
    const auto it = m_entries.find(std::make_pair(type, name));
    if (it == m_entries.end())
        return kx::fail(
            ResourceFault{ResourceError::NotFound,
                          m_strName + ": type " + type.ToString() + " name " + name.ToString()});
    return m_data.mid(static_cast<qsizetype>(it->second.offset),
                      static_cast<qsizetype>(it->second.size));
}

bool CResourceModule::HasString(UINT id) const
{
    return id <= 0xFFFF && Contains(RT_STRING, static_cast<WORD>(id));
}

std::optional<std::string> CResourceModule::LoadString(UINT id) const
{
    if (id > 0xFFFF)
        return std::nullopt;
    auto data = Find(RT_STRING, static_cast<WORD>(id));
    if (!data)
        return std::nullopt;
    return data.value().toStdString();
}

kx::Result<std::string, ResourceFault>
CResourceModule::FormatString(UINT id, std::initializer_list<FormatArg> args) const
{
    const auto format = LoadString(id);
    if (!format)
        return kx::fail(
            ResourceFault{ResourceError::NotFound, m_strName + ": string " + std::to_string(id)});
    auto text = CStringFormatter::Format(*format, args);
    if (!text)
        return kx::fail(
            ResourceFault{ResourceError::BadFormat,
                          m_strName + ": string " + std::to_string(id) + ": " + text.error()});
    return std::move(text).value();
}

kx::Result<QImage, ResourceFault> CResourceModule::LoadBitmap(WORD id) const
{
    auto dib = Find(RT_BITMAP, id);
    if (!dib)
        return kx::fail(dib.error());
    // A bitmap resource is a file without its 14-byte file header; the reader wants the header,
    // whose pixel offset is the info header's size plus the colour table's.
    const QByteArray& info = dib.value();
    CByteReader reader(info.constData(), static_cast<std::size_t>(info.size()));
    const auto headerSize = reader.ReadDword();
    reader.Seek(14);
    const auto bitCount = reader.ReadWord();
    const auto compression = reader.ReadDword();
    reader.Seek(32);
    const auto usedColours = reader.ReadDword();
    if (!headerSize || !bitCount || !usedColours || *headerSize < 40 || *headerSize > info.size())
        return kx::fail(
            ResourceFault{ResourceError::BadFormat, m_strName + ": bitmap " + std::to_string(id)});
    std::size_t colours = *usedColours;
    if (colours == 0 && *bitCount <= 8)
        colours = std::size_t{1} << *bitCount;
    std::size_t pixels = *headerSize + 4 * colours;
    if (compression && *compression == 3 && *headerSize == 40)
        pixels += 12; // the three colour masks of a bit-field bitmap

    QByteArray file("BM");
    const std::size_t total = 14 + static_cast<std::size_t>(info.size());
    for (std::size_t value : {total, std::size_t{0}, 14 + pixels})
        for (int i = 0; i < 4; ++i)
            file.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    file.append(info);
    QImage image;
    if (pixels > static_cast<std::size_t>(info.size()) || !image.loadFromData(file, "BMP"))
        return kx::fail(
            ResourceFault{ResourceError::BadFormat, m_strName + ": bitmap " + std::to_string(id)});
    return image;
}

kx::Result<QImage, ResourceFault> CResourceModule::LoadIcon(WORD id) const
{
    auto data = Find(RT_ICON, id);
    if (!data)
        return kx::fail(data.error());
    QBuffer buffer(&data.value());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage best;
    do {
        QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = std::move(image);
    } while (reader.jumpToNextImage());
    if (best.isNull())
        return kx::fail(
            ResourceFault{ResourceError::BadFormat, m_strName + ": icon " + std::to_string(id)});
    return best;
}
