// The device's list of names and dial by name, over the application's phone book.
#include "OemServerFixture.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/win/WinApi.h"
#include "tests/windows/DialogTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;

namespace {

using Server = CInfraredDialogServer;

// Both requests carry their text as a global atom in wParam, so the helpers here turn strings into
// atoms. People go into the process's own address book, which the server reads back when it lists
// or dials.
class NamesTest : public OemServerFixture
{
protected:
    void SetUp() override
    {
        OemServerFixture::SetUp();
        ASSERT_TRUE(m_app->StartTelephony());
        // Numbers are translated at the current location.
        SetCurrentLocation(1, "206");
        MakeServer();
    }

    // An empty number adds a person with no phone entry at all, not one with an empty entry. The
    // number is dereferenced, so it must not be null.
    static DWORD AddPerson(const char* name, const char* number)
    {
        return *number ? AddPhoneBookPerson(name, {{"Work", "206", number}})
                       : AddPhoneBookPerson(name, {});
    }
    // The expected text is read back from the book, so the tests hold however the book forms a
    // display name.
    static std::string NameOf(DWORD person)
    {
        return CAddressBook::Process().GetDisplayName(person);
    }

    LRESULT Names(const QString& path)
    {
        return Send(Server::GetListOfNamesMsg(), GlobalAddAtom(path.toStdString()));
    }
    // An empty name is sent as wParam 0, with no atom behind it.
    LRESULT Dial(const std::string& name)
    {
        return Send(Server::DialNameOnListMsg(), name.empty() ? 0 : GlobalAddAtom(name));
    }
};

} // namespace

TEST_F(NamesTest, TheListOfNamesIsWrittenWholeInListOrder)
{
    const DWORD ann = AddPerson("Ann Lee", "5550001");
    const DWORD bob = AddPerson("Bob Marsh", "5550002");
    // Bob is put ahead of Ann, against the order in which they were added, so the file can match
    // only if it follows the panel's list.
    m_host->addressList = {bob, ann};
    const QString path = m_dir.Path("names.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These 35 bytes outlast the new list, which is 20 bytes if the names are shown as entered.
    // Writing over them without truncating would leave a tail and fail the comparison.
    old.write("an older and longer list of names\r\n");
    old.close();
    EXPECT_EQ(Names(path), 0);
    QFile written(path);
    // Without the Text flag the bytes are compared as stored, line ends included.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), NameOf(bob) + "\r\n" + NameOf(ann) + "\r\n");
}

TEST_F(NamesTest, AListOfNamesThatCannotBeWrittenAnswersOneAndLeavesTheFileAlone)
{
    m_host->addressList = {AddPerson("Ann Lee", "5550001")};
    const QString kept = m_dir.Path("kept");
    // The name is taken by a directory, so opening it as a file fails.
    QDir().mkpath(kept);
    struct Case
    {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"relative", "names.txt"},
        {"a directory", kept},
        {"in a missing directory", m_dir.Path("missing/names.txt")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LRESULT answer =
            c.path.isEmpty() ? Send(Server::GetListOfNamesMsg(), 0) : Names(c.path);
        EXPECT_EQ(answer, 1);
    }
    EXPECT_TRUE(QFileInfo(kept).isDir());
    // A relative path would have landed in the current directory, so that is where a stray file
    // would show.
    EXPECT_FALSE(QFile::exists("names.txt"));
    EXPECT_FALSE(QFile::exists(m_dir.Path("missing")));
}

TEST_F(NamesTest, DialByName)
{
    const DWORD ann = AddPerson("Ann Lee", "5550001");
    // The same name with another number: the first person added has to win, which is why 5550009
    // appears in no expectation.
    AddPerson("Ann Lee", "5550009");
    const DWORD bob = AddPerson("Bob Marsh", "");
    struct Case
    {
        const char* name;
        std::string who;
        BOOL panelDials;
        LRESULT answer;
        const char* dialled; // the number in the address the panel was asked to dial
    };
    // The answers tell the outcomes apart: 0 when the panel dials, 1 when nobody has the name or
    // it is empty, 2 when the person has no number, and kDialRefused when the panel was asked and
    // declined.
    const Case cases[] = {
        {"the first of two", NameOf(ann), TRUE, 0, "5550001"},
        {"the panel refuses", NameOf(ann), FALSE, Server::kDialRefused, "5550001"},
        {"no number", NameOf(bob), TRUE, 2, nullptr},
        {"unknown", "Nobody Here", TRUE, 1, nullptr},
        {"empty", "", TRUE, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host->log.clear();
        m_host->contactResult = c.panelDials;
        EXPECT_EQ(Dial(c.who), c.answer);
        if (!c.dialled) {
            // A name that gives no number fails before the panel is touched, so not even the
            // layout changes.
            EXPECT_TRUE(m_host->log.empty());
            continue;
        }
        ASSERT_EQ(m_host->log.size(), 2u);
        EXPECT_EQ(m_host->log[0], "Layout 6000");
        // Searching backwards from position 0 makes this a test for the beginning of the line.
        EXPECT_EQ(m_host->log[1].rfind("Contact " + NameOf(ann) + " ", 0), 0u);
        // The number is looked for anywhere in the line, because translation may put other digits
        // around it.
        EXPECT_NE(m_host->log[1].find(c.dialled), std::string::npos) << m_host->log[1];
    }
    // Phone key 8 dials by name too.
    m_host->log.clear();
    m_host->contactResult = TRUE;
    // The atom travels in lParam here, since wParam holds the key code. Bob has no number, so the
    // answer is 2 just as for the list message, even though the panel would accept.
    EXPECT_EQ(Send(Server::PhoneMsg(), 8, GlobalAddAtom(NameOf(bob))), 2);
}
