/*
 * Converts a version record between its packed bytes and CVersionResource. Parse and Serialize
 * walk the same sequence of fixed fields, translations and string blocks, so a change to one needs
 * the same change in the other. Parse refuses the whole record when a read comes up short. It
 * lower-cases block names because QueryString looks them up under the lower-case name that
 * BlockName makes.
 */
#include "platform/resources/CVersionResource.h"

#include "platform/resources/CByteReader.h"

#include <cctype>
#include <cstdio>

namespace {

std::optional<std::string> readText(CByteReader& reader)
{
    const auto length = reader.ReadWord();
    // The length is checked before the copy, so one that runs past the end yields nullopt and not
    // a read beyond the data.
    if (!length || *length > reader.Remaining())
        return std::nullopt;
    std::string text(reader.Here(), *length);
    reader.Skip(*length);
    return text;
}

void putWord(QByteArray& out, std::size_t value)
{
    out.append(static_cast<char>(value & 0xFF)).append(static_cast<char>((value >> 8) & 0xFF));
}

// The low word goes first, so 0x04B00409 is stored as 09 04 B0 04.
void putDword(QByteArray& out, DWORD value)
{
    putWord(out, value & 0xFFFF);
    putWord(out, value >> 16);
}

void putText(QByteArray& out, const std::string& text)
{
    putWord(out, text.size());
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

std::string lower(std::string text)
{
    // tolower accepts only unsigned char values and EOF; without the cast a byte above 127 could
    // arrive as a negative number.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The fixed fields in their stored order.
constexpr DWORD VersionFixedInfo::*kFixedFields[] = {
    &VersionFixedInfo::dwSignature,        &VersionFixedInfo::dwStrucVersion,
    &VersionFixedInfo::dwFileVersionMS,    &VersionFixedInfo::dwFileVersionLS,
    &VersionFixedInfo::dwProductVersionMS, &VersionFixedInfo::dwProductVersionLS,
    &VersionFixedInfo::dwFileFlagsMask,    &VersionFixedInfo::dwFileFlags,
    &VersionFixedInfo::dwFileOS,           &VersionFixedInfo::dwFileType,
    &VersionFixedInfo::dwFileSubtype,      &VersionFixedInfo::dwFileDateMS,
    &VersionFixedInfo::dwFileDateLS};

} // namespace

kx::Result<CVersionResource, ResourceFault> CVersionResource::Parse(const QByteArray& data)
{
    const auto bad = [] {
        return kx::fail(ResourceFault{ResourceError::BadFormat, "version record"});
    };
    CByteReader reader(data.constData(), static_cast<std::size_t>(data.size()));
    CVersionResource version;
    for (auto field : kFixedFields) {
        const auto value = reader.ReadDword();
        if (!value)
            return bad();
        version.m_fixed.*field = *value;
    }
    // The signature is tested only after all 52 bytes of fixed fields are read; a wrong one gives
    // the same fault as a short record.
    if (version.m_fixed.dwSignature != kVersionSignature)
        return bad();
    const auto translations = reader.ReadWord();
    if (!translations)
        return bad();
    for (WORD i = 0; i < *translations; ++i) {
        const auto value = reader.ReadDword();
        if (!value)
            return bad();
        version.m_translations.push_back(
            {static_cast<WORD>(*value & 0xFFFF), static_cast<WORD>(*value >> 16)});
    }
    const auto blocks = reader.ReadWord();
    if (!blocks)
        return bad();
    for (WORD b = 0; b < *blocks; ++b) {
        const auto blockName = readText(reader);
        const auto values = reader.ReadWord();
        if (!blockName || !values)
            return bad();
        // This creates the block or finds an earlier one whose name differs at most in case. Their
        // values then merge, and a repeated value name keeps the last value.
        auto& block = version.m_blocks[lower(*blockName)];
        for (WORD v = 0; v < *values; ++v) {
            const auto name = readText(reader);
            const auto value = readText(reader);
            if (!name || !value)
                return bad();
            block[*name] = *value;
        }
    }
    // Bytes left over mean that the counts and the contents disagree, so the record is refused.
    if (reader.Remaining() != 0)
        return bad();
    return version;
}

QByteArray CVersionResource::Serialize() const
{
    QByteArray out;
    for (auto field : kFixedFields)
        putDword(out, m_fixed.*field);
    putWord(out, m_translations.size());
    for (const Translation& t : m_translations)
        putDword(out, static_cast<DWORD>(t.language) | (static_cast<DWORD>(t.codePage) << 16));
    putWord(out, m_blocks.size());
    // Blocks and values come out sorted by name, not in the order Parse met them.
    for (const auto& [name, values] : m_blocks) {
        putText(out, name);
        putWord(out, values.size());
        for (const auto& [key, value] : values) {
            putText(out, key);
            putText(out, value);
        }
    }
    return out;
}

std::optional<std::string> CVersionResource::QueryString(WORD language, WORD codePage,
                                                         const std::string& name) const
{
    const auto block = m_blocks.find(BlockName(language, codePage));
    if (block == m_blocks.end())
        return std::nullopt;
    // Value names must match exactly, case included.
    const auto value = block->second.find(name);
    if (value == block->second.end())
        return std::nullopt;
    return value->second;
}

std::string CVersionResource::BlockName(WORD language, WORD codePage)
{
    // Holds eight hexadecimal digits and the terminator: 0x0409 and 0x04B0 give "040904b0".
    char text[9];
    std::snprintf(text, sizeof text, "%04x%04x", language, codePage);
    return text;
}
