/*
 * Turns an Outbox message and one address into a fax call. Send goes through everything that can
 * stop the call and leaves through Refuse at the first obstacle; the dial number and files reach
 * the call handler only when none is left. After a successful Begin, each exit goes through Refuse
 * or HandOver, because these close the mailbox that Begin opened.
 */
#include "calls/FaxTransport.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallServers.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CMailboxDoc.h"
#include "store/CTextMsg.h"

namespace {

// Compared with the whole of m_dwKind, not tested as a bit.
constexpr DWORD kKindWithoutTranslation = 0x10000000;

} // namespace

std::string FaxTransport::FaxFileList(const COutgoing& message, Refusal& why)
{
    std::string list;
    // Parts "a.tif" and "b.tif" give "a.tif|b.tif|". One unsuitable part discards the list
    // gathered so far, so a message is never faxed in part.
    for (const auto& child : message.GetChildList()) {
        std::string image;
        if (const auto* doc = dynamic_cast<const CDocFile*>(child.get())) {
            DOC_RECORD record;
            doc->GetDocRecordCopy(record);
            image = record.strFaxFilename;
        } else if (const auto* fax = dynamic_cast<const CFax*>(child.get())) {
            image = fax->m_strFaxFilename;
        } else if (const auto* text = dynamic_cast<const CTextMsg*>(child.get())) {
            TEXT_RECORD record;
            text->GetTextRecordCopy(record);
            image = record.strTifFilename;
        } else {
            why = Refusal::NotByFax;
            return {};
        }
        // Every part must give its pages, not only the first.
        if (image.empty()) {
            why = Refusal::NoFaxImage;
            return {};
        }
        list += image + "|";
    }
    // Reached with an empty list when the message has no parts at all.
    if (list.empty())
        why = Refusal::NoFaxImage;
    return list;
}

std::string FaxTransport::DialableNumber(const CMsgAddress& address) const
{
    if (address.m_dwKind == kKindWithoutTranslation)
        return WithoutBlanks(address.m_strAddress);
    std::string dialable;
    // A failed translation must end as an empty string, since callers test nothing else.
    if (!m_handler.GetHost().TranslateDialableAddress(address.m_strAddress, dialable))
        dialable.clear();
    return dialable;
}

int FaxTransport::Send(COutgoing& message, CMsgAddress* address)
{
    if (m_bBusy)
        return kBusy;
    // Tested before Begin, so the transport stays idle and no mailbox is left open.
    if (!address)
        return kRefused;
    CMailboxDoc* mailbox = Begin(message);
    if (!mailbox)
        return kRefused;
    Refusal why = Refusal::NoFaxImage;
    const std::string files = FaxFileList(message, why);
    if (files.empty())
        return Refuse(message, *address, why);
    const std::string dialable = DialableNumber(*address);
    if (dialable.empty())
        return Refuse(message, *address, Refusal::NoNumber);
    if (CCallServers* servers = m_handler.GetServers();
        servers && !servers->NotifyClients(CCallServers::kNotifyFaxSend))
        return Refuse(message, *address, Refusal::Vetoed);
    // The line is prepared last, so a missing page, a missing number or a veto leaves it
    // untouched.
    if (!m_handler.PrepareFaxOutput())
        return Refuse(message, *address, Refusal::LineNotReady);

    m_handler.SetDialNumber(dialable);
    m_handler.SetFaxFile(files, "");
    // The address's own number is passed for display and the call log, while the translated one is
    // dialled.
    return HandOver(message, *address, address->m_strAddress);
}

void FaxTransport::ClearCallData()
{
    m_handler.SetDialNumber("");
    m_handler.SetFaxFile("", "");
}
