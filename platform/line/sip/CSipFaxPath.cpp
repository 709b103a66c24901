#include "platform/line/sip/CSipFaxPath.h"

#include "platform/dsp/T38FaxFrontEnd.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>
#include <utility>

namespace {

// Packets kept for a front end not made yet: more than a fax machine sends before it hears an
// answer.
constexpr std::size_t kEarlyPackets = 64;

bool socketAddress(const std::string& host, std::uint16_t port, sockaddr_storage& address,
                   socklen_t& length)
{
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

} // namespace

// The fax stream's front end on this path; it and the path forget each other when either goes.
class CSipFaxPath::FrontEnd : public kx::dsp::T38FaxFrontEnd
{
public:
    FrontEnd(CSipFaxPath* path, kx::dsp::FaxRole role, const kx::dsp::T38Options& options)
        : T38FaxFrontEnd(role, options,
                         [this](std::span<const std::uint8_t> ifp, int count) {
                             if (m_pPath)
                                 m_pPath->send(ifp, count);
                         }),
          m_pPath(path)
    {
    }
    ~FrontEnd() override
    {
        if (m_pPath)
            m_pPath->m_pFrontEnd = nullptr;
    }

    CSipFaxPath* m_pPath;
};

CSipFaxPath::CSipFaxPath(bool audioAllowed, std::function<void()> ask, QObject* parent)
    : CLineFaxPath(parent), m_bAudioAllowed(audioAllowed), m_ask(std::move(ask))
{
}

CSipFaxPath::~CSipFaxPath()
{
    close();
}

void CSipFaxPath::request()
{
    if (isOpen()) {
        emit opened();
        return;
    }
    if (m_bAsking)
        return;
    m_bAsking = true;
    m_ask();
}

std::unique_ptr<kx::dsp::FaxFrontEnd> CSipFaxPath::makeFrontEnd(kx::dsp::FaxRole role)
{
    if (m_pFrontEnd)
        m_pFrontEnd->m_pPath = nullptr; // an earlier stream's: it hears nothing more
    auto frontEnd = std::make_unique<FrontEnd>(isOpen() ? this : nullptr, role, m_agreed.m_options);
    if (!isOpen())
        return frontEnd;
    m_pFrontEnd = frontEnd.get();
    for (const CUdptl::Packet& packet : std::exchange(m_early, {}))
        m_pFrontEnd->receive(packet.m_ifp, packet.m_nSequence);
    return frontEnd;
}

void CSipFaxPath::open(int socket, const SipT38Media& agreed)
{
    close();
    m_bAsking = false;
    if (!socketAddress(agreed.m_strAddress, agreed.m_nPort, m_remote, m_nRemoteLength)) {
        ::close(socket);
        emit refused();
        return;
    }
    m_nSocket = socket;
    m_agreed = agreed;
    m_sending.emplace(agreed.m_errorCorrection,
                      static_cast<std::size_t>(agreed.m_options.maxDatagram));
    m_receiving.emplace(CUdptl::ErrorCorrection::Redundancy, std::size_t{0});
    m_pNotifier = std::make_unique<QSocketNotifier>(m_nSocket, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CSipFaxPath::onReadable);
    emit opened();
}

void CSipFaxPath::refuse()
{
    if (!m_bAsking)
        return;
    m_bAsking = false;
    emit refused();
}

void CSipFaxPath::close()
{
    m_bAsking = false;
    if (m_pFrontEnd)
        m_pFrontEnd->m_pPath = nullptr;
    m_pFrontEnd = nullptr;
    m_early.clear();
    m_pNotifier.reset();
    m_sending.reset();
    m_receiving.reset();
    if (m_nSocket >= 0)
        ::close(m_nSocket);
    m_nSocket = -1;
}

void CSipFaxPath::onReadable()
{
    std::uint8_t datagram[2048];
    for (;;) {
        const ssize_t got = ::recv(m_nSocket, datagram, sizeof(datagram), MSG_DONTWAIT);
        if (got < 0)
            return; // EAGAIN: all read; any other error ends nothing of the call
        // A datagram that is not UDPTL is dropped, as a damaged one would be.
        auto packets = m_receiving->decode({datagram, static_cast<std::size_t>(got)});
        if (!packets)
            continue;
        for (CUdptl::Packet& packet : *packets) {
            if (m_pFrontEnd)
                m_pFrontEnd->receive(packet.m_ifp, packet.m_nSequence);
            else if (m_early.size() < kEarlyPackets)
                m_early.push_back(std::move(packet));
        }
        if (m_nSocket < 0)
            return; // the front end's fax ended the call
    }
}

void CSipFaxPath::send(std::span<const std::uint8_t> ifp, int count)
{
    if (m_nSocket < 0)
        return;
    const std::vector<std::uint8_t> datagram = m_sending->encode(ifp);
    if (datagram.empty())
        return;
    // A datagram that the socket's buffer or the route refuses is lost as on the network.
    for (int copy = 0; copy < count; ++copy)
        (void)::sendto(m_nSocket, datagram.data(), datagram.size(), MSG_DONTWAIT,
                       reinterpret_cast<const sockaddr*>(&m_remote), m_nRemoteLength);
}
