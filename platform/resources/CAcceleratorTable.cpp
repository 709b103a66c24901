/*
 * Collects 8-byte entries until one carries the last-entry flag; data that ends sooner fails the
 * whole parse, so no partial table is returned.
 */
#include "platform/resources/CAcceleratorTable.h"

#include "platform/resources/CByteReader.h"

kx::Result<CAcceleratorTable, ResourceFault> CAcceleratorTable::Parse(const QByteArray& data)
{
    CByteReader reader(data.constData(), static_cast<std::size_t>(data.size()));
    CAcceleratorTable table;
    for (;;) {
        const auto flags = reader.ReadWord();
        const auto key = reader.ReadWord();
        const auto cmd = reader.ReadWord();
        if (!flags || !key || !cmd || !reader.Skip(2))
            return kx::fail(
                ResourceFault{ResourceError::BadFormat, "accelerator table without a last entry"});
        // The end marker is not kept: flags 0x81 are stored as 0x01.
        table.m_entries.push_back({static_cast<WORD>(*flags & ~kAcceleratorLast), *key, *cmd});
        // Bytes after the flagged entry are ignored.
        if (*flags & kAcceleratorLast)
            return table;
    }
}
