// Delivery bookkeeping of outgoing messages: the scopes of the setters, each address's status
// through attempts, retries and failures, and the texts of a cover page.
#include "FakeStoreHost.h"
#include "platform/addrbook/AddrRecord.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"

#include <cstring>

namespace {

// Every address gets the same number, so the tests tell them apart by name, type and position
// only. The caller owns the result and hands it on to the message.
std::unique_ptr<CMsgAddress> Address(const char* name, DWORD type)
{
    auto address = std::make_unique<CMsgAddress>();
    address->m_strName = name;
    address->m_strAddress = "5550100";
    address->m_dwType = type;
    return address;
}

// Holds one outgoing message with two recipients, Ann and Bob, and one copy recipient, Cy. The
// tests need all three, because a value counts as uniform only when the copy recipient holds it as
// well.
class DeliveryTest : public StoreTest
{
protected:
    DeliveryTest()
    {
        MSG_HEADER header;
        header.dwMessageId = 70;
        header.dwFolderId = 6;
        header.dwMailboxId = 3;
        // The text "note" comes back as the Note field of the cover page.
        m_message =
            std::make_unique<COutgoing>(m_context, header, OUTGOING_RECORD{"note", CTime(1000)});
        m_message->AddRecipient(Address("Ann", CMsgAddress::kTypeFax));
        m_message->AddRecipient(Address("Bob", CMsgAddress::kTypeFax));
        m_message->AddCopyRecipient(Address("Cy", CMsgAddress::kTypeVoice));
    }
    // Index 0 is Ann and 1 is Bob, in the order the constructor added them; the index is not
    // checked.
    CMsgAddress& Recipient(std::size_t i) { return *m_message->GetRecipients()[i]; }
    CMsgAddress& Copy() { return *m_message->GetCopyRecipients()[0]; }

    // Built on the base fixture's m_context; as a member of the derived class it is destroyed
    // before that context.
    std::unique_ptr<COutgoing> m_message;
};

} // namespace

// Runs status, send time and retries through the scopes and checks after each call which of the
// message and its addresses changed.
TEST_F(DeliveryTest, ScopesOfTheSetters)
{
    m_message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeAll);
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(Recipient(1).m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(Copy().m_wStatus, COutgoing::kStatusQueued);

    // The message scope writes the message's own field alone, so the addresses stay queued from
    // the call before.
    m_message->SetStatus(COutgoing::kStatusSent, COutgoing::kScopeMessage);
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusSent);
    EXPECT_EQ(Recipient(0).m_wStatus, COutgoing::kStatusQueued);

    // Scope 3 takes the value only when every address already holds it, and changes none.
    m_message->m_wStatus = COutgoing::kStatusQueued;
    // Ann and Bob are now failed while Cy is still queued, so the set below is refused. Once Cy is
    // failed too, the same call goes through.
    Recipient(0).m_wStatus = Recipient(1).m_wStatus = COutgoing::kStatusFailed;
    m_message->SetStatus(COutgoing::kStatusFailed, COutgoing::kScopeWhenUniform);
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(Copy().m_wStatus, COutgoing::kStatusQueued);
    Copy().m_wStatus = COutgoing::kStatusFailed;
    m_message->SetStatus(COutgoing::kStatusFailed, COutgoing::kScopeWhenUniform);
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusFailed);

    m_message->SetSendTime(CTime(5000), COutgoing::kScopeAll);
    EXPECT_EQ(m_message->GetNextSendTime(), CTime(5000));
    EXPECT_EQ(Copy().GetSendTime(), CTime(5000));
    // One address at 6000 against two at 5000 is not uniform, so the message keeps 5000.
    Recipient(0).SetSendTime(CTime(6000));
    m_message->SetSendTime(CTime(6000), COutgoing::kScopeWhenUniform);
    EXPECT_EQ(m_message->GetNextSendTime(), CTime(5000));

    m_message->SetRetries(2, COutgoing::kScopeAll);
    EXPECT_EQ(Recipient(1).m_wRetries, 2);
    m_message->SetRetries(0, COutgoing::kScopeMessage);
    EXPECT_EQ(m_message->m_wRetries, 0);
    EXPECT_EQ(Recipient(1).m_wRetries, 2);

    // A message without addresses takes a scope-3 value.
    COutgoing empty;
    empty.SetStatus(COutgoing::kStatusSent, COutgoing::kScopeWhenUniform);
    EXPECT_EQ(empty.m_wStatus, COutgoing::kStatusSent);
}

// Follows each address to a different end, failed, sent and not dialable, and checks that the
// message's own status stays queued while they differ.
TEST_F(DeliveryTest, EachAddressFollowsAttemptRetryAndFailure)
{
    // Retries on, two attempts in all, ten minutes between them. A failure at 2000 is therefore
    // due again at 2000 + 10 * 60 = 2600.
    const COutgoing::RetryPolicy policy{TRUE, 2, 10};
    m_message->SetRetries(0, COutgoing::kScopeAll);
    m_message->SetSendTime(CTime(1000), COutgoing::kScopeAll);
    m_message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeAll);
    // An address is due from its send time on, that second included.
    EXPECT_TRUE(Recipient(0).IsReadyToSend(policy.wRetries, CTime(1000)));
    EXPECT_FALSE(m_message->IsSending());

    // First attempt of Ann fails: queued again after the retry interval.
    m_message->AttemptStarted(Recipient(0));
    EXPECT_EQ(Recipient(0).m_wStatus, COutgoing::kStatusSending);
    // The count goes up when an attempt starts, not when it ends, so AttemptFailed already sees
    // the current attempt in it.
    EXPECT_EQ(Recipient(0).m_wRetries, 1);
    EXPECT_TRUE(m_message->IsSending());
    m_message->AttemptFailed(Recipient(0), policy, CTime(2000), FALSE);
    EXPECT_EQ(Recipient(0).m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(Recipient(0).GetSendTime(), CTime(2600));
    EXPECT_FALSE(Recipient(0).IsReadyToSend(policy.wRetries, CTime(2599)));
    EXPECT_TRUE(Recipient(0).IsReadyToSend(policy.wRetries, CTime(2600)));

    // Second attempt fails too: no retries left, failed for good and never due again.
    m_message->AttemptStarted(Recipient(0));
    // The second start raised the count to 2, which reaches the policy's limit, so this failure is
    // final.
    m_message->AttemptFailed(Recipient(0), policy, CTime(2700), FALSE);
    EXPECT_EQ(Recipient(0).m_wStatus, COutgoing::kStatusFailed);
    EXPECT_FALSE(Recipient(0).IsReadyToSend(policy.wRetries, CTime(99999)));
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusQueued); // the others are still queued

    // Bob is delivered; Cy's number cannot be dialled.
    m_message->AttemptStarted(Recipient(1));
    m_message->AttemptFinished(Recipient(1));
    EXPECT_EQ(Recipient(1).m_wStatus, COutgoing::kStatusSent);
    m_message->AttemptStarted(Copy());
    // The last argument marks the number as not dialable. That ends the address after its first
    // attempt, although the policy would allow a second.
    m_message->AttemptFailed(Copy(), policy, CTime(2800), TRUE);
    EXPECT_EQ(Copy().m_wStatus, COutgoing::kStatusNotDialable);
    EXPECT_FALSE(Copy().IsReadyToSend(policy.wRetries, CTime(99999)));
    // Ann is failed, Bob sent and Cy not dialable: no single status is shared, so none passes to
    // the message.
    EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusQueued);
}

TEST_F(DeliveryTest, AFailureCarriesOverOnceEveryAddressHasIt)
{
    // Both policies make the first failure final: the first has retries switched off, whatever its
    // count of 5, and the second allows a single attempt.
    for (const COutgoing::RetryPolicy policy :
         {COutgoing::RetryPolicy{FALSE, 5, 10}, COutgoing::RetryPolicy{TRUE, 1, 10}}) {
        // The same message serves both rounds, so the counts and statuses left by the first have
        // to be cleared.
        m_message->SetRetries(0, COutgoing::kScopeAll);
        m_message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeAll);
        for (CMsgAddress* address : {&Recipient(0), &Recipient(1), &Copy()}) {
            // Checked before each attempt: with one or two of the three addresses failed, the
            // message must still be queued.
            EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusQueued);
            m_message->AttemptStarted(*address);
            m_message->AttemptFailed(*address, policy, CTime(2000), FALSE);
            EXPECT_EQ(address->m_wStatus, COutgoing::kStatusFailed);
        }
        EXPECT_EQ(m_message->m_wStatus, COutgoing::kStatusFailed);
    }
}

TEST_F(DeliveryTest, CoverPageTextsOfARecipientAndOfTheWholeMessage)
{
    using F = kx::COVERPAGE_DATA::Field;
    // The fake host has no text 1645 by default; it stands in the recipient fields when the cover
    // page is for no single recipient.
    m_host->m_Strings[1645] = "(all recipients)";
    const COutgoing::CoverSender sender{"Me",    "Boss",    "Acme",          "555-1",
                                        "555-2", "Main St", "me@example.org"};
    m_message->SetSubject("Quote");

    // A null recipient asks for the page of the whole message. The page count comes out one above
    // the argument: 2 gives "3", and 0 further down gives "1".
    const kx::COVERPAGE_DATA all = m_message->BuildCoverPageData(nullptr, sender, 2);
    EXPECT_EQ(all.fields[F::RecipientName], "(all recipients)");
    EXPECT_EQ(all.fields[F::RecipientCountry], "(all recipients)");
    EXPECT_EQ(all.fields[F::RecipientList], "Ann, Bob");
    EXPECT_EQ(all.fields[F::CopyList], "Cy");
    EXPECT_EQ(all.fields[F::SenderName], "Me");
    EXPECT_EQ(all.fields[F::SenderEmail], "me@example.org");
    EXPECT_EQ(all.fields[F::Subject], "Quote");
    EXPECT_EQ(all.fields[F::Note], "note");
    EXPECT_EQ(all.fields[F::PageCount], "3");
    EXPECT_FALSE(all.fields[F::Date].empty());
    EXPECT_TRUE(all.fields[F::Reserved1].empty());

    // A person record: texts at their offsets, and the telephone pair with its fallbacks.
    struct Phone
    {
        const char *country, *area, *number;
    };
    auto record = [](BYTE category, std::array<Phone, 4> phones) {
        ADDR_RECORD r;
        // Copies the text without its terminating null, so the bytes already in the record have to
        // end it.
        auto put = [&](std::size_t offset, const char* text) {
            std::memcpy(r.bytes.data() + offset, text, std::strlen(text));
        };
        put(3659, "Director");
        put(207, "Widgets Ltd");
        put(12, "1 High St");
        put(142, "Springfield");
        put(531, "IL");
        put(596, "62701");
        put(466, "USA");
        // This byte chooses the telephone pair: 0 takes entries 0 and 1, while 2 and 3 take
        // entries 2 and 3.
        r.bytes[3646] = category;
        for (std::size_t i = 0; i < phones.size(); ++i) {
            // Entries lie 104 bytes apart, at 2810, 2914, 3018 and 3122, each with country at 0,
            // area at 6 and number at 13. A longer country or area would run into the next text.
            const std::size_t base = 2810 + i * 104;
            put(base, phones[i].country);
            put(base + 6, phones[i].area);
            put(base + 13, phones[i].number);
        }
        r.SetDword(0, 7);
        r.dwSelectedEntry = 2810;
        return r;
    };
    struct PhoneCase
    {
        const char* name;
        BYTE category;
        std::array<Phone, 4> phones;
        const char* fax;   // from the second entry of the pair
        const char* voice; // from the first
    };
    // The first entry of the chosen pair gives the voice number and the second the fax number. If
    // neither has an area or number, the other pair is used; in the second case a lone country
    // "44" does not count. One filled entry is enough to keep the pair, so the third case leaves
    // the fax empty. The dash appears only between an area and a number: "49 123" has none.
    const PhoneCase cases[] = {
        {"first pair",
         0,
         {{{"1", "206", "5550100"}, {"", "206", "5550101"}, {"", "", "x"}, {"", "", "y"}}},
         "206 - 5550101",
         "1 206 - 5550100"},
        {"first pair empty",
         0,
         {{{"", "", ""}, {"44", "", ""}, {"", "", "5550102"}, {"", "311", ""}}},
         "311",
         "5550102"},
        {"second pair by category",
         2,
         {{{"", "", "a"}, {"", "", "b"}, {"49", "", "123"}, {"", "", ""}}},
         "",
         "49 123"},
        {"second pair empty",
         3,
         {{{"", "", "a"}, {"", "", "b"}, {"", "", ""}, {"", "", ""}}},
         "b",
         "a"},
    };
    for (const PhoneCase& c : cases) {
        CMsgAddress& ann = Recipient(0);
        const ADDR_RECORD r = record(c.category, c.phones);
        ann.SetPersonRecord(m_context, &r);
        // Set again after the person record, so the expected name does not depend on what
        // SetPersonRecord does to it.
        ann.m_strName = "Ann";
        const kx::COVERPAGE_DATA data = m_message->BuildCoverPageData(&ann, sender, 0);
        EXPECT_EQ(data.fields[F::RecipientName], "Ann") << c.name;
        EXPECT_EQ(data.fields[F::RecipientTitle], "Director") << c.name;
        EXPECT_EQ(data.fields[F::RecipientCompany], "Widgets Ltd") << c.name;
        EXPECT_EQ(data.fields[F::RecipientAddress], "1 High St") << c.name;
        EXPECT_EQ(data.fields[F::RecipientCity], "Springfield") << c.name;
        EXPECT_EQ(data.fields[F::RecipientState], "IL") << c.name;
        EXPECT_EQ(data.fields[F::RecipientZip], "62701") << c.name;
        EXPECT_EQ(data.fields[F::RecipientCountry], "USA") << c.name;
        EXPECT_EQ(data.fields[F::RecipientFaxNumber], c.fax) << c.name;
        EXPECT_EQ(data.fields[F::RecipientVoiceNumber], c.voice) << c.name;
        EXPECT_EQ(data.fields[F::PageCount], "1") << c.name;
    }

    // A fax entry alone in its pair (a new address typed into the recipient dialog) is the fax
    // number; beside a second entry the pair keeps its order.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        ADDR_RECORD r = record(
            0,
            {{{"", "", "5550202"}, {"", "", second ? "5550203" : ""}, {"", "", ""}, {"", "", ""}}});
        // Marks the first entry as a fax entry. Without this mark a lone first entry is read as
        // the voice number, as "49 123" was above.
        r.SetDword(2810 + AddrRecordLayout::kPhoneKind, 1);
        CMsgAddress& nora = Recipient(0);
        nora.SetPersonRecord(m_context, &r);
        const kx::COVERPAGE_DATA data = m_message->BuildCoverPageData(&nora, sender, 0);
        EXPECT_EQ(data.fields[F::RecipientFaxNumber], second ? "5550203" : "5550202");
        EXPECT_EQ(data.fields[F::RecipientVoiceNumber], second ? "5550202" : "");
    }
}
