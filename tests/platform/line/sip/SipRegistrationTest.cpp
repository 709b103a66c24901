// The SIP line's registration as a provider's registrar meets it: a registrar on a thread of the
// test's own that challenges every REGISTER with a nonce it takes once only (as registrars that
// count failures and ban addresses do), checks the digest, and notes every REGISTER it gets.

#include "platform/line/sip/CSipLine.h"
#include "tests/platform/line/sip/SipPeers.h"
#include "tests/support/WaitFor.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using kx::test::waitFor;

constexpr std::chrono::seconds kDeadline{15};

// The result is lower-case hex text, not the 16 raw bytes, because digest authentication hashes
// the hex form of the inner hashes again in the outer one.
QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// One REGISTER as the registrar saw it.
struct SeenRegister
{
    bool m_bAuthorized = false; // it carried a digest of the right password for a fresh nonce
    bool m_bRemoval = false;    // Contact ...;expires=0
};

// Two threads meet here. The test's thread constructs, reads registers() and destroys, while
// serve() and answer() run on m_thread. Only m_registers and m_bStop are shared while both run:
// the first goes under m_mutex, the second is atomic. m_nonce and m_nNonces need no lock because
// only answer() touches them.
class CChallengingRegistrar
{
public:
    explicit CChallengingRegistrar(QByteArray password) : m_password(std::move(password))
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still 0, so the kernel picks a free one and getsockname() reads it back for
        // address().
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_nPort = ntohs(address.sin_port);
        // Started last, since serve() uses the bound socket at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~CChallengingRegistrar()
    {
        // The order matters: the flag ends the loop, the join waits for it, and only then may the
        // socket close, as serve() polls and reads it until it returns.
        m_bStop = true;
        m_thread.join();
        ::close(m_fd);
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_nPort); }
    // Returns a copy, so the caller can index it without the lock while later requests are still
    // being added.
    std::vector<SeenRegister> registers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_registers;
    }

private:
    void serve()
    {
        char buffer[8192];
        while (!m_bStop) {
            pollfd ready{m_fd, POLLIN, 0};
            // The 50 ms limit lets the loop see m_bStop again when no packet comes; without it the
            // destructor's join could wait forever.
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t got = ::recvfrom(m_fd, buffer, sizeof(buffer), 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
            if (got <= 0)
                continue;
            const QByteArray request(buffer, static_cast<qsizetype>(got));
            // Anything else gets neither a reply nor an entry, so the counts in the tests are of
            // REGISTERs alone.
            if (!request.startsWith("REGISTER "))
                continue;
            const QByteArray reply = answer(request);
            ::sendto(m_fd, reply.constData(), static_cast<std::size_t>(reply.size()), 0,
                     reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    QByteArray answer(const QByteArray& request)
    {
        SeenRegister seen;
        // The leading newline ties the match to the start of a header line, and [^\r]* keeps it
        // within that line, so an expires=0 in another header does not count.
        seen.m_bRemoval = QRegularExpression(QStringLiteral("\nContact:[^\r]*expires=0\\b"))
                              .match(QString::fromLatin1(request))
                              .hasMatch();
        // Reads a quoted parameter, name="value"; one that is absent or unquoted gives an empty
        // array.
        const auto field = [&](const char* name) {
            const auto match =
                QRegularExpression(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)))
                    .match(QString::fromLatin1(request));
            return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
        };
        const QByteArray nonce = field("nonce");
        // m_nonce is empty until the first request has been handled, so without the isEmpty() test
        // a first REGISTER with no nonce would equal it and go on to the digest check.
        if (!nonce.isEmpty() && nonce == m_nonce) {
            // The realm here must be the one the challenge below names. That challenge offers no
            // qop, so the response is the short form, MD5(ha1:nonce:ha2), with no counter or
            // client nonce.
            const QByteArray ha1 = md5(field("username") + ":kexora:" + m_password);
            const QByteArray ha2 = md5("REGISTER:" + field("uri"));
            seen.m_bAuthorized = field("response") == md5(ha1 + ":" + nonce + ":" + ha2);
        }
        {
            // Noted before the reply goes out, so a test that sees a line change state on that
            // reply finds the entry already there.
            const std::lock_guard lock(m_mutex);
            m_registers.push_back(seen);
        }
        // Every nonce is good for one answer only.
        m_nonce = QByteArray::number(++m_nNonces) + "n0nce";
        QByteArray reply =
            (seen.m_bAuthorized ? "SIP/2.0 200 OK\r\n" : "SIP/2.0 401 Unauthorized\r\n") +
            kx::test::answerHeadersFor(request, seen.m_bAuthorized ? "" : nullptr);
        // The nonce was renewed just above: the first REGISTER is challenged with "1n0nce".
        // Accepting its answer moves m_nonce to "2n0nce", which no 200 carries, so a later request
        // reusing "1n0nce" gets a 401 with "3n0nce".
        if (!seen.m_bAuthorized)
            reply += "WWW-Authenticate: Digest realm=\"kexora\", nonce=\"" + m_nonce + "\"\r\n";
        return reply + "Content-Length: 0\r\n\r\n";
    }

    QByteArray m_password;
    int m_fd = -1;
    quint16 m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<SeenRegister> m_registers;
    QByteArray m_nonce;
    int m_nNonces = 0;
};

SipAccount account(const QString& registrar)
{
    SipAccount a;
    a.m_strLineName = QStringLiteral("SIP kexora");
    a.m_strRegistrar = registrar;
    a.m_strUser = QStringLiteral("kexora");
    a.m_strLocalAddress = QStringLiteral("127.0.0.1");
    a.m_nKeepAliveSeconds = 0;
    return a;
}

} // namespace

TEST(SipRegistrationTest, ARefusedPasswordIsAnsweredOnceAndNotTriedAgainAtOnce)
{
    CChallengingRegistrar registrar("kexora-secret");
    QStringList status;
    // Declared after the registrar and the status list, so it is destroyed before both: its
    // handler writes to the list.
    CSipLine line(account(registrar.address()), "not-the-password");
    QObject::connect(&line, &CSipLine::statusChanged, [&](const QString& text) { status << text; });
    ASSERT_TRUE(line.open().ok());
    ASSERT_TRUE(waitFor([&] { return line.registration() == SipRegistration::Refused; }, kDeadline))
        << status.join(';').toStdString();
    EXPECT_EQ(line.registrationStatusCode(), 401);
    EXPECT_TRUE(status.contains("registration refused: 401")) << status.join(';').toStdString();
    EXPECT_FALSE(line.canDial());
    // A second line on the right password registers meanwhile; by then the refused one has sent
    // nothing more: one REGISTER, and one answer to its challenge.
    CSipLine right(account(registrar.address()), "kexora-secret");
    ASSERT_TRUE(right.open().ok());
    ASSERT_TRUE(
        waitFor([&] { return right.registration() == SipRegistration::Registered; }, kDeadline));
    const auto seen = registrar.registers();
    // Entries 0 and 1 are the refused line's bare request and its wrong answer; 2 and 3 are the
    // second line's challenge and success. A further try by the refused line before this point
    // would make the count 5.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[1].m_bAuthorized);
    EXPECT_TRUE(seen[3].m_bAuthorized);
    EXPECT_EQ(line.registration(), SipRegistration::Refused);
}

TEST(SipRegistrationTest, TheCloseTakesTheRegistrationBackAnsweringItsChallenge)
{
    CChallengingRegistrar registrar("kexora-secret");
    {
        CSipLine line(account(registrar.address()), "kexora-secret");
        ASSERT_TRUE(line.open().ok());
        ASSERT_TRUE(
            waitFor([&] { return line.registration() == SipRegistration::Registered; }, kDeadline));
    }
    // The un-REGISTER's nonce was used already: it is challenged, answered, and taken.
    const auto seen = registrar.registers();
    // Entries 0 and 1 are the registration, 2 and 3 the removal. Nothing waits here, so the line's
    // destruction must not return before the registrar has noted the second removal.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].m_bRemoval);
    EXPECT_FALSE(seen[2].m_bAuthorized);
    EXPECT_TRUE(seen[3].m_bRemoval);
    EXPECT_TRUE(seen[3].m_bAuthorized);
}
