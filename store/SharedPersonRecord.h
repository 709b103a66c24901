// SharedPersonRecord: the person record an address keeps, held once for every address that keeps
// the same bytes.
//
// A mailbox keeps a whole person record in each address, and most of them are alike: all zero
// for a caller known by number only, or the same record for every message from one person of the
// address book. The bytes are therefore never held per address: a record that is all zero is held
// by none, any other is shared with every record of the same bytes alive in the process. A shared
// record never changes; an address that takes another record takes another share. Shares may be
// taken and dropped on any thread.
#pragma once

#include "platform/addrbook/AddrRecord.h"

#include <memory>
#include <span>

class SharedPersonRecord
{
public:
    using Bytes = std::span<const BYTE, AddrRecordLayout::kSize>;

    // The record that is all zero.
    SharedPersonRecord() = default;
    // The share of the record with these bytes (its chosen entry is not kept: 0).
    explicit SharedPersonRecord(Bytes bytes);

    // The record, with dwSelectedEntry 0.
    const ADDR_RECORD& get() const { return m_pRecord ? *m_pRecord : Zero(); }
    const ADDR_RECORD* operator->() const { return &get(); }
    // The owner of the bytes, for whoever must keep them alive without copying them (a save's
    // snapshot); null for the record that is all zero.
    const std::shared_ptr<const ADDR_RECORD>& Owner() const { return m_pRecord; }

    // The one record that is all zero.
    static const ADDR_RECORD& Zero();

private:
    std::shared_ptr<const ADDR_RECORD> m_pRecord;
};
