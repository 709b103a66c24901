/*
 * Reads and writes the T.38 section of an SDP body as plain text. readT38Media splits the body
 * into lines, finds the image section and fills a SipT38Media from its attributes; agreedT38Media
 * bounds those values by this side's limits, and answeredT38Media then puts this side's own sizes
 * back for the reply. withT38Media turns such a value into SDP lines again. The line and word
 * helpers return views into the caller's text, which must outlive them. No state is kept between
 * calls.
 */
#include "platform/line/sip/SipT38.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr int kT38MaxBuffer = 2000;

// A line end at the very end adds no empty line, while blank lines inside the body come back as
// empty views: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// Runs of spaces count as one separator, so "image  4000 udptl" gives three words. Tabs do not
// separate.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        line.remove_prefix(start);
        const auto end = line.find(' ');
        words.push_back(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    return words;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves digits, which already have it,
    // as they are.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// Takes only text that is a number from end to end: empty text, "-1", "512 bytes" and a value too
// large for an int all give nullopt.
std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// The address of a "c=IN IP4 address" line.
std::string connectionAddress(std::string_view line)
{
    const auto words = wordsOf(line.substr(2));
    return words.size() >= 3 ? std::string(words[2]) : std::string();
}

// An attribute without a colon has its whole text as the name and an empty value. Of the named
// choices, a rate management other than localTCF counts as transferred, and an unknown error
// correction as none.
void readAttribute(std::string_view attribute, SipT38Media& media)
{
    const auto colon = attribute.find(':');
    const std::string_view name = attribute.substr(0, colon);
    const std::string_view value =
        colon == std::string_view::npos ? std::string_view() : attribute.substr(colon + 1);
    // When the value is no number, the numeric branches below do not match and the value already
    // in `media` stays.
    const auto n = number(value);
    if (equalNoCase(name, "T38FaxVersion") && n)
        media.m_options.version = std::min(*n, 3);
    else if (equalNoCase(name, "T38MaxBitRate") && n)
        media.m_options.maxBitRate = *n;
    else if (equalNoCase(name, "T38FaxRateManagement"))
        media.m_options.rateManagement = equalNoCase(value, "localTCF")
                                             ? kx::dsp::T38Options::RateManagement::LocalTcf
                                             : kx::dsp::T38Options::RateManagement::TransferredTcf;
    else if (equalNoCase(name, "T38FaxMaxBuffer") && n)
        media.m_options.maxBuffer = *n;
    else if (equalNoCase(name, "T38FaxMaxDatagram") && n)
        media.m_options.maxDatagram = *n;
    else if (equalNoCase(name, "T38FaxUdpEC"))
        media.m_errorCorrection = equalNoCase(value, "t38UDPFEC") ? CUdptl::ErrorCorrection::Fec
                                  : equalNoCase(value, "t38UDPRedundancy")
                                      ? CUdptl::ErrorCorrection::Redundancy
                                      : CUdptl::ErrorCorrection::None;
}

// Whether an m= line is of the given media with a port, and for image, UDPTL T.38.
bool isMediaLine(std::string_view line, std::string_view kind, std::uint16_t* port = nullptr)
{
    if (!line.starts_with("m="))
        return false;
    const auto words = wordsOf(line.substr(2));
    if (words.size() < 3 || !equalNoCase(words[0], kind))
        return false;
    // The port may carry a count, as in "4000/2"; only the part before the slash is read.
    const auto value = number(words[1].substr(0, words[1].find('/')));
    if (!value || *value == 0 || *value > 65535)
        return false;
    if (kind == "image" &&
        !(equalNoCase(words[2], "udptl") && words.size() >= 4 && equalNoCase(words[3], "t38")))
        return false;
    // Written only once the whole line has matched, so a refused line leaves the caller's port
    // alone.
    if (port)
        *port = static_cast<std::uint16_t>(*value);
    return true;
}

} // namespace

// Address and port stay unset: agreedT38Media needs only the limits, and withT38Media takes its
// port as an argument.
SipT38Media offeredT38Media()
{
    SipT38Media media;
    media.m_options.version = 0;
    media.m_options.maxBitRate = 14400;
    media.m_options.maxBuffer = kT38MaxBuffer;
    media.m_options.maxDatagram = kT38MaxDatagram;
    return media;
}

std::optional<SipT38Media> readT38Media(std::string_view sdp)
{
    // Defaults that T.38 gives attributes a far end leaves out.
    SipT38Media media;
    media.m_options.maxBitRate = 14400;
    media.m_options.maxBuffer = kT38MaxBuffer;
    media.m_options.maxDatagram = 512;
    // SipT38Media itself starts with redundancy, so a far end that names no error correction needs
    // this set to none.
    media.m_errorCorrection = CUdptl::ErrorCorrection::None;
    std::string sessionAddress;
    bool inSession = true, inImage = false, found = false;
    for (const std::string_view line : linesOf(sdp)) {
        if (line.starts_with("m=")) {
            // The next media line ends the image section; reading on would let a later section's
            // lines overwrite its values.
            if (found)
                break;
            inSession = false;
            // An image line with port 0 or another protocol does not match, so the search goes on
            // to later media.
            inImage = isMediaLine(line, "image", &media.m_nPort);
            found = inImage;
        } else if (line.starts_with("c=")) {
            // The session's connection, or the image media's own; not another media's.
            if (inImage)
                media.m_strAddress = connectionAddress(line);
            else if (inSession)
                sessionAddress = connectionAddress(line);
        } else if (inImage && line.starts_with("a=")) {
            readAttribute(line.substr(2), media);
        }
    }
    if (!found)
        return std::nullopt;
    // The session's address serves an image section that has no usable c= line of its own; a c=
    // line under other media never gets here.
    if (media.m_strAddress.empty())
        media.m_strAddress = sessionAddress;
    if (media.m_strAddress.empty())
        return std::nullopt;
    return media;
}

bool hasAudioMedia(std::string_view sdp)
{
    const auto lines = linesOf(sdp);
    return std::any_of(lines.begin(), lines.end(),
                       [](std::string_view line) { return isMediaLine(line, "audio"); });
}

// Starts from the far end's values, so its address, port and rate management carry over. An offer
// of version 3 at 33600 bit/s becomes version 0 at 14400; a bit rate of 0 becomes 2400.
SipT38Media agreedT38Media(const SipT38Media& theirs)
{
    const SipT38Media ours = offeredT38Media();
    SipT38Media agreed = theirs;
    agreed.m_options.version = std::min(theirs.m_options.version, ours.m_options.version);
    agreed.m_options.maxBitRate =
        std::clamp(theirs.m_options.maxBitRate, 2400, ours.m_options.maxBitRate);
    // What this side sends must fit what the far end takes.
    agreed.m_options.maxBuffer = std::clamp(theirs.m_options.maxBuffer, 200, kT38MaxBuffer);
    // A far end that takes 512 bytes keeps 512, and one that takes 4000 is sent at most 1400.
    agreed.m_options.maxDatagram = std::clamp(theirs.m_options.maxDatagram, 100, kT38MaxDatagram);
    // CUdptl sends FEC as redundancy anyway, so the agreed value names what really goes out. None
    // and redundancy pass unchanged.
    if (theirs.m_errorCorrection == CUdptl::ErrorCorrection::Fec)
        agreed.m_errorCorrection = CUdptl::ErrorCorrection::Redundancy;
    return agreed;
}

// The sizes in an SDP tell the other end what its writer takes, so the answer states this side's
// and not the bounded ones that agreedT38Media keeps for sending. Address and port are still the
// far end's here; withT38Media writes neither.
SipT38Media answeredT38Media(const SipT38Media& theirs)
{
    SipT38Media answer = agreedT38Media(theirs);
    answer.m_options.maxBuffer = kT38MaxBuffer;
    answer.m_options.maxDatagram = kT38MaxDatagram;
    return answer;
}

std::string withT38Media(std::string_view sdp, const SipT38Media& t38, std::uint16_t port)
{
    // The session's lines; the media's connection line moves up where the session has none.
    const auto lines = linesOf(sdp);
    const auto media = std::find_if(lines.begin(), lines.end(),
                                    [](std::string_view line) { return line.starts_with("m="); });
    // Only the lines before the first m= belong to the session. Without any m= line `media` is the
    // end, and the whole body is kept as session lines.
    const bool connected = std::any_of(
        lines.begin(), media, [](std::string_view line) { return line.starts_with("c="); });
    const auto connection = std::find_if(
        media, lines.end(), [](std::string_view line) { return line.starts_with("c="); });
    std::string out;
    for (auto line = lines.begin(); line != media; ++line) {
        if (line->empty())
            continue;
        // SDP wants the connection line ahead of the timing line. It has to be copied here, since
        // the media section it stood in is dropped and the body would otherwise name no address.
        if (line->starts_with("t=") && !connected && connection != lines.end())
            out.append(*connection).append("\r\n");
        out.append(*line).append("\r\n");
    }
    const kx::dsp::T38Options& options = t38.m_options;
    const char* errorCorrection =
        t38.m_errorCorrection == CUdptl::ErrorCorrection::None  ? "t38UDPNoEC"
        : t38.m_errorCorrection == CUdptl::ErrorCorrection::Fec ? "t38UDPFEC"
                                                                : "t38UDPRedundancy";
    // Nothing from `media` onwards was copied, so this section takes the place of all the old
    // ones.
    out += "m=image " + std::to_string(port) + " udptl t38\r\n";
    out += "a=T38FaxVersion:" + std::to_string(options.version) + "\r\n";
    out += "a=T38MaxBitRate:" + std::to_string(options.maxBitRate) + "\r\n";
    out += std::string("a=T38FaxRateManagement:") +
           (options.rateManagement == kx::dsp::T38Options::RateManagement::LocalTcf
                ? "localTCF"
                : "transferredTCF") +
           "\r\n";
    out += "a=T38FaxMaxBuffer:" + std::to_string(options.maxBuffer) + "\r\n";
    out += "a=T38FaxMaxDatagram:" + std::to_string(options.maxDatagram) + "\r\n";
    out += std::string("a=T38FaxUdpEC:") + errorCorrection + "\r\n";
    return out;
}
