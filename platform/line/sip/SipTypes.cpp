/*
 * Converts between the SIP line's values and their text: names of settings, registration states,
 * callers, dialled addresses and parts of an SDP. The functions keep no state, and each result
 * depends on the arguments alone. The SDP part works on views of the caller's text:
 * withStaticRtpmaps goes through a body line by line, while readCryptoAttribute takes a single
 * attribute value apart field by field and cryptoAttribute writes one. Input that does not fit
 * gets a fallback value, or nullopt from readCryptoAttribute.
 */
#include "platform/line/sip/SipTypes.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <vector>

const char* toString(SipTransport transport)
{
    switch (transport) {
    case SipTransport::Udp:
        return "udp";
    case SipTransport::Tcp:
        return "tcp";
    case SipTransport::Tls:
        return "tls";
    }
    // Reached only by a value outside the enumeration.
    return "udp";
}

const char* toString(SipSrtp srtp)
{
    return srtp == SipSrtp::Required ? "required" : "off";
}

const char* toString(SipFax fax)
{
    switch (fax) {
    case SipFax::T38Preferred:
        return "t38-preferred";
    case SipFax::T38Only:
        return "t38-only";
    case SipFax::AudioOnly:
        return "audio-only";
    }
    return "t38-preferred";
}

// Compares with the names toString gives, so both directions share one spelling; " AUDIO-ONLY "
// gives AudioOnly. T38Preferred is not looked for, because its own name, an empty one and an
// unknown one all end at the fallback.
SipFax sipFaxNamed(const QString& name)
{
    for (const SipFax fax : {SipFax::T38Only, SipFax::AudioOnly})
        if (name.trimmed().compare(QLatin1String(toString(fax)), Qt::CaseInsensitive) == 0)
            return fax;
    return SipFax::T38Preferred;
}

bool carriesT38(const SipAccount& account)
{
    return account.m_fax != SipFax::AudioOnly && account.m_srtp == SipSrtp::Off;
}

// The SRTP keys travel in the SDP, readable to whoever can read the signalling, so required SRTP
// needs TLS. With SRTP off each transport will do.
bool canCarrySecureCalls(const SipAccount& account)
{
    return account.m_srtp == SipSrtp::Off || account.m_transport == SipTransport::Tls;
}

// The status code matters only for Refused, where it goes into the text: 403 gives "registration
// refused: 403".
QString registrationText(SipRegistration state, int statusCode)
{
    switch (state) {
    case SipRegistration::Unregistered:
        return QStringLiteral("not registered");
    case SipRegistration::Registering:
        return QStringLiteral("registering");
    case SipRegistration::Registered:
        return QStringLiteral("registered");
    case SipRegistration::Refused:
        return QStringLiteral("registration refused: %1").arg(statusCode);
    case SipRegistration::NoAnswer:
        return QStringLiteral("no answer from the registrar");
    }
    return {};
}

SipCaller callerFromHeader(const std::string& displayName, const std::string& user)
{
    QString name =
        QString::fromUtf8(displayName.data(), static_cast<qsizetype>(displayName.size())).trimmed();
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // The outer pair goes first, then the escaped quotes inside are restored: "Front \"A\" Desk"
    // in quotes becomes Front "A" Desk.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return {QString::fromUtf8(user.data(), static_cast<qsizetype>(user.size())), name};
}

LineDisconnectMode disconnectModeForStatus(std::uint16_t statusCode)
{
    // By SIP's own codes: 486 is busy here, 600 busy everywhere and 603 declined; 408 is a
    // timeout, 480 temporarily unavailable and 487 a request ended before an answer.
    switch (statusCode) {
    case 486:
    case 600:
    case 603:
        return LineDisconnectMode::Busy;
    case 408:
    case 480:
    case 487:
        return LineDisconnectMode::NoAnswer;
    default:
        return LineDisconnectMode::Unreachable;
    }
}

// Builds the address from a typed number or a full one. "12 34/56" keeps only its digits and goes
// to `domain`, while "sip:200@pbx:5070" brings its own host and gives "sip:200@pbx:5070". Dropping
// the other characters keeps spaces, brackets and line ends out of the user part.
std::string dialUri(const std::string& number, const std::string& domain)
{
    std::string wanted = number;
    if (wanted.rfind("sip:", 0) == 0)
        wanted.erase(0, 4);
    std::string user;
    std::string host = domain;
    if (const auto at = wanted.find('@'); at != std::string::npos) {
        host.clear();
        // Colon and square brackets stay, for a port and an IPv6 address.
        for (char c : wanted.substr(at + 1)) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')
                host.push_back(c);
        }
        // Leaves just the user part for the loop below.
        wanted.resize(at);
    }
    // The unreserved characters of a user part, and the '+' and '*' a telephone number uses.
    for (char c : wanted) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' ||
            c == '*' || c == '+')
            user.push_back(c);
    }
    return "sip:" + user + "@" + host;
}

namespace {

// The lines of an SDP, each without its line end.
std::vector<std::string_view> sdpLines(std::string_view sdp)
{
    std::vector<std::string_view> lines;
    while (!sdp.empty()) {
        const auto end = sdp.find('\n');
        std::string_view line = sdp.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // A last line without a line end takes all that remains, which ends the loop.
        sdp.remove_prefix(end == std::string_view::npos ? sdp.size() : end + 1);
    }
    return lines;
}

} // namespace

// Adds the rtpmap lines that SDP lets a writer leave out for the static types 0 and 8. For
// "m=audio 4000 RTP/AVP 0 8 101" with "a=rtpmap:8 PCMA/8000", both types are noted, 8 is struck
// off, and "a=rtpmap:0 PCMU/8000" is added at the section's end. Line ends come out as CRLF.
std::string withStaticRtpmaps(std::string_view sdp)
{
    const auto lines = sdpLines(sdp);
    std::string out;
    // The static types the audio section in hand lists, less those it maps itself.
    std::vector<std::string> unmapped;
    const auto closeSection = [&] {
        for (const std::string& pt : unmapped)
            out += "a=rtpmap:" + pt + (pt == "0" ? " PCMU/8000\r\n" : " PCMA/8000\r\n");
        unmapped.clear();
    };
    for (const std::string_view line : lines) {
        if (line.rfind("m=", 0) == 0) {
            // Must run before the new m= line is written, or the added lines would land in the
            // wrong section.
            closeSection();
            if (line.rfind("m=audio ", 0) == 0) {
                // m=audio PORT PROTO FORMAT...
                std::size_t field = 0;
                std::size_t at = 0;
                while (at < line.size()) {
                    const auto next = std::min(line.find(' ', at), line.size());
                    const std::string_view word = line.substr(at, next - at);
                    // Fields 0 to 2 are "m=audio", the port and the protocol, so a port of 0 is
                    // not taken for payload type 0.
                    if (field++ >= 3 && (word == "0" || word == "8"))
                        unmapped.emplace_back(word);
                    at = next + 1;
                }
            }
        } else if (line.rfind("a=rtpmap:", 0) == 0) {
            const std::string_view rest = line.substr(9);
            const std::string pt(rest.substr(0, rest.find(' ')));
            std::erase(unmapped, pt);
        }
        out.append(line);
        out += "\r\n";
    }
    // No m= line follows the last section, so it is closed here.
    closeSection();
    return out;
}

const char* toString(SrtpSuite suite)
{
    return suite == SrtpSuite::AesCm128HmacSha1_32 ? "AES_CM_128_HMAC_SHA1_32"
                                                   : "AES_CM_128_HMAC_SHA1_80";
}

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The next field of an attribute's value, its white space skipped before and after.
std::string_view nextField(std::string_view& rest)
{
    while (!rest.empty() && isWhiteSpace(rest.front()))
        rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !isWhiteSpace(rest[end]))
        ++end;
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    // Leaves `rest` empty after the last field even when white space trails, which is how
    // readCryptoAttribute tells that no session parameters follow.
    while (!rest.empty() && isWhiteSpace(rest.front()))
        rest.remove_prefix(1);
    return field;
}

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Reads "TAG SUITE inline:KEY" with an optional lifetime. The caller gets either a complete key or
// nullopt, never a partly filled result.
std::optional<SdesCrypto> readCryptoAttribute(std::string_view value)
{
    std::string_view rest = value;
    const std::string_view tag = nextField(rest);
    const std::string_view suite = nextField(rest);
    const std::string_view keyParams = nextField(rest);
    // Session parameters (key derivation rate, unencrypted or unauthenticated streams, ...)
    // change the stream in ways this line does not follow.
    if (!rest.empty() || !allDigits(tag) || tag.size() > 9)
        return std::nullopt;
    SdesCrypto crypto;
    // At most nine digits were let through, so the value stays below 1000000000, fits an unsigned
    // and cannot make stoul throw.
    crypto.m_nTag = static_cast<unsigned>(std::stoul(std::string(tag)));
    if (suite == "AES_CM_128_HMAC_SHA1_80")
        crypto.m_suite = SrtpSuite::AesCm128HmacSha1_80;
    else if (suite == "AES_CM_128_HMAC_SHA1_32")
        crypto.m_suite = SrtpSuite::AesCm128HmacSha1_32;
    else
        return std::nullopt;
    // One key ("inline:" key-salt ["|" lifetime]); several keys need key indexes (MKI), which
    // libre's SRTP does not read.
    constexpr std::string_view kInline = "inline:";
    if (keyParams.substr(0, kInline.size()) != kInline ||
        keyParams.find(';') != std::string_view::npos)
        return std::nullopt;
    std::string_view keyInfo = keyParams.substr(kInline.size());
    const std::size_t bar = keyInfo.find('|');
    const std::string_view keySalt = keyInfo.substr(0, bar);
    if (bar != std::string_view::npos) {
        // The lifetime is checked but not kept: "2^31" and "1000" pass, while "2^31|1:4" leaves
        // "31|1:4", which is not all digits, and is refused.
        std::string_view lifetime = keyInfo.substr(bar + 1);
        if (lifetime.substr(0, 2) == "2^")
            lifetime.remove_prefix(2);
        if (!allDigits(lifetime)) // a second '|' or a ':' is a key index
            return std::nullopt;
    }
    // Without the abort option Qt skips invalid characters, and a damaged key could still decode
    // to something.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(keySalt.data(), static_cast<qsizetype>(keySalt.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    // The copy below has no bound of its own and relies on this exact length.
    if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(kSrtpMasterKeyBytes))
        return std::nullopt;
    std::copy(decoded.decoded.begin(), decoded.decoded.end(), crypto.m_key.begin());
    return crypto;
}

// Writes a single key without lifetime or session parameters, a form readCryptoAttribute reads
// back as long as the tag has at most nine digits.
std::string cryptoAttribute(const SdesCrypto& crypto)
{
    const QByteArray key = QByteArray(reinterpret_cast<const char*>(crypto.m_key.data()),
                                      static_cast<qsizetype>(crypto.m_key.size()))
                               .toBase64();
    return std::to_string(crypto.m_nTag) + " " + toString(crypto.m_suite) +
           " inline:" + key.toStdString();
}
