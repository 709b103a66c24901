// The whole program in this process, as start-up wires it: the user's delete-mailbox command
// moves the panel off the mailbox it shows before the mailbox goes, and leaves the panel where it
// is when it shows another one.
#include "panel/CControlPanel.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "tests/app/WholeProgramFixture.h"

#include <QDir>

namespace {

class MailboxDeleteTest : public WholeProgramFixture
{
protected:
    void AddMailbox(DWORD id, const char* name)
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        record.strUserName = name;
        ASSERT_EQ(m_app.CreateMailbox(record, TRUE), 0);
        ASSERT_EQ(m_app.AddMailbox(record), 0);
    }
    CControlPanel* Panel() { return dynamic_cast<CControlPanel*>(m_parts.GetPanel()); }
    DWORD Shown()
    {
        const CMailboxDoc* shown = Panel()->GetCurrentMailbox();
        return shown ? shown->GetMailboxId() : DWORD(-1);
    }
    // Steps the panel with its next-mailbox key until it shows the mailbox.
    void Show(DWORD id)
    {
        for (int i = 0; i < 3 && Shown() != id; ++i)
            ::SendMessage(Panel()->GetSafeHwnd(), WM_COMMAND, ID_PANEL_NEXT_MAILBOX, 0);
        ASSERT_EQ(Shown(), id);
    }
};

} // namespace

TEST_F(MailboxDeleteTest, ThePanelMovesOffTheMailboxItShowsBeforeItGoes)
{
    Start();
    ASSERT_NE(Panel(), nullptr);
    AddMailbox(1, "Anna");
    AddMailbox(2, "Bert");
    struct Case
    {
        const char* what;
        DWORD shown;
        DWORD deleted;
    };
    const Case cases[] = {
        {"the panel shows another mailbox and stays on it", 1, 2},
        {"the panel shows the mailbox and moves on", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.shown);
        const QString dir = QString::fromStdString(m_app.GetMailboxPath(c.deleted));
        m_boxes.Answer({IDYES});
        EXPECT_EQ(m_app.ConfirmDeleteMailbox(c.deleted), 0);
        EXPECT_EQ(m_app.GetMailboxIndex()->FindEntry(c.deleted), nullptr);
        EXPECT_FALSE(QDir(dir).exists());
        EXPECT_FALSE(m_app.IsMailboxOpen(c.deleted));
        EXPECT_EQ(Shown(), c.shown == c.deleted ? 0 : c.shown);
    }
}
