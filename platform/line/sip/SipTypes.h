// The values a SIP line and its stack share: the account's settings, the registration's state,
// and the pure decisions about what a peer sent (who is calling, whether an INVITE came through
// the registrar, how a failed call's status code reads to the layers above).
#pragma once

#include "platform/line/LineTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SipTransport
{
    Udp,
    Tcp,
    Tls,
};

// Whether the account's calls carry their audio as SRTP, keyed by SDES (a=crypto) in the SDP,
// which the TLS transport keeps from anyone on the way.
enum class SipSrtp
{
    Off,      // plain RTP only, as offered and as answered
    Required, // SRTP only: a call that does not agree on it is refused or ended
};

// How the account's calls carry a fax: as T.38 packets (a re-INVITE to `m=image ... udptl t38`)
// where the far end takes them, else as sound in G.711; T.38 only, a fax the far end will not
// take so failing; or always as sound, refusing the far end's move to T.38. An account that
// requires SRTP carries fax as sound: UDPTL has no encryption.
enum class SipFax
{
    T38Preferred,
    T38Only,
    AudioOnly,
};

// Home routers forget a UDP mapping after 30 s or more of silence.
inline constexpr int kSipKeepAliveSeconds = 25;

// One SIP account: where it registers and who it is. The password is not here: it lives in a
// private file of its own (CSipPasswordStore) and is handed over only when the line opens.
struct SipAccount
{
    QString m_strLineName;    // the name the line goes by in the program
    QString m_strRegistrar;   // host[:port] of the registrar (and the account's domain)
    QString m_strUser;        // the user part of the address of record
    QString m_strAuthUser;    // the digest user; empty: the user
    QString m_strDisplayName; // shown to the people this account calls
    SipTransport m_transport = SipTransport::Udp;
    int m_nLocalPort = 0;       // 0: any free port
    QString m_strLocalAddress;  // the address to listen on; empty: the first hop's route
    QString m_strOutboundProxy; // host[:port]; empty: none
    // host[:port] (3478) of a STUN server: the call's audio is offered at the address and port
    // it sees the line's audio socket at, the one a NAT router maps; empty: the local address.
    QString m_strStunServer;
    bool m_bAcceptDirectCalls = false; // INVITEs that did not come through the registrar
    // Seconds between the keep-alives (an empty line, CRLF CRLF) sent to the first hop, so that
    // a NAT router on the way keeps the address the registrar calls back on; 0: none.
    int m_nKeepAliveSeconds = kSipKeepAliveSeconds;
    SipSrtp m_srtp = SipSrtp::Off;
    SipFax m_fax = SipFax::T38Preferred;
    // The PEM file of the authorities the TLS transport trusts; empty: the system's store.
    QString m_strTlsCaFile;

    QString authUser() const { return m_strAuthUser.isEmpty() ? m_strUser : m_strAuthUser; }
};

enum class SipRegistration
{
    Unregistered, // not yet tried, or the line is closed
    Registering,
    Registered,
    Refused,  // the registrar answered with an error status (403, 404, ...)
    NoAnswer, // no answer from the registrar
};

const char* toString(SipTransport transport);
const char* toString(SipSrtp srtp);
// "t38-preferred", "t38-only", "audio-only": the account store's names.
const char* toString(SipFax fax);
// The account's choice of that name; T.38 preferred for any other.
SipFax sipFaxNamed(const QString& name);
// Whether the account's calls may carry a fax as T.38 packets.
bool carriesT38(const SipAccount& account);
// Whether the account can carry the calls it asks for: SRTP needs the TLS transport, since its
// keys travel in the SDP.
bool canCarrySecureCalls(const SipAccount& account);
// "registered", "registration refused: 403", "no answer from the registrar", ...
QString registrationText(SipRegistration state, int statusCode);

// The caller ID of an INVITE's From header: the number is the address's user part, the name its
// display name with the quotes taken off.
struct SipCaller
{
    QString m_strNumber;
    QString m_strName;
};
SipCaller callerFromHeader(const std::string& displayName, const std::string& user);

// How the far end's final answer to the system's INVITE reads to the layers above: busy
// (486, 600, 603), no answer (408, 480, 487) or a failure (404, 503, anything else).
LineDisconnectMode disconnectModeForStatus(std::uint16_t statusCode);

// The request URI the system dials for a number: a number that is a SIP address already goes
// as it is; any other gets the account's domain. Characters outside the user part's safe set are
// dropped, so a number can never add parameters or headers of its own.
std::string dialUri(const std::string& number, const std::string& domain);

// The SDP with an a=rtpmap line for every static G.711 payload type (0 PCMU, 8 PCMA) that an
// audio section lists without one, as RFC 3551 allows and some gateways send; otherwise as it is.
std::string withStaticRtpmaps(std::string_view sdp);

// SDES (RFC 4568): the master key of one direction of an SRTP stream, as an a=crypto attribute
// names it. Only the AES counter mode suites with HMAC-SHA1 are taken, with one key and no
// session parameters; a line with a key index (MKI) or parameters that change the stream is
// not.
enum class SrtpSuite
{
    AesCm128HmacSha1_80,
    AesCm128HmacSha1_32,
};
inline constexpr std::size_t kSrtpMasterKeyBytes = 30; // a 16-byte key and a 14-byte salt

struct SdesCrypto
{
    unsigned m_nTag = 1;
    SrtpSuite m_suite = SrtpSuite::AesCm128HmacSha1_80;
    std::array<std::uint8_t, kSrtpMasterKeyBytes> m_key{};
};
const char* toString(SrtpSuite suite);
// The value of an a=crypto attribute (after "crypto:"); nullopt when it is malformed or names
// what this line does not take.
std::optional<SdesCrypto> readCryptoAttribute(std::string_view value);
// The value of the a=crypto attribute that offers or answers with a key.
std::string cryptoAttribute(const SdesCrypto& crypto);
