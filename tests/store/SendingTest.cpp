// Sending outgoing messages on real mailboxes: preparation with the cover page, queueing with
// due times, the index's next send time through delivery, and resending from Sent Mail.
#include "MailboxFixture.h"
#include "platform/faxutil/CCoverPage.h"
#include "platform/faxutil/FaxUtil.h"
#include "store/CFax.h"
#include "store/CMailboxIndex.h"
#include "store/CTextMsg.h"

#include <QFileInfo>

namespace {

class SendingTest : public MailboxTest
{
protected:
    SendingTest() : m_box(MakeMailbox(3, "Ann"))
    {
        MAILBOX_OWNER owner = m_box.GetOwner();
        owner.strName = "Ann Sender";
        owner.strFax = "555-0001";
        m_box.SetOwner(owner);
    }

    // A Drafts fax with an image part and two fax recipients due at the given times.
    COutgoing* Draft(CTime first, CTime second, bool coverPage)
    {
        auto message = NewOutgoing(m_box, CFolder::kDrafts);
        message->SetSubject("Quote");
        message->m_strCoverPageFile =
            (kx::CCoverPage::DefaultDirectory() + "/Default Cover Page.kxp").toStdString();
        message->m_bUseCoverPage = coverPage;
        for (auto [name, time] : {std::pair{"Bob", first}, std::pair{"Cy", second}}) {
            auto address = std::make_unique<CMsgAddress>();
            address->m_strName = name;
            address->m_strAddress = "5550100";
            address->m_dwType = CMsgAddress::kTypeFax;
            address->SetSendTime(time);
            message->AddRecipient(std::move(address));
        }
        AddImage(m_box, *message);
        message->UpdateGroupId(); // as addressing does
        COutgoing* draft = message.get();
        std::unique_ptr<CMessage> filed = std::move(message);
        EXPECT_EQ(m_box.AddMessage(filed), 0);
        return draft;
    }

    CMailboxDoc& m_box;
};

} // namespace

TEST_F(SendingTest, FaxToTwoRecipientsIsPreparedQueuedAndTracked)
{
    ASSERT_FALSE(kx::CCoverPage::DefaultDirectory().isEmpty());
    const CTime now(1'750'000'000);
    m_clock.m_now = now;
    COutgoing* fax = Draft(now + 600, now + 1200, true);
    // A typed text part: it goes as fax pages once rendered.
    int result = -1;
    ASSERT_TRUE(fax->OnCommand(nullptr, 45210, &result));
    ASSERT_EQ(result, 0);
    auto* text = dynamic_cast<CTextMsg*>(fax->GetChildList().back().get());
    ASSERT_NE(text, nullptr);
    TEXT_RECORD record;
    text->GetTextRecordCopy(record);
    WriteFile(QString::fromStdString(record.strRtfFilename),
              "{\\rtf1\\ansi Our offer stands until Friday.\\par}");
    EXPECT_FALSE(fax->IsPrepared()); // text not rendered, cover page missing
    const int checks = m_services.m_nOutgoingChecks;

    ASSERT_TRUE(fax->Send(nullptr));
    EXPECT_EQ(fax->GetHeader()->dwFolderId, CFolder::kOutbox);
    EXPECT_EQ(Ids(m_box, CFolder::kDrafts), std::vector<DWORD>{});
    EXPECT_TRUE(fax->IsPrepared());
    EXPECT_GT(m_services.m_nOutgoingChecks, checks);
    EXPECT_TRUE(fax->m_bIdle);
    // The text was rendered into pages.
    text->GetTextRecordCopy(record);
    EXPECT_GE(kx::CountFaxPages(record.strTifFilename), 1);
    // The cover page for all recipients is the first part, a fax image of its own.
    ASSERT_EQ(fax->GetChildList().size(), 3u);
    const auto* cover = dynamic_cast<const CFax*>(fax->GetChildList()[0].get());
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->m_bCoverPage);
    EXPECT_EQ(kx::CountFaxPages(cover->m_strFaxFilename), 1);
    // Sent from Drafts, each address keeps its own due time.
    for (const auto& address : fax->GetRecipients()) {
        EXPECT_EQ(address->m_wStatus, COutgoing::kStatusQueued);
        EXPECT_EQ(address->m_wRetries, 0);
    }
    EXPECT_EQ(fax->GetRecipients()[0]->GetSendTime(), now + 600);
    EXPECT_EQ(fax->GetRecipients()[1]->GetSendTime(), now + 1200);
    EXPECT_EQ(fax->m_wStatus, COutgoing::kStatusQueued);
    const CMailboxIndex& index = *m_host->m_pIndex;
    EXPECT_TRUE(index.GetUnsent(3));
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 600);

    // The outgoing check gives each recipient a cover page of its own.
    const std::string general = cover->m_strFaxFilename;
    ASSERT_TRUE(fax->CreateCoverPage(fax->GetRecipients()[0].get()));
    EXPECT_EQ(fax->GetChildList().size(), 3u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(general)));

    // Bob fails once and is due again after the retry interval; Cy is delivered.
    const MAILBOX_RECORD& rec = *m_box.GetRecordPtr();
    const COutgoing::RetryPolicy policy{rec.bFaxRetry, rec.wFaxRetries, rec.wFaxRetryInterval};
    CMsgAddress& bob = *fax->GetRecipients()[0];
    CMsgAddress& cy = *fax->GetRecipients()[1];
    fax->AttemptStarted(bob);
    EXPECT_TRUE(fax->IsSending());
    fax->AttemptFailed(bob, policy, now + 700, FALSE);
    EXPECT_EQ(bob.m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(bob.GetSendTime(), now + 700 + 60 * rec.wFaxRetryInterval);
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 1000);
    fax->AttemptStarted(cy);
    fax->AttemptFinished(cy);
    EXPECT_EQ(cy.m_wStatus, COutgoing::kStatusSent);
    // The transport lets the mailbox file the delivered address in Sent Mail.
    ASSERT_EQ(m_box.RecombineMessage(fax->GetHeader()->dwMessageId), 0);
    ASSERT_EQ(fax->GetRecipients().size(), 1u);
    EXPECT_EQ(Ids(m_box, CFolder::kSentMail), std::vector<DWORD>{fax->m_idGroup});
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 1000);
    // Bob's retries run out: failed for good, nothing is due any more (the mailbox is due again
    // a year from now).
    for (int attempt = 1; attempt < rec.wFaxRetries; ++attempt) {
        fax->AttemptStarted(bob);
        fax->AttemptFailed(bob, policy, now + 2000, FALSE);
    }
    EXPECT_EQ(bob.m_wStatus, COutgoing::kStatusFailed);
    EXPECT_EQ(bob.m_wRetries, rec.wFaxRetries);
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 365 * 24 * 3600);
}

TEST_F(SendingTest, SendingAnOutboxMessageAgainIsAskedOnlyOnceItWasTried)
{
    const CTime now(1'750'000'000);
    m_clock.m_now = now;
    COutgoing* fax = Draft(now + 600, now + 1200, false);
    ASSERT_TRUE(fax->Send(nullptr));
    ASSERT_EQ(fax->GetHeader()->dwFolderId, CFolder::kOutbox);
    m_services.m_Boxes.clear();

    // Never tried: sent now, no question about sending it again.
    ASSERT_TRUE(fax->Send(nullptr));
    EXPECT_TRUE(m_services.m_Boxes.empty());
    EXPECT_EQ(fax->GetRecipients()[0]->GetSendTime(), now);

    // Tried once: the question comes.
    const MAILBOX_RECORD& rec = *m_box.GetRecordPtr();
    fax->AttemptStarted(*fax->GetRecipients()[0]);
    fax->AttemptFailed(*fax->GetRecipients()[0],
                       {rec.bFaxRetry, rec.wFaxRetries, rec.wFaxRetryInterval}, now, FALSE);
    ASSERT_TRUE(fax->Send(nullptr));
    EXPECT_EQ(m_services.m_Boxes.size(), 1u);
    EXPECT_EQ(fax->GetRecipients()[0]->m_wRetries, 0);
}

TEST_F(SendingTest, SendRefusesWhatCannotGo)
{
    // No parts at all.
    auto empty = NewOutgoing(m_box, CFolder::kDrafts);
    auto address = std::make_unique<CMsgAddress>();
    address->m_strName = "Bob";
    address->m_dwType = CMsgAddress::kTypeFax;
    empty->AddRecipient(std::move(address));
    COutgoing* none = empty.get();
    std::unique_ptr<CMessage> filed = std::move(empty);
    ASSERT_EQ(m_box.AddMessage(filed), 0);
    m_host->m_Strings[6504] = "no parts";
    EXPECT_FALSE(none->Send(nullptr));
    EXPECT_EQ(m_services.m_Boxes.back(), "no parts");
    EXPECT_EQ(none->GetHeader()->dwFolderId, CFolder::kDrafts);
    EXPECT_TRUE(none->m_bIdle);

    // A sound part cannot go by fax: the address gets its notice and the send stops.
    COutgoing* voice = Draft(CTime(0), CTime(0), false);
    voice->RemoveAllChildren();
    AddSound(m_box, *voice);
    m_host->m_Strings[9647] = "nothing for %s";
    m_services.m_Answers = {CStoreUser::Answer::Ok, CStoreUser::Answer::Ok, CStoreUser::Answer::Ok,
                            CStoreUser::Answer::Ok};
    EXPECT_FALSE(voice->Send(nullptr));
    EXPECT_EQ(voice->GetHeader()->dwFolderId, CFolder::kDrafts);
    EXPECT_EQ(voice->m_wStatus, COutgoing::kStatusNotSubmitted);
}

TEST_F(SendingTest, ResendingFromSentMailWorksOnACopy)
{
    COutgoing* fax = Draft(CTime(0), CTime(0), false);
    const DWORD id = fax->GetHeader()->dwMessageId;
    ASSERT_EQ(m_box.MoveMessage(id, CFolder::kSentMail), 0);
    fax->SetStatus(COutgoing::kStatusSent, COutgoing::kScopeAll);
    const QStringList files = Files(m_box);

    // The recipients dialog is cancelled: no copy is left.
    EXPECT_FALSE(fax->Address(nullptr, 1));
    EXPECT_EQ(Ids(m_box, CFolder::kOutbox), std::vector<DWORD>{});
    EXPECT_EQ(Files(m_box), files);

    // Scheduled: a copy with a new id goes into the Outbox; the Sent Mail message is unchanged.
    m_services.m_sendTime = CTime::GetCurrentTime() + 3600;
    ASSERT_TRUE(fax->Schedule(nullptr));
    const std::vector<DWORD> outbox = Ids(m_box, CFolder::kOutbox);
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_NE(outbox[0], id);
    const auto* copy = static_cast<const COutgoing*>(m_box.FindMessage(outbox[0]));
    EXPECT_EQ(copy->m_wStatus, COutgoing::kStatusQueued);
    EXPECT_EQ(copy->GetRecipients()[0]->GetSendTime(), *m_services.m_sendTime);
    EXPECT_TRUE(copy->m_bIdle);
    EXPECT_EQ(copy->GetChildList().size(), 1u);
    EXPECT_EQ(fax->m_wStatus, COutgoing::kStatusSent);
    EXPECT_EQ(fax->GetHeader()->dwFolderId, CFolder::kSentMail);
    EXPECT_EQ(Files(m_box).size(), files.size() + 1);
}

TEST_F(SendingTest, SendAllQueuedMailPreparesTheOutboxOfMailboxesToSendNow)
{
    ASSERT_FALSE(kx::CCoverPage::DefaultDirectory().isEmpty());
    const CTime now = CTime::GetCurrentTime();
    // Queued as an automatic forward queues: in the Outbox, its cover page not made yet.
    auto queue = [&](const std::string& coverPage) {
        auto message = NewOutgoing(m_box, CFolder::kOutbox);
        message->m_strCoverPageFile = coverPage;
        message->m_bUseCoverPage = TRUE;
        auto address = std::make_unique<CMsgAddress>();
        address->m_strName = "Bob";
        address->m_strAddress = "5550100";
        address->m_dwType = CMsgAddress::kTypeFax;
        address->SetSendTime(now + 60);
        message->AddRecipient(std::move(address));
        AddImage(m_box, *message);
        COutgoing* queued = message.get();
        std::unique_ptr<CMessage> filed = std::move(message);
        EXPECT_EQ(m_box.AddMessage(filed), 0);
        return queued;
    };
    COutgoing* forward =
        queue((kx::CCoverPage::DefaultDirectory() + "/Default Cover Page.kxp").toStdString());
    ASSERT_FALSE(forward->IsPrepared());
    CMailboxIndex& index = *m_host->m_pIndex;

    // Without the send-now flag nothing is prepared.
    EXPECT_TRUE(CMailboxDoc::SendAllQueuedMail(m_context));
    EXPECT_FALSE(forward->IsPrepared());

    index.SetSendNow(3, TRUE);
    const auto viewsBefore = m_services.m_Views.size();
    EXPECT_TRUE(CMailboxDoc::SendAllQueuedMail(m_context));
    EXPECT_TRUE(forward->IsPrepared());
    EXPECT_FALSE(index.FindEntry(3)->m_bSendNow);
    EXPECT_TRUE(index.GetUnsent(3));
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 60);
    ASSERT_GT(m_services.m_Views.size(), viewsBefore);
    EXPECT_EQ(m_services.m_Views.back(), std::make_pair(DWORD{3}, DWORD{CFolder::kOutbox}));

    // A message whose cover page is gone cannot be prepared: the result says so.
    COutgoing* broken = queue(DataPath("gone.kxp").toStdString());
    index.SetSendNow(3, TRUE);
    m_services.m_Answers = {CStoreUser::Answer::Ok};
    EXPECT_FALSE(CMailboxDoc::SendAllQueuedMail(m_context));
    EXPECT_FALSE(broken->IsPrepared());
    EXPECT_TRUE(forward->IsPrepared());

    // Every save of the mailbox brings the index's next send time up to date.
    forward->GetRecipients()[0]->SetSendTime(now + 30);
    m_box.SetModifiedFlag();
    ASSERT_TRUE(m_box.SaveModified());
    EXPECT_EQ(index.FindEntry(3)->m_timeNextSend, now + 30);
}
