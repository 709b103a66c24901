// Named endpoints and the registered-message table between processes: kexora-send and a peer
// program (kx_win_peer) on one side, this test on the other.
#include "RecordingWnd.h"
#include "WinTestFixture.h"
#include "platform/win/CAtomTable.h"
#include "platform/win/CEndpointPeer.h"
#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CSingleInstanceLock.h"
#include "platform/win/CWindowClient.h"
#include "platform/win/RuntimeDirectory.h"
#include "platform/win/Wait.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Drives window endpoints from outside the test process: helper programs run under QProcess and
// talk to windows created here, or serve windows that this process finds and sends to. RunToEnd
// and CPeer both wait through kx::WaitUntil, so this process's windows can answer meanwhile; a
// blocking wait would leave a sender without its reply. Send and RegisterInPeer build on RunToEnd
// for programs that finish by themselves, while CPeer suits peers that stay up or run side by
// side. The tests compare exit codes and printed lines with what the local windows recorded and
// with the size of the atom table.
struct Finished
{
    // Stays -1 when the program crashed or was killed, so that such an end cannot pass for a
    // successful exit code of 0.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end while this process keeps serving its windows.
Finished RunToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Missing the deadline is recorded as a failure but does not stop the helper: the caller still
    // receives whatever output had arrived.
    const auto waited = kx::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s);
    EXPECT_EQ(waited, kx::WaitResult::Satisfied) << program.toStdString();
    Finished result;
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The target may be a window of the calling test, since its messages are handled while RunToEnd
// waits.
Finished Send(const QStringList& arguments)
{
    return RunToEnd(KX_KEXORA_SEND, arguments);
}

// A peer program that stays running; its output lines are collected as they come.
class CPeer
{
public:
    explicit CPeer(const QStringList& arguments)
    {
        // Connected before the start, so no output is missed. The lambda runs while this process
        // serves its events, which is why Lines() grows during the waits.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(KX_WIN_PEER, arguments);
    }
    // Ends a peer that a failed assertion left running. The wait lets the process be collected
    // before m_process is destroyed.
    ~CPeer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    // Looks for a whole line among everything printed since the start, so a line that came before
    // the call satisfies it at once.
    bool WaitForLine(const QString& line)
    {
        return kx::WaitUntil([&] { return Lines().contains(line); }, 10s) ==
               kx::WaitResult::Satisfied;
    }
    // Returns false at the deadline and leaves the peer running for the destructor to end. How the
    // peer ended is not looked at; a caller that cares reads Process().exitCode().
    bool WaitForEnd(std::chrono::milliseconds deadline = 10s)
    {
        return kx::WaitUntil([&] { return m_process.state() == QProcess::NotRunning; }, deadline) ==
               kx::WaitResult::Satisfied;
    }
    // Splits the collected output afresh on each call. Skipping empty parts keeps the final
    // newline from adding an empty entry, so tests can compare the list exactly.
    QStringList Lines() const
    {
        return QString::fromUtf8(m_output).split('\n', Qt::SkipEmptyParts);
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The ids come back in the order of the names given, one for each printed line. A line that is not
// a number would give 0.
std::vector<UINT> RegisterInPeer(const QStringList& names)
{
    const Finished finished = RunToEnd(KX_WIN_PEER, QStringList{"register"} + names);
    std::vector<UINT> ids;
    for (const QString& line : finished.out.split('\n', Qt::SkipEmptyParts))
        ids.push_back(line.toUInt());
    return ids;
}

} // namespace

using EndpointTest = WinTest;

TEST_F(EndpointTest, KexoraSendSendsPostsAndPassesStrings)
{
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden("KxSendTarget"));
    // nullopt leaves a message to the window's remaining handling, which is where KxAdd gets its
    // answer; this lambda answers KxAtom alone.
    window.m_onMessage = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != RegisterWindowMessage("KxAtom"))
            return std::nullopt;
        const auto text = GlobalGetAtomName(static_cast<ATOM>(wParam));
        // The text is read before the atom is deleted; the other way round there would be nothing
        // left to read. The test's last line checks that the atom is gone.
        GlobalDeleteAtom(static_cast<ATOM>(wParam));
        return text == "hello there" ? 11 : -1;
    };

    // Numbers may be decimal or hexadecimal: 40 and 0x2 arrive as 40 and 2, and the answer 42 is
    // printed in decimal.
    const Finished sent = Send({"KxSendTarget", "KxAdd", "40", "0x2"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    EXPECT_EQ(sent.out, "42\n");
    ASSERT_FALSE(window.m_received.empty());
    // Registered names ignore case: "kxadd" gives the id that the program got for "KxAdd".
    EXPECT_EQ(window.m_received.back().message, RegisterWindowMessage("kxadd"));

    const Finished posted = Send({"--post", "KxSendTarget", "KxNote", "5", "-7"});
    EXPECT_EQ(posted.exitCode, 0) << posted.err.toStdString();
    EXPECT_EQ(posted.out, "");
    // A post does not wait for its handler, so the program may end before the message arrives.
    // back() is valid here because the list was checked to be non-empty above.
    ASSERT_EQ(
        kx::WaitUntil(
            [&] { return window.m_received.back().message == RegisterWindowMessage("KxNote"); },
            2s),
        kx::WaitResult::Satisfied);
    EXPECT_EQ(window.m_received.back().wParam, 5u);
    // The sign survives the trip from the command line through the endpoint to LPARAM.
    EXPECT_EQ(window.m_received.back().lParam, -7);

    const Finished string = Send({"--string", "hello there", "KxSendTarget", "KxAtom", "3"});
    EXPECT_EQ(string.exitCode, 0) << string.err.toStdString();
    EXPECT_EQ(string.out, "11\n");
    // With --string the atom takes wParam's place, so the one number given, 3, becomes lParam.
    EXPECT_EQ(window.m_received.back().lParam, 3);
    EXPECT_FALSE(GlobalGetAtomName(static_cast<ATOM>(window.m_received.back().wParam)));
}

TEST_F(EndpointTest, AStringLastsAsLongAsItsMessageWhateverTheHandlerDid)
{
    CWnd nobody; // handles nothing
    ASSERT_TRUE(nobody.CreateHidden("KxNobody"));
    CRecordingWnd ignorer; // handles the message, and leaves its string alone
    ASSERT_TRUE(ignorer.CreateHidden("KxIgnorer"));
    std::vector<std::string> read;
    ignorer.m_onMessage = [&](UINT, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // An atom already gone is recorded as an empty text, so the list still grows by one for
        // each message and the loss shows in the comparisons below.
        read.push_back(GlobalGetAtomName(static_cast<ATOM>(wParam)).value_or(""));
        return 0;
    };
    // The table may hold other atoms already, so the checks compare with this starting size and
    // not with zero.
    const std::size_t before = CAtomTable::Instance().Size();
    // Posted messages are handled after the program that posted them has ended, so their atoms go
    // a little later; hence a wait and not a single look.
    const auto nothingLeft = [&] {
        return kx::WaitUntil([&] { return CAtomTable::Instance().Size() == before; }, 5s) ==
               kx::WaitResult::Satisfied;
    };

    // 200 strings go to a window without a handler. They are accepted as posts, so freeing their
    // atoms cannot depend on anyone having read them.
    const Finished posted = RunToEnd(KX_WIN_PEER, {"strings", "KxNobody", "KxUnhandled", "200"});
    EXPECT_EQ(posted.out, "posted 200 refused 0\n");
    // A sent message no handler takes is refused, and its atom is freed all the same.
    const Finished sent = Send({"--string", "sent text", "KxNobody", "KxUnhandled", "1"});
    // Exit code 4 stands for a request that was refused, apart from 2 for a window not found and 3
    // for a time-out.
    EXPECT_EQ(sent.exitCode, 4) << sent.err.toStdString();
    EXPECT_TRUE(nothingLeft()) << CAtomTable::Instance().Size() - before << " atoms left behind";

    // More strings than the process's table holds, to a handler that reads each and keeps none:
    // the table never fills, and a string request afterwards is still taken.
    const Finished flood = RunToEnd(KX_WIN_PEER, {"strings", "KxIgnorer", "KxIgnored", "20000"});
    EXPECT_EQ(flood.out, "posted 20000 refused 0\n");
    // The peer ends once its posts are accepted, while many may still be queued here. Counting
    // from 0, the last text is "flood 19999", which also shows that the order was kept.
    ASSERT_EQ(kx::WaitUntil([&] { return read.size() == 20000; }, 30s), kx::WaitResult::Satisfied);
    EXPECT_EQ(read[19999], "flood 19999");
    EXPECT_TRUE(nothingLeft()) << CAtomTable::Instance().Size() - before << " atoms left behind";
    const Finished after = Send({"--string", "still taken", "KxIgnorer", "KxIgnored", "1"});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_EQ(read.back(), "still taken");
    EXPECT_TRUE(nothingLeft());
}

TEST_F(EndpointTest, APeerFloodingAnEndpointIsBoundedAndOthersAreStillServed)
{
    CRecordingWnd target;
    ASSERT_TRUE(target.CreateHidden("KxFlooded"));
    target.m_onMessage = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The wParam of KxText is an atom, which this handler frees itself. The messages of the
        // later "names" runs are left alone.
        if (message == RegisterWindowMessage("KxText"))
            GlobalDeleteAtom(static_cast<ATOM>(wParam));
        return std::nullopt;
    };
    CRecordingWnd other;
    ASSERT_TRUE(other.CreateHidden({}));
    const std::size_t before = CAtomTable::Instance().Size();
    // Derived from the bound, so that exactly 50 posts are refused whatever value kMaxAtoms has.
    const int flood = CEndpointPeer::kMaxAtoms + 50;

    // While this loop serves only another window, the flood's posts stay queued with their
    // atoms: the peer reaches its bound, and a second peer is still served.
    CPeer strings({"strings", "KxFlooded", "KxText", QString::number(flood)});
    ASSERT_EQ(kx::WaitUntilForWindow(
                  other.GetSafeHwnd(),
                  [&] { return strings.Process().state() == QProcess::NotRunning; }, 60s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(strings.Lines(),
              QStringList{QString("posted %1 refused 50").arg(CEndpointPeer::kMaxAtoms)});
    // The accepted posts still hold their atoms because their window has not been served. The
    // exact difference also shows that the 50 refused ones left nothing in the table.
    EXPECT_EQ(CAtomTable::Instance().Size(), before + CEndpointPeer::kMaxAtoms);
    // The first peer has used up its allowance, yet this one gets 3 of 3 accepted: the bound
    // counts per peer and not for the table as a whole.
    CPeer second({"strings", "KxFlooded", "KxText", "3"});
    ASSERT_EQ(kx::WaitUntilForWindow(
                  other.GetSafeHwnd(),
                  [&] { return second.Process().state() == QProcess::NotRunning; }, 60s),
              kx::WaitResult::Satisfied);
    EXPECT_EQ(second.Lines(), QStringList{"posted 3 refused 0"});

    // Handled, the atoms are gone again.
    EXPECT_EQ(kx::WaitUntil([&] { return CAtomTable::Instance().Size() == before; }, 5s),
              kx::WaitResult::Satisfied);
    // The accepted posts of both peers arrived, kMaxAtoms and 3; the refused ones never reached
    // the window.
    EXPECT_EQ(target.Messages().size(), static_cast<std::size_t>(CEndpointPeer::kMaxAtoms + 3));

    // Names: past its bound a peer registers no more, while another peer still may.
    CPeer names({"names", "KxFlooded", QString::number(CEndpointPeer::kMaxNewNames + 20)});
    ASSERT_TRUE(names.WaitForEnd(60s));
    EXPECT_EQ(names.Lines(),
              QStringList{QString("posted %1 refused 20").arg(CEndpointPeer::kMaxNewNames)});
    CPeer fresh({"names", "KxFlooded", "2"});
    ASSERT_TRUE(fresh.WaitForEnd(60s));
    EXPECT_EQ(fresh.Lines(), QStringList{"posted 2 refused 0"});
}

TEST_F(EndpointTest, KexoraSendFailsClearly)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // Code 2 means the window was not found, 1 that the command line cannot be used. The command
    // line is judged first: no window is called "Window" either, yet those cases end with 1. In
    // the --string case the string already fills wParam, so two numbers are one too many.
    const std::vector<Case> cases{
        {{"NoSuchWindow", "KxAdd"}, 2},
        {{"--post", "NoSuchWindow", "KxAdd", "1", "2"}, 2},
        {{"OnlyOneArgument"}, 1},
        {{"Window", "KxAdd", "twelve"}, 1},
        {{"--string", "x", "Window", "KxAdd", "1", "2"}, 1},
        {{"--timeout", "soon", "Window", "KxAdd"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished finished = Send(c.arguments);
        EXPECT_EQ(finished.exitCode, c.exitCode);
        // A failure must explain itself on the error output, not through its exit code alone.
        EXPECT_FALSE(finished.err.isEmpty());
    }
    const Finished help = Send({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--post") && help.out.contains("--string"));
}

TEST_F(EndpointTest, SendToAnEndpointThatNeverAnswersTimesOut)
{
    // A peer that accepts and reads but never replies.
    const std::string path = CEndpointProtocol::SocketPath("KxSilent").value();
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(QString::fromStdString(path)));
    // Taking the connections and keeping them open makes the client wait for an answer. Closing
    // them would look like a broken connection and not like silence.
    std::vector<QLocalSocket*> held;
    QObject::connect(&silent, &QLocalServer::newConnection,
                     [&] { held.push_back(silent.nextPendingConnection()); });

    const auto answer = CWindowClient::Send("KxSilent", "KxAdd", 1, 2, 100ms);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kx::WinError::TimedOut);

    // Finding the window works although its endpoint answers nothing, so the time-out belongs to
    // the message and not to the search.
    const HWND remote = FindWindow("KxSilent");
    ASSERT_TRUE(remote);
    EXPECT_EQ(SendMessageTimeout(remote, RegisterWindowMessage("KxAdd"), 1, 2, 100ms).error(),
              kx::WinError::TimedOut);

    // The program reports the same time-out as exit code 3.
    const Finished finished = Send({"--timeout", "200", "KxSilent", "KxAdd", "1", "2"});
    EXPECT_EQ(finished.exitCode, 3);
}

TEST_F(EndpointTest, WindowInAnotherProcessIsFoundAndDriven)
{
    CPeer peer({"serve", "KxPeerWindow"});
    // The peer prints this line once it is serving; searching for its window earlier could miss
    // it.
    ASSERT_TRUE(peer.WaitForLine("ready"));

    CRecordingWnd rival;
    // Window names are unique across processes and ignore case, so this one collides with the
    // peer's KxPeerWindow.
    EXPECT_EQ(rival.CreateHidden("kxpeerwindow").error(), kx::WinError::NameInUse);

    const HWND remote = FindWindow("KXPEERWINDOW");
    ASSERT_TRUE(remote);
    // Another spelling gives the same handle, so handles to remote windows can be compared.
    EXPECT_EQ(FindWindow("KxPeerWindow"), remote);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(SendMessage(remote, RegisterWindowMessage("KxPeerAdd"), 40, 2), 42);
    EXPECT_TRUE(PostMessage(remote, RegisterWindowMessage("KxPeerPost"), 7, -1));
    // TRUE from PostMessage says that the message was accepted; the line printed by the peer shows
    // that it was handled, with -1 intact.
    EXPECT_TRUE(peer.WaitForLine("post 7 -1"));

    const auto length = CWindowClient::SendString("KxPeerWindow", "KxPeerAtom", "dial me", 0, 5s);
    ASSERT_TRUE(length);
    // The peer answers with the length of the text it read, and "dial me" has 7 characters.
    EXPECT_EQ(length.value(), 7);
    EXPECT_TRUE(peer.WaitForLine("atom dial me"));
    // Atom names hold at most 255 characters, as in Win32, so one of 256 is refused and not cut
    // short.
    EXPECT_EQ(CWindowClient::SendString("KxPeerWindow", "KxPeerAtom", std::string(256, 'x'), 0, 1s)
                  .error(),
              kx::WinError::RequestRefused);

    // Only registered messages cross: a plain number would mean nothing over there.
    EXPECT_EQ(SendMessageTimeout(remote, WM_USER + 1, 0, 0, 1s).error(),
              kx::WinError::NotRegisteredMessage);

    // The peer answers 1 before it leaves, so this send gets its reply and does not fail on a
    // closing connection.
    EXPECT_EQ(SendMessage(remote, RegisterWindowMessage("KxPeerQuit"), 0, 0), 1);
    ASSERT_TRUE(peer.WaitForEnd());
    EXPECT_EQ(peer.Process().exitCode(), 0);
    EXPECT_FALSE(IsWindow(remote));
    // The old handle stays usable as a value after its process has ended: sending to it gives 0 at
    // once.
    EXPECT_EQ(SendMessage(remote, RegisterWindowMessage("KxPeerAdd"), 1, 1), 0);
    EXPECT_FALSE(FindWindow("KxPeerWindow"));
}

TEST_F(EndpointTest, BroadcastsReachEveryPublishedWindowOnce)
{
    CPeer peer({"serve", "Kx Peer.Window"});
    ASSERT_TRUE(peer.WaitForLine("ready"));
    CRecordingWnd local; // published too, but reached as a window of this process only
    ASSERT_TRUE(local.CreateHidden("Kx Local.Window"));
    // What a process that ended left behind, and a socket that is no window's.
    const std::string runtime = kx::RuntimeDirectory().value();
    const std::string gone = runtime + "/kxgone.wnd";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // size() + 1 copies the terminating zero as well.
    std::memcpy(address.sun_path, gone.c_str(), gone.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd); // the file stays, and nobody listens at it
    QLocalServer line;
    ASSERT_TRUE(line.listen(QString::fromStdString(runtime + "/Some_Line.line")));
    // Counts attempts to connect to a socket in the same directory whose name does not end in
    // .wnd; the broadcast must leave it alone.
    int lineConnections = 0;
    QObject::connect(&line, &QLocalServer::newConnection, [&] { ++lineConnections; });

    const UINT post = RegisterWindowMessage("KxPeerPost");
    EXPECT_EQ(PostMessage(HWND_BROADCAST, post, 7, -1), TRUE);
    EXPECT_TRUE(peer.WaitForLine("post 7 -1"));
    EXPECT_EQ(kx::WaitUntil([&] { return local.Messages().size() == 1; }, 5s),
              kx::WaitResult::Satisfied);

    const UINT add = RegisterWindowMessage("KxPeerAtom");
    EXPECT_EQ(SendMessage(HWND_BROADCAST, add, 0, 0), 0);
    EXPECT_TRUE(peer.WaitForLine("atom <none>"));
    // The exact list matters: had the local window also been reached through its own endpoint, one
    // of the messages would appear twice.
    EXPECT_EQ(local.Messages(), (std::vector<UINT>{post, add}));
    EXPECT_EQ(lineConnections, 0);
}

TEST_F(EndpointTest, RegisteredIdsAgreeAcrossProcesses)
{
    const UINT a = RegisterWindowMessage("kexoraRegisterApp");
    const UINT b = RegisterWindowMessage("kexoraNotification");
    // The peer asks in another order and spelling, with a new name in between, so agreement cannot
    // come from counting up in the same order.
    const std::vector<UINT> peer =
        RegisterInPeer({"KEXORANOTIFICATION", "kexoraTerminate", "kexoraregisterapp"});
    ASSERT_EQ(peer.size(), 3u);
    EXPECT_EQ(peer[0], b);
    EXPECT_EQ(peer[2], a);
    EXPECT_NE(peer[1], a);
    EXPECT_NE(peer[1], b);
    // Here the peer was first to register the name, and this process must take over its id.
    EXPECT_EQ(RegisterWindowMessage("kexoraTerminate"), peer[1]);
}

TEST_F(EndpointTest, NamesRegisteredByAProcessThatWasKilledKeepTheirIds)
{
    // The killed peer never closed the table: its registrations are in the table's log alone.
    const Finished died =
        RunToEnd(KX_WIN_PEER, {"register-then-die", "KxKilled1", "KxKilled2", "KxKilled3"});
    const QStringList lines = died.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << died.out.toStdString();
    const UINT first = lines[0].toUInt();
    // Three new names in a row get consecutive ids, which lets the checks below be written
    // relative to the first.
    EXPECT_EQ(lines[2].toUInt(), first + 2);
    // Old names keep first + 2 and first, while KxNew takes the next free id, first + 3. No id of
    // the dead process is given out again.
    EXPECT_EQ(RegisterInPeer({"kxkilled3", "KxNew", "KXKILLED1"}),
              (std::vector<UINT>{first + 2, first + 3, first}));
    EXPECT_EQ(RegisterWindowMessage("KxKilled2"), first + 1);
    EXPECT_EQ(RegisterWindowMessage("KxNew"), first + 3);
}

TEST_F(EndpointTest, ProcessesRegisteringAtOnceAgree)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QString("KxRace%1").arg(i);
    // Opposite orders make both processes reach for new names at the same time from different ends
    // of the list.
    QStringList reversed(names.rbegin(), names.rend());
    CPeer forward(QStringList{"register"} + names);
    CPeer backward(QStringList{"register"} + reversed);
    ASSERT_TRUE(forward.WaitForEnd());
    ASSERT_TRUE(backward.WaitForEnd());
    const QStringList f = forward.Lines();
    QStringList r = backward.Lines();
    // The second peer printed its ids from KxRace39 down to KxRace0. Turned round, index i means
    // KxRace<i> in both lists.
    std::reverse(r.begin(), r.end());
    ASSERT_EQ(f.size(), 40);
    EXPECT_EQ(f, r);
    // Equal lists alone would also pass if every name had the same id, so the ids must be distinct
    // too.
    EXPECT_EQ(QSet<QString>(f.begin(), f.end()).size(), 40);
    EXPECT_EQ(RegisterWindowMessage("kxrace17"), f[17].toUInt());
}

TEST_F(EndpointTest, PeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateHidden("KxGuarded"));
    const std::string path = CEndpointProtocol::SocketPath("KxGuarded").value();
    // Let the other user reach the socket, so that only the endpoint's own check stands in the way.
    ::chmod(m_runtime.path().toLocal8Bit().constData(), 0711);
    ::chmod(kx::RuntimeDirectory().value().c_str(), 0711);
    ::chmod(path.c_str(), 0777);

    EndpointRequest request;
    request.kind = EndpointRequest::Kind::Send;
    request.sequence = 1;
    request.messageName = "KxAdd";
    // Encoded before the fork, because building it allocates memory, which the child must not do.
    const QByteArray frame = CEndpointProtocol::EncodeRequest(request);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // The pipe reports the child's end: when the child exits, its write end closes and the read
    // end becomes readable. For that the parent has to close its own copy of the write end.
    int ended[2];
    ASSERT_EQ(::pipe2(ended, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(ended[0]);
        // The user id goes last: once the process is no longer root it could not change its
        // groups. Codes 10, 11 and 12 tell which step of the child failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(11);
        ::send(fd, frame.constData(), static_cast<size_t>(frame.size()), MSG_NOSIGNAL);
        // Both an answer and a closed connection wake this poll; the read below tells them apart.
        // Silence for five seconds is a failure of its own.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) != 1)
            ::_exit(12);
        char byte = 0;
        ::_exit(::read(fd, &byte, 1) > 0 ? 1 : 0); // 0: dropped without an answer
    }
    ::close(ended[1]);
    bool bEnded = false;
    QSocketNotifier notifier(ended[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        bEnded = true;
        // A pipe at its end stays readable, so the notifier would otherwise fire again and again.
        notifier.setEnabled(false);
    });
    // The endpoint lives in this process, so its events must be served while the child waits.
    // Going straight to waitpid would block the very code under test.
    EXPECT_EQ(kx::WaitUntil([&] { return bEnded; }, 10s), kx::WaitResult::Satisfied);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ended[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(window.Messages().empty());

    // The same request from this user is answered.
    EXPECT_EQ(CWindowClient::Send("KxGuarded", "KxAdd", 2, 3, 5s).value(), 5);
}

TEST_F(EndpointTest, SecondProcessLearnsThatTheFirstRuns)
{
    CSingleInstanceLock first;
    ASSERT_TRUE(first.Acquire("Kexora"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(RunToEnd(KX_WIN_PEER, {"lock", "Kexora"}).out, "running\n");
    // The lock also holds against a second object in the same process, and its name ignores case.
    CSingleInstanceLock second;
    EXPECT_EQ(second.Acquire("kexora").error(), kx::WinError::AlreadyRunning);
    // The name is free as soon as Release returns, although the object still exists, so the next
    // process can take it.
    first.Release();
    EXPECT_EQ(RunToEnd(KX_WIN_PEER, {"lock", "Kexora"}).out, "acquired\n");
}
