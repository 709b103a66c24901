// CMsgAddress: one address of the store.
//
// The originator and the recipients of a message, the forward address of a mailbox, the number
// chosen on the panel: three texts (display name, group name, address text), address-kind flags,
// a transport type, a copy of the address book's person record with the entry chosen in it, and
// the delivery bookkeeping of the transports (due time, status, attempts). Whoever holds an
// address owns it: a message its originator and lists, a mailbox its forward address. Address
// lists are object lists of "CMsgAddress" records.
#pragma once

#include "store/CObject.h"
#include "store/CTime.h"
#include "store/PersonRecordUpgrade.h"
#include "store/SharedPersonRecord.h"

#include <memory>
#include <string>
#include <vector>

class CMailboxDoc;
class CStoreContext;

class CMsgAddress : public CObject
{
    KX_DECLARE_SERIAL(CMsgAddress)

public:
    static constexpr WORD kCurrentVersion = 2;

    // Transport types.
    static constexpr DWORD kTypeMailbox = 1;
    static constexpr DWORD kTypeFax = 2;
    static constexpr DWORD kTypeVoice = 4;
    static constexpr DWORD kTypeEmailEntry = 8;
    static constexpr DWORD kTypeMailboxEmail = 64;
    static constexpr DWORD kTypePager = 128;
    // Address-kind flags.
    static constexpr DWORD kKindEmail = 0x140000;
    static constexpr DWORD kKindNumberFromEmail = 0x120000;
    static constexpr DWORD kKindNumberFromPhone = 0x4000000;
    static constexpr DWORD kKindCallerId = 0x20000000;
    static constexpr DWORD kKindFaxStation = 0x8000000;
    // Final delivery states.
    static constexpr WORD kStatusFailed = 4;
    static constexpr WORD kStatusNoNumber = 7;

    CMsgAddress();
    void Serialize(CArchive& ar) override;

    void Copy(const CMsgAddress& source);
    // Attaches a copy of a person record (null, or entry id -2: detaches) and derives the
    // display name, address text, flags and type from its chosen entry.
    // A number without its country takes the current location's.
    void SetPersonRecord(const CStoreContext& context, const ADDR_RECORD* record);
    // The attached record, with its chosen entry; FALSE when none is attached.
    BOOL GetPersonRecord(ADDR_RECORD& record) const;
    const ADDR_RECORD& GetStoredRecord() const { return m_Record.get(); }
    void SetPhoneAddress(const std::string& country, const std::string& area,
                         const std::string& number, const std::string& extension);
    void SetCallerIdNumber(const std::string& number);
    void SetFaxStationId(const std::string& stationId);
    // The address of a local mailbox (CMsgAddressMailbox.cpp): its user name and, by type, its
    // mailbox address (mailbox, fax, pager) or its e-mail address; other types give no address
    // and type 0. The id form changes nothing when the mailbox cannot be opened.
    void SetFromMailbox(const CMailboxDoc& mailbox, DWORD type);
    void SetFromMailboxId(CStoreContext& context, DWORD mailboxId, DWORD type);
    LONG GetMailboxId(const CStoreContext& context) const;
    int GetImageIndex() const;
    int GetImageIndexByType() const;

    BOOL IsReadyToSend(WORD maxRetries, CTime now) const;
    BOOL RetriesExhausted(WORD maxRetries) const { return m_wRetries >= maxRetries; }
    BOOL HasFailed() const { return m_wStatus == kStatusFailed || m_wStatus == kStatusNoNumber; }
    CTime GetSendTime() const { return m_timeSend; }
    void SetSendTime(CTime time) { m_timeSend = time; }

    std::string m_strName;
    std::string m_strGroup;
    std::string m_strAddress;
    DWORD m_dwKind = 0;
    DWORD m_dwType = 0;
    BOOL m_bHasRecord = FALSE;
    std::int32_t m_wReserved = 0;
    CTime m_timeSend;
    WORD m_wStatus = 0;
    WORD m_wRetries = 0;

private:
    // Keeps a copy of the record (or detaches it); TRUE when one is attached.
    BOOL TakePersonRecord(const ADDR_RECORD* record);
    void UpdateNameFromRecord();
    void UpdateAddressFromRecord(const CStoreContext& context);
    void UpdateTypeFromRecord();
    // The chosen entry of the attached record, checked against the layout.
    DWORD SelectedEntry() const;

    // The stored form: the chosen entry's offset in the slot at 3647.
    SharedPersonRecord m_Record;
};

using CAddressList = std::vector<std::unique_ptr<CMsgAddress>>;

void DeleteAddressList(CAddressList& list);
int CopyAddressList(const CAddressList& source, CAddressList& target, BOOL clearFirst);
BOOL AddressListHasType(const CAddressList& list, DWORD type);
// The address text of a local mailbox: area code, local number and the mailbox number.
std::string FormatMailboxAddress(const CStoreContext& context, DWORD mailboxId);
