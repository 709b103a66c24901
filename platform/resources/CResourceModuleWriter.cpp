/*
 * Collects resources in a sorted map and lays them out as one byte array: header, then names and
 * payloads, then the directory, whose place is known only once the payloads are down. The header
 * is reserved as zeros first and filled last, since it holds the total size, the directory's
 * offset and the checksum of what follows it. Save builds the array afresh on each call.
 */
#include "platform/resources/CResourceModuleWriter.h"

#include "platform/file/CDurableFile.h"
#include "platform/resources/ResourceModuleFormat.h"

#include <vector>

namespace {

// Stores the low 16 bits, low byte first, over bytes that must already exist: 0x1234 becomes 34
// 12.
void putWord(QByteArray& out, std::size_t at, unsigned value)
{
    out[static_cast<qsizetype>(at)] = static_cast<char>(value & 0xFF);
    out[static_cast<qsizetype>(at + 1)] = static_cast<char>((value >> 8) & 0xFF);
}

void putDword(QByteArray& out, std::size_t at, std::size_t value)
{
    for (int i = 0; i < 4; ++i)
        out[static_cast<qsizetype>(at) + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void alignTo4(QByteArray& out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

// Appends the name as a text record or gives its ordinal; returns (kind, value).
std::pair<unsigned, std::size_t> placeName(QByteArray& out, const CResourceName& name)
{
    // An ordinal adds no bytes here, as its value goes into the directory entry itself.
    if (name.IsOrdinal())
        return {kxrm::kKindOrdinal, name.Ordinal()};
    alignTo4(out);
    // The record starts at this aligned offset with its length word: after 45 bytes, padding moves
    // it to 48 and the text begins at 50.
    const std::size_t at = static_cast<std::size_t>(out.size());
    const QByteArray text = QByteArray::fromStdString(name.Text());
    out.append(2, '\0');
    putWord(out, at, static_cast<unsigned>(text.size()));
    out.append(text);
    return {kxrm::kKindText, at};
}

} // namespace

bool CResourceModuleWriter::Add(const CResourceName& type, const CResourceName& name,
                                QByteArray data)
{
    // When the key exists, emplace leaves the first payload in place.
    return m_resources.emplace(std::make_pair(type, name), std::move(data)).second;
}

bool CResourceModuleWriter::Contains(const CResourceName& type, const CResourceName& name) const
{
    return m_resources.count(std::make_pair(type, name)) != 0;
}

QByteArray CResourceModuleWriter::Build() const
{
    QByteArray out(static_cast<qsizetype>(kxrm::kHeaderSize), '\0');
    struct Placed
    {
        std::pair<unsigned, std::size_t> type, name;
        std::size_t offset, size;
    };
    std::vector<Placed> placed;
    // Entries follow the map's order, by type and then name, whatever the order of the Add calls.
    for (const auto& [key, data] : m_resources) {
        Placed entry;
        entry.type = placeName(out, key.first);
        entry.name = placeName(out, key.second);
        alignTo4(out);
        entry.offset = static_cast<std::size_t>(out.size());
        entry.size = static_cast<std::size_t>(data.size());
        out.append(data);
        placed.push_back(entry);
    }
    alignTo4(out);
    const std::size_t directory = static_cast<std::size_t>(out.size());
    out.append(static_cast<qsizetype>(placed.size() * kxrm::kEntrySize), '\0');
    std::size_t at = directory;
    for (const Placed& entry : placed) {
        putWord(out, at, entry.type.first);
        putWord(out, at + 2, entry.name.first);
        putDword(out, at + 4, entry.type.second);
        putDword(out, at + 8, entry.name.second);
        putDword(out, at + 12, entry.offset);
        putDword(out, at + 16, entry.size);
        at += kxrm::kEntrySize;
    }

    for (int i = 0; i < 4; ++i)
        out[i] = kxrm::kMagic[i];
    putWord(out, 4, kxrm::kModuleVersion);
    putWord(out, 6, kxrm::kHeaderSize);
    putDword(out, 8, static_cast<std::size_t>(out.size()));
    putDword(out, 12, placed.size());
    putDword(out, 16, directory);
    // Only the bytes after the header are hashed, so writing the digest into the header does not
    // change what it covers.
    const QByteArray digest =
        kxrm::Checksum(QByteArrayView(out).sliced(static_cast<qsizetype>(kxrm::kHeaderSize)));
    out.replace(static_cast<qsizetype>(kxrm::kChecksumOffset), digest.size(), digest);
    return out;
}

kx::Result<void, std::string> CResourceModuleWriter::Save(const std::string& path) const
{
    if (auto saved = kx::SaveFileDurably(QString::fromStdString(path), Build()); !saved)
        return kx::fail(saved.error().toString());
    return {};
}
