/*
 * Places a pager call in two stages: it first runs the checks that can refuse the message, then
 * loads the call handler with the dial number and pager record and hands over. Until that point
 * the handler holds nothing of this message. ClearCallData takes both out again.
 */
#include "calls/PagerTransport.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallServers.h"
#include "calls/PagerInfo.h"
#include "store/CMailboxDoc.h"

#include <cstring>

int PagerTransport::Send(COutgoing& message, CMsgAddress* address)
{
    if (m_bBusy)
        return kBusy;
    if (!address)
        return kRefused;
    CMailboxDoc* mailbox = Begin(message);
    if (!mailbox)
        return kRefused;
    CCallHost& host = m_handler.GetHost();
    const std::string number = WithoutBlanks(mailbox->GetRecordPtr()->strPagerNumber);
    std::string dialable;
    if (number.empty() || !host.TranslateDialableAddress(number, dialable) || dialable.empty())
        return Refuse(message, *address, Refusal::NoNumber);
    const std::string& text = message.m_OutgoingRec.strText;
    // The longest accepted string is kFieldSize - 1 bytes; since info{} zeroes the record, the
    // copies below need no terminator of their own.
    if (dialable.size() >= PAGER_INFO::kFieldSize || text.size() >= PAGER_INFO::kFieldSize)
        return Refuse(message, *address, Refusal::PagerTooLong);
    if (CCallServers* servers = m_handler.GetServers();
        servers && !servers->NotifyClients(CCallServers::kNotifyPagerSend))
        return Refuse(message, *address, Refusal::Vetoed);
    if (!m_handler.PreparePagerOutput())
        return Refuse(message, *address, Refusal::LineNotReady);

    m_handler.SetDialNumber(dialable);
    PAGER_INFO info{};
    std::memcpy(info.szNumber, dialable.data(), dialable.size());
    std::memcpy(info.szText, text.data(), text.size());
    info.dwRepeats = 1;
    info.wWaitSeconds = mailbox->GetRecordPtr()->wPagerTiming;
    m_handler.SetPagerInfo(&info);
    // HandOver gets the mailbox's number without blanks, not the translated form that is dialled.
    return HandOver(message, *address, number);
}

void PagerTransport::ClearCallData()
{
    m_handler.SetDialNumber("");
    m_handler.SetPagerInfo(nullptr);
}
