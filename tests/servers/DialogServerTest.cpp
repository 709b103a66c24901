// The dialog server: its client table, its notifications to clients here and in other processes
// (the test client program kx_dialog_client), the requests it answers and what a peer's bad input
// gets.
#include "platform/win/CAtomTable.h"
#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CWindowClient.h"
#include "platform/win/Wait.h"
#include "platform/win/WinMessages.h"
#include "servers/CDialogServer.h"
#include "servers/CDialogServerHost.h"
#include "tests/platform/win/WinTestFixture.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Plays the program's side of the server: tests set what it reports and read back how often the
// server asked for a panel action.
class CRecordingHost : public CDialogServerHost
{
public:
    BOOL IsOffHook() const override
    {
        // The hook runs before the state is returned, so a test can look around at the very moment
        // the server handles the request, even deep inside a notification.
        if (m_onOffHook)
            m_onOffHook();
        return m_bOffHook;
    }
    void FloatPanel() override { ++m_nFloats; }
    BOOL DestroyPanel() override
    {
        // Counts the request but leaves the window alone, so a test can go on using the same panel
        // after a termination.
        ++m_nDestroys;
        return TRUE;
    }
    // An empty handle means that there is no panel, which makes the server refuse kexoraTerminate.
    HWND GetPanelWindow() const override { return m_hPanel; }

    BOOL m_bOffHook = FALSE;
    std::function<void()> m_onOffHook;
    int m_nFloats = 0;
    int m_nDestroys = 0;
    HWND m_hPanel;
};

// A client window of this process: it notes each notification and answers as told.
class CClientWnd : public CWnd
{
public:
    // The log is held by reference and shared by the fixture's windows, so its order is the order
    // in which they were told. It must outlive the window.
    CClientWnd(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log)
    {
    }
    // Answer 0 agrees and 1 vetoes. Tests replace this after creating the window, often with a
    // lambda that calls back into the server.
    std::function<LRESULT(WPARAM)> m_answer = [](WPARAM) { return 0; };
    // Messages from WM_USER upwards other than the notification. Registered messages such as
    // SendFaxClose land here too.
    std::vector<MSG> m_other;
    const std::string m_name;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RegisterWindowMessage("kexoraNotification")) {
            // Noted before the answer is worked out, so the entry stands ahead of whatever a
            // re-entrant handler causes. Code 2 to KxA gives "KxA 2".
            m_log.push_back(m_name + " " + std::to_string(wParam));
            return m_answer(wParam);
        }
        if (message >= WM_USER)
            m_other.push_back(MSG{GetSafeHwnd(), message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<std::string>& m_log;
};

// The test client in a process of its own.
class CClientProcess
{
public:
    CClientProcess(const QString& name, const QStringList& options)
    {
        // Connected before the start so that no output is missed. The lambda keeps this object's
        // address, so the object must stay where it is; tests that need several hold them by
        // unique_ptr.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(KX_DIALOG_CLIENT, options + QStringList{name});
    }
    ~CClientProcess()
    {
        // Ends the client and waits for it while m_output still exists, because the output handler
        // may run during the wait.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool WaitReady()
    {
        // The client prints "ready" after its registrations were answered, and the server
        // answering them lives in this process. The wait must therefore keep serving requests; a
        // plain blocking read would leave both sides waiting.
        return kx::WaitUntil([&] { return m_output.contains("ready\n"); }, 30s) ==
               kx::WaitResult::Satisfied;
    }
    QStringList Lines() const
    {
        return QString::fromUtf8(m_output).split('\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

class DialogServerTest : public WinTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the log path below is built from its runtime directory.
        WinTest::SetUp();
        m_logPath = m_runtime.filePath("notifications.log");
        // The 3 s are the server's patience with its clients. They are shorter than the 10 s for
        // which a "together" client waits on the log, which ClientsAreToldAtOnceWithOneDeadline
        // relies on.
        m_pServer = std::make_unique<CDialogServer>(m_host, 3s);
        ASSERT_TRUE(m_pServer->Create());
    }

    LRESULT Register(const std::string& name, LPARAM flag)
    {
        // The name travels as a global atom and flag 1 registers while 0 unregisters. The atom is
        // not deleted here: the server owns it once the message is sent.
        return ::SendMessage(Server().GetSafeHwnd(), RegisterWindowMessage("kexoraRegisterApp"),
                             GlobalAddAtom(name), flag);
    }
    CClientWnd& AddLocal(const std::string& name, bool bRegister = true)
    {
        // Each window has its own allocation, so the returned reference stays valid while m_local
        // grows.
        m_local.push_back(std::make_unique<CClientWnd>(name, m_localLog));
        EXPECT_TRUE(m_local.back()->CreateHidden(name));
        // Without registration the window can be found by name but is missing from the client
        // table.
        if (bRegister) {
            EXPECT_EQ(Register(name, 1), TRUE);
        }
        return *m_local.back();
    }
    QStringList RemoteLog() const
    {
        QFile log(m_logPath);
        // No file yet reads as an empty log. Clients write their line before they answer, so the
        // lines are complete when NotifyClients returns, even from a client that dies.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The clients are told at once, so they log in any order.
    QStringList SortedRemoteLog() const
    {
        QStringList lines = RemoteLog();
        lines.sort();
        return lines;
    }
    QStringList ClientOptions(const QString& answer) const
    {
        // All clients of a test append to the same file. CClientProcess adds the window's name
        // after these options.
        return {"--answer", answer, "--log", m_logPath};
    }

    CRecordingHost m_host;
    CDialogServer& Server() { return *m_pServer; }
    // Declared after m_host, and m_local after m_localLog, so that members are destroyed before
    // what they refer to.
    std::unique_ptr<CDialogServer> m_pServer;
    std::vector<std::string> m_localLog;
    std::vector<std::unique_ptr<CClientWnd>> m_local;
    QString m_logPath;
};

} // namespace

TEST_F(DialogServerTest, RegistrationKeepsOneEntryPerWindowInOrderUpToAHundred)
{
    // Taken before the first request, so that the last check covers accepted and refused requests
    // alike.
    const std::size_t atomsBefore = CAtomTable::Instance().Size();
    for (std::size_t i = 1; i <= CDialogServer::kMaxClients; ++i)
        AddLocal("KxClient-" + std::to_string(i));
    const HWND first = FindWindow("KxClient-1");
    // The lower-case spelling finds the same window. The answer is TRUE, yet the size stays the
    // same and the window keeps its place at the front.
    EXPECT_EQ(Register("kxclient-1", 1), TRUE) << "registering twice is no change";
    EXPECT_EQ(Server().GetClients().size(), CDialogServer::kMaxClients);
    EXPECT_EQ(Server().GetClients().front(), first);

    AddLocal("KxClient-101", false);
    EXPECT_EQ(Register("KxClient-101", 1), FALSE) << "the 101st";
    // Leaving takes the table from 100 to 99, so KxClient-101 now fits and goes to the end rather
    // than into the freed place.
    EXPECT_EQ(Register("KxClient-5", 0), TRUE);
    EXPECT_EQ(Register("KxClient-5", 0), FALSE) << "not registered any more";
    EXPECT_EQ(Register("KxClient-101", 1), TRUE) << "room again";
    EXPECT_EQ(Server().GetClients().back(), FindWindow("KxClient-101"));

    EXPECT_EQ(Register("KxNoSuchWindow", 1), FALSE) << "a dead name";
    EXPECT_EQ(
        ::SendMessage(Server().GetSafeHwnd(), RegisterWindowMessage("kexoraRegisterApp"), 0, 1),
        FALSE)
        << "no name";
    // Goes past the message and its atom to check that the table itself refuses an empty handle.
    EXPECT_FALSE(Server().AddClient(HWND{}));
    EXPECT_EQ(Server().GetClients().size(), CDialogServer::kMaxClients);
    EXPECT_EQ(CAtomTable::Instance().Size(), atomsBefore) << "the server deletes the atoms";
}

TEST_F(DialogServerTest, NotificationAsksEveryLiveClientOnceAndDropsTheGone)
{
    // With nobody to object, the result is consent.
    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyAutoAnswer), TRUE) << "no clients";

    CClientWnd& vetoing = AddLocal("KxA");
    vetoing.m_answer = [](WPARAM) { return 1; };
    CClientWnd& gone = AddLocal("KxB");
    CClientWnd& registering = AddLocal("KxC");
    CClientWnd& leaving = AddLocal("KxE");
    AddLocal("KxD", false);
    // Registering and unregistering from inside the handler.
    registering.m_answer = [&](WPARAM) { return Register("KxD", 1) == TRUE ? 0 : 1; };
    // Answers 0 only if the server accepted the request made from inside its own notification.
    leaving.m_answer = [&](WPARAM) { return Register("KxE", 0) == TRUE ? 0 : 1; };
    // KxB disappears without unregistering, so the round has to cope with a window that no longer
    // exists.
    gone.DestroyWindow();

    // KxA's veto decides the result but does not end the round: KxC and KxE are still asked. KxD,
    // registered during the round, is not told until the next one.
    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyAutoAnswer), FALSE);
    EXPECT_EQ(m_localLog, (std::vector<std::string>{"KxA 2", "KxC 2", "KxE 2"}));
    // Of A, B, C and E, B was dropped as gone and E left by itself, while D was appended, which
    // leaves A, C, D in order.
    EXPECT_EQ(
        Server().GetClients(),
        (std::vector<HWND>{vetoing.GetSafeHwnd(), registering.GetSafeHwnd(), FindWindow("KxD")}));

    m_localLog.clear();
    vetoing.m_answer = [](WPARAM) { return 0; };
    // KxC registers KxD again here. That is still answered TRUE, so KxC agrees and the result is
    // TRUE.
    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyRing), TRUE);
    EXPECT_EQ(m_localLog, (std::vector<std::string>{"KxA 1", "KxC 1", "KxD 1"}));
}

TEST_F(DialogServerTest, EachAnswerOfAClientInAnotherProcess)
{
    struct Case
    {
        const char* answer;
        BOOL result;
        bool bStays;
    };
    // Only an explicit veto turns the result to FALSE. A client that gives no answer counts as
    // agreeing but loses its place in the table.
    const Case cases[] = {
        {"agree", TRUE, true},
        {"veto", FALSE, true},
        {"silent", TRUE, false}, // costs one time-out
        {"die", TRUE, false},    // ends while the server waits for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The log is appended to, so lines of the previous case would otherwise be counted in this
        // one.
        QFile::remove(m_logPath);
        CClientProcess first("KxFirst", ClientOptions(c.answer));
        ASSERT_TRUE(first.WaitReady());
        // Started once the first is registered, which fixes the table order: KxSecond is last
        // whether or not KxFirst stays.
        CClientProcess second("KxSecond", ClientOptions("agree"));
        ASSERT_TRUE(second.WaitReady());
        ASSERT_EQ(Server().GetClients().size(), 2u);

        EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyAutoAnswer), c.result);
        EXPECT_EQ(SortedRemoteLog(), (QStringList{"KxFirst 2", "KxSecond 2"}));
        EXPECT_EQ(Server().GetClients().size(), c.bStays ? 2u : 1u);
        EXPECT_EQ(Server().GetClients().back(), FindWindow("KxSecond"));
        // Iterates over a copy, because RemoveClient changes the list it would be walking. The
        // table must be empty again for the next case to count two clients.
        for (const HWND client : std::vector<HWND>(Server().GetClients()))
            Server().RemoveClient(client);
    }
}

// Clients that answer only once every client has been told: the server asks them all at once,
// so each answers and stays, where asking them in turn would wait out each one's time-out.
TEST_F(DialogServerTest, ClientsAreToldAtOnceWithOneDeadline)
{
    // Serves both as the number of processes and as the log lines each waits for. Told one at a
    // time, the first client would see 1 line of 4 and hold its answer past the server's time-out.
    constexpr int kClients = 4;
    std::vector<std::unique_ptr<CClientProcess>> clients;
    for (int i = 1; i <= kClients; ++i) {
        clients.push_back(std::make_unique<CClientProcess>(
            QString("KxTogether%1").arg(i),
            ClientOptions("together") + QStringList{"--expect", QString::number(kClients)}));
        ASSERT_TRUE(clients.back()->WaitReady());
    }
    ASSERT_EQ(Server().GetClients().size(), static_cast<std::size_t>(kClients));

    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyRing), TRUE);
    EXPECT_EQ(SortedRemoteLog(),
              (QStringList{"KxTogether1 1", "KxTogether2 1", "KxTogether3 1", "KxTogether4 1"}));
    EXPECT_EQ(Server().GetClients().size(), static_cast<std::size_t>(kClients))
        << "a client was given up on before it could answer";
}

TEST_F(DialogServerTest, RegistrationFromAnotherProcessByName)
{
    // No --answer is given, so the windows agree by default.
    CClientProcess client("KxMany", {"--count", "3", "--twice", "--log", m_logPath});
    ASSERT_TRUE(client.WaitReady());
    for (int i = 1; i <= 3; ++i) {
        const QString line = QString("register KxMany-%1 1").arg(i);
        // Both attempts of each window are answered 1, although the table below holds three
        // entries and not six.
        EXPECT_EQ(client.Lines().count(line), 2) << line.toStdString();
    }
    ASSERT_EQ(Server().GetClients().size(), 3u);

    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyHandsFree), TRUE);
    EXPECT_EQ(SortedRemoteLog(), (QStringList{"KxMany-1 3", "KxMany-2 3", "KxMany-3 3"}));

    // A stranger's name, and a window that never registered, change nothing.
    EXPECT_EQ(CWindowClient::SendString(CDialogServer::kWindowName, "kexoraRegisterApp",
                                        "KxStranger", 1, 5s)
                  .value(),
              FALSE);
    AddLocal("KxNever", false);
    // This window exists, so the name resolves; FALSE comes from its not being in the table.
    // value() also requires that the request itself got an answer.
    EXPECT_EQ(
        CWindowClient::SendString(CDialogServer::kWindowName, "kexoraRegisterApp", "KxNever", 0, 5s)
            .value(),
        FALSE);
    EXPECT_EQ(Server().GetClients().size(), 3u);
}

TEST_F(DialogServerTest, OffHookAskedInsideANotificationIsAnsweredWhilePostedMessagesWait)
{
    CClientWnd& bystander = AddLocal("KxBystander", false);
    // Starts as true so that the check in the loop also fails if the hook does not run at all.
    bool bPostedSeenInside = true;
    m_host.m_onOffHook = [&] { bPostedSeenInside = !bystander.m_other.empty(); };
    CClientProcess client("KxAsker", ClientOptions("offhook"));
    ASSERT_TRUE(client.WaitReady());

    for (const BOOL bOffHook : {TRUE, FALSE}) {
        m_host.m_bOffHook = bOffHook;
        bystander.m_other.clear();
        // Posted before the notification, so it is already waiting when the client's question
        // arrives and is served.
        bystander.PostMessage(WM_USER + 7);
        EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyRing), TRUE);
        EXPECT_FALSE(bPostedSeenInside) << "a posted message ran inside the notification";
        // The message was held back, not lost: it arrives once the messages are run again.
        EXPECT_EQ(kx::WaitUntil([&] { return !bystander.m_other.empty(); }, 5s),
                  kx::WaitResult::Satisfied);
    }
    // Each answer stands right after its notification and follows the host's state of that round,
    // 1 and then 0.
    EXPECT_EQ(RemoteLog(),
              (QStringList{"KxAsker 1", "KxAsker offhook 1", "KxAsker 1", "KxAsker offhook 0"}));
}

TEST_F(DialogServerTest, StartReachesEveryWindowRegisteredOrNot)
{
    CClientWnd& local = AddLocal("KxLocal", false);
    local.m_answer = [](WPARAM) { return 1; };
    CClientProcess remote("KxRemote", ClientOptions("veto") + QStringList{"--no-register"});
    ASSERT_TRUE(remote.WaitReady());

    // Both windows veto, yet the result is TRUE: answers to the start notification do not count.
    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyStart), TRUE);
    EXPECT_EQ(m_localLog, std::vector<std::string>{"KxLocal 4"});
    EXPECT_EQ(RemoteLog(), QStringList{"KxRemote 4"});
    // Being told of the start does not register a window.
    EXPECT_TRUE(Server().GetClients().empty());
}

TEST_F(DialogServerTest, RequestsAreAnsweredByTheHost)
{
    // Not registered, so the notification below does not reach it and its record holds just what
    // the server passes on.
    CClientWnd& panel = AddLocal("KxPanel", false);
    m_host.m_hPanel = panel.GetSafeHwnd();
    const HWND server = Server().GetSafeHwnd();
    auto send = [&](const char* name, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessage(server, RegisterWindowMessage(name), wParam, lParam);
    };

    m_host.m_bOffHook = TRUE;
    EXPECT_EQ(send("kexoraIsOffHook"), TRUE);
    m_host.m_bOffHook = FALSE;
    EXPECT_EQ(send("kexoraIsOffHook"), FALSE);
    EXPECT_EQ(send("kexoraRequestLine"), 0);
    EXPECT_EQ(send("kexoraFloatControlPanel"), 0);
    EXPECT_EQ(m_host.m_nFloats, 1);
    // The program ends once the work under way has returned, also when a client asks for it
    // from inside a notification.
    CClientWnd& ending = AddLocal("KxEnding");
    // A refused kexoraTerminate would turn into a veto, so the TRUE below also shows that the
    // request was accepted.
    ending.m_answer = [&](WPARAM) { return send("kexoraTerminate") == TRUE ? 0 : 1; };
    EXPECT_EQ(Server().NotifyClients(CDialogServer::kNotifyRing), TRUE);
    // Accepting the request only schedules the end. The host is called when messages run again,
    // not while the notification is still on the stack.
    EXPECT_EQ(m_host.m_nDestroys, 0);
    EXPECT_EQ(kx::WaitUntil([&] { return m_host.m_nDestroys == 1; }, 5s),
              kx::WaitResult::Satisfied);
    m_host.m_hPanel = {};
    EXPECT_EQ(send("kexoraTerminate"), FALSE) << "no panel";
    // Put back, because the requests below are passed on to the panel.
    m_host.m_hPanel = panel.GetSafeHwnd();

    // The list requests of the program's own windows go to the panel unchanged.
    EXPECT_EQ(::SendMessage(server, WM_USER + 203, 12, 0x1234), 0);
    EXPECT_EQ(::SendMessage(server, WM_USER + 204, 3, 0x5678), 0);
    // Nothing ran the message loop in between, so both were delivered within the sends. Exactly
    // two also shows that the earlier requests sent the panel nothing of this kind.
    ASSERT_EQ(panel.m_other.size(), 2u);
    EXPECT_EQ(panel.m_other[0].message, WM_USER + 203);
    EXPECT_EQ(panel.m_other[0].wParam, 12u);
    EXPECT_EQ(panel.m_other[0].lParam, 0x1234);
    EXPECT_EQ(panel.m_other[1].message, WM_USER + 204);

    // A fax-send request is released at once and told afterwards that nothing was sent.
    panel.m_other.clear();
    EXPECT_EQ(send("SendFaxOpen", 0, 17), TRUE);
    // Still empty right after the answer: the close message comes later, from the loop, so the
    // requester has its TRUE first.
    EXPECT_TRUE(panel.m_other.empty());
    ASSERT_EQ(kx::WaitUntil([&] { return !panel.m_other.empty(); }, 5s), kx::WaitResult::Satisfied);
    EXPECT_EQ(panel.m_other[0].message, RegisterWindowMessage("SendFaxClose"));
    EXPECT_EQ(panel.m_other[0].wParam, 2u);
    EXPECT_EQ(panel.m_other[0].lParam, 3);
}

TEST_F(DialogServerTest, ActivatePreviousInstanceRaisesTheRunningPanel)
{
    EXPECT_EQ(CDialogServer::ActivatePreviousInstance(), TRUE);
    EXPECT_EQ(m_host.m_nFloats, 1);
    // With the window gone there is no server to find, which is how a first start looks; the float
    // count must then stay at 1.
    Server().DestroyWindow();
    EXPECT_EQ(CDialogServer::ActivatePreviousInstance(), FALSE);
    EXPECT_EQ(m_host.m_nFloats, 1);
}

TEST_F(DialogServerTest, BadRequestsFromPeersChangeNothing)
{
    // Published but left unregistered, so that the good request at the end has a real change to
    // make.
    AddLocal("KxReal", false);
    auto request = [](const std::string& name, std::optional<std::string> text, WPARAM wParam,
                      LPARAM lParam) {
        // Builds a well-formed frame. A text carries the name as a string; without one, the
        // receiver gets just the bare wParam.
        EndpointRequest r;
        r.kind = EndpointRequest::Kind::Send;
        r.sequence = 9;
        r.messageName = name;
        r.text = std::move(text);
        r.wParam = wParam;
        r.lParam = lParam;
        return CEndpointProtocol::EncodeRequest(r);
    };
    // Just the length prefix, one above the limit, with no body. The server has to give up on the
    // length alone, since the announced bytes do not come.
    QByteArray oversized(4, '\0');
    qToBigEndian<quint32>(CEndpointProtocol::kMaxFrame + 1, oversized.data());
    // The length of 3 matches the body, so the frame is complete and fails only when it is
    // decoded.
    QByteArray undecodable(4, '\0');
    qToBigEndian<quint32>(3, undecodable.data());
    undecodable += "xyz";

    struct Case
    {
        const char* what;
        QByteArray frame;
        std::optional<EndpointReply::Status> status; // nothing: the connection is dropped
        LRESULT result;
    };
    // BadRequest marks requests turned away before registration is tried. Done with FALSE means
    // that the request was handled and registration refused.
    const Case cases[] = {
        {"a frame too large", oversized, std::nullopt, 0},
        {"a frame that is no request", undecodable, std::nullopt, 0},
        {"a message the server does not know", request("kexoraNoSuchRequest", {}, 0, 0),
         EndpointReply::Status::BadRequest, 0},
        {"a name too long for an atom", request("kexoraRegisterApp", std::string(256, 'x'), 0, 1),
         EndpointReply::Status::BadRequest, 0},
        {"a name of no window", request("kexoraRegisterApp", std::string("KxGone"), 0, 1),
         EndpointReply::Status::Done, FALSE},
        {"no name at all", request("kexoraRegisterApp", {}, 0, 1), EndpointReply::Status::Done,
         FALSE},
        {"a handle in place of a name", request("kexoraRegisterApp", {}, 0x10001, 1),
         EndpointReply::Status::Done, FALSE},
    };
    const std::string path = CEndpointProtocol::SocketPath(CDialogServer::kWindowName).value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.frame);
        // A reply may arrive in pieces, so the bytes gather here across rounds of the wait until a
        // whole frame can be taken.
        QByteArray buffer;
        std::optional<EndpointReply> reply;
        ASSERT_EQ(kx::WaitUntil(
                      [&] {
                          buffer += socket.readAll();
                          QByteArray body;
                          if (CEndpointProtocol::TakeFrame(buffer, body) ==
                              CEndpointProtocol::Take::Frame)
                              reply = CEndpointProtocol::DecodeReply(body);
                          // Either outcome ends the wait, a reply or a dropped connection, so a
                          // case that expects a drop does not run into the 10 s limit.
                          return reply || socket.state() == QLocalSocket::UnconnectedState;
                      },
                      10s),
                  kx::WaitResult::Satisfied);
        // Must stop the test on a mismatch, because the status expected is dereferenced below
        // whenever a reply came.
        ASSERT_EQ(reply.has_value(), c.status.has_value());
        if (reply) {
            EXPECT_EQ(reply->status, *c.status);
            EXPECT_EQ(reply->result, c.result);
        }
        EXPECT_TRUE(Server().GetClients().empty());
    }
    // The server still serves a good request.
    EXPECT_EQ(
        CWindowClient::SendString(CDialogServer::kWindowName, "kexoraRegisterApp", "KxReal", 1, 5s)
            .value(),
        TRUE);
}
