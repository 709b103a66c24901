/*
 * Chooses a sample format from a modem's list and converts voice data both ways. The list is
 * parsed, then the best entry chosen, and its format drives decoding and encoding. Received bytes
 * must pass CModemDleReader before they are decoded, since a doubled DLE would shift the byte
 * pairs of 16-bit samples; in sending, encoding comes first and shielding last. What is carried
 * between reads is the reader's waiting DLE and the incomplete sample left in the caller's buffer.
 */
#include "platform/line/modem/ModemVoice.h"

#include <QRegularExpression>
#include <spandsp.h>

namespace {

// Recognises a format by words in its name, with bits as the width field, or 0 if the line had
// none. A name that fits none, such as a compressed coding, gives nullopt and the format is left
// out.
std::optional<ModemSampleFormat> formatOfName(const QString& name, int bits)
{
    const QString upper = name.toUpper();
    if (upper.contains(u"ULAW") || upper.contains(u"MU-LAW") || upper.contains(u"U-LAW"))
        return ModemSampleFormat::MuLaw;
    if (upper.contains(u"ALAW") || upper.contains(u"A-LAW"))
        return ModemSampleFormat::ALaw;
    const bool linear = upper.contains(u"PCM") || upper.contains(u"LINEAR");
    if (!linear)
        return std::nullopt;
    // The vendor form names the width ("16-BIT LINEAR"); V.253's gives it as a field.
    if (upper.contains(u"16-BIT") || (bits == 16 && !upper.contains(u"8-BIT")))
        return upper.contains(u"UNSIGNED") ? std::nullopt
                                           : std::optional(ModemSampleFormat::Signed16);
    // "UNSIGNED" contains "SIGNED", so both are tested. "8-BIT LINEAR" says nothing of a sign and
    // is taken as unsigned; "SIGNED PCM" with 8 bits is refused.
    if (upper.contains(u"8-BIT") || bits == 8)
        return upper.contains(u"SIGNED") && !upper.contains(u"UNSIGNED")
                   ? std::nullopt
                   : std::optional(ModemSampleFormat::Unsigned8);
    return std::nullopt;
}

// Lower is better.
int rank(ModemSampleFormat format)
{
    switch (format) {
    case ModemSampleFormat::Signed16:
        return 0;
    case ModemSampleFormat::MuLaw:
        return 1;
    case ModemSampleFormat::ALaw:
        return 2;
    case ModemSampleFormat::Unsigned8:
        return 3;
    }
    return 4;
}

} // namespace

std::vector<ModemVoiceFormat> parseModemVoiceFormats(const std::vector<QString>& lines)
{
    // id,"name"[,bits[,tm,(rates)...]]
    static const QRegularExpression entry(
        QStringLiteral(R"re(^\s*(\d+)\s*,\s*"([^"]*)"\s*(?:,\s*(\d+))?(.*)$)re"));
    static const QRegularExpression rates(QStringLiteral(R"re(\(([^)]*)\))re"));
    std::vector<ModemVoiceFormat> formats;
    for (const QString& line : lines) {
        // In 128,"8-BIT LINEAR",(8000) no digit follows the comma, so the width stays empty and
        // ",(8000)" is left for the rates. In 1,"UNSIGNED PCM",8,0,(7200,8000) the width is 8.
        // Lines of another shape are skipped.
        const auto match = entry.match(line);
        if (!match.hasMatch())
            continue;
        const int bits = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
        // The first bracketed list is the sample rates; none given: the modem's only one, 8000.
        const auto rateList = rates.match(match.captured(4));
        if (rateList.hasMatch()) {
            bool at8000 = false;
            for (const QString& rate : rateList.captured(1).split(u',')) {
                const QString range = rate.trimmed();
                // A rate may be a range: 7200-11025 includes 8000 and is accepted. Text that is no
                // number reads as 0 and does not match.
                const qsizetype dash = range.indexOf(u'-');
                if (dash < 0
                        ? range.toInt() == 8000
                        : range.left(dash).toInt() <= 8000 && range.mid(dash + 1).toInt() >= 8000)
                    at8000 = true;
            }
            if (!at8000)
                continue;
        }
        if (auto format = formatOfName(match.captured(2), bits))
            formats.push_back({match.captured(1).toInt(), *format});
    }
    return formats;
}

std::optional<ModemVoiceFormat> chooseModemVoiceFormat(const std::vector<ModemVoiceFormat>& formats)
{
    std::optional<ModemVoiceFormat> best;
    // Only a strictly better rank replaces the choice, so of two equal formats the one the modem
    // listed first stays. An empty list gives nullopt.
    for (const ModemVoiceFormat& format : formats)
        if (!best || rank(format.m_format) < rank(best->m_format))
            best = format;
    return best;
}

int modemBytesPerSample(ModemSampleFormat format)
{
    return format == ModemSampleFormat::Signed16 ? 2 : 1;
}

void decodeModemSamples(ModemSampleFormat format, QByteArray& data,
                        std::vector<std::int16_t>& samples)
{
    // Unsigned bytes matter here: a low byte of 0x80 read as a signed char would be negative and
    // overwrite the high byte when the two are joined.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    // Five bytes of 16-bit data give 5 - 1 = 4, so two samples are decoded and one byte waits. The
    // samples are added to those already in the vector.
    const qsizetype whole = data.size() - data.size() % modemBytesPerSample(format);
    switch (format) {
    case ModemSampleFormat::Signed16:
        for (qsizetype i = 0; i < whole; i += 2)
            samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        break;
    case ModemSampleFormat::Unsigned8:
        // Moves the silence at 128 to 0 and widens to 16 bits: 0 becomes -32768 and 255 becomes
        // 32512, so the result always fits.
        for (qsizetype i = 0; i < whole; ++i)
            samples.push_back(static_cast<std::int16_t>((bytes[i] - 128) * 256));
        break;
    case ModemSampleFormat::MuLaw:
        for (qsizetype i = 0; i < whole; ++i)
            samples.push_back(ulaw_to_linear(bytes[i]));
        break;
    case ModemSampleFormat::ALaw:
        for (qsizetype i = 0; i < whole; ++i)
            samples.push_back(alaw_to_linear(bytes[i]));
        break;
    }
    // This comes last because bytes points into data.
    data.remove(0, whole);
}

QByteArray encodeModemSamples(ModemSampleFormat format, const std::int16_t* samples, int count)
{
    QByteArray data;
    data.reserve(count * modemBytesPerSample(format));
    for (int i = 0; i < count; ++i) {
        const std::int16_t s = samples[i];
        switch (format) {
        case ModemSampleFormat::Signed16:
            data.append(static_cast<char>(s & 0xff));
            data.append(static_cast<char>((s >> 8) & 0xff));
            break;
        case ModemSampleFormat::Unsigned8:
            // The high byte runs from -128 to 127, so adding 128 gives 0 to 255, with 0 becoming
            // 0x80. The low eight bits are lost.
            data.append(static_cast<char>((s >> 8) + 128));
            break;
        case ModemSampleFormat::MuLaw:
            data.append(static_cast<char>(linear_to_ulaw(s)));
            break;
        case ModemSampleFormat::ALaw:
            data.append(static_cast<char>(linear_to_alaw(s)));
            break;
        }
    }
    return data;
}

QByteArray shieldModemData(const QByteArray& data)
{
    QByteArray shielded;
    // The reserve is only an estimate of how many DLEs there are; append grows the array when
    // there are more.
    shielded.reserve(data.size() + data.size() / 64 + 2);
    for (const char c : data) {
        shielded.append(c);
        if (c == kModemDle)
            shielded.append(kModemDle);
    }
    return shielded;
}

// The bytes 41 10 10 42 10 03 4F 4B give the data 41 10 42, then the end, with "OK" as the rest.
CModemDleReader::Chunk CModemDleReader::read(const QByteArray& bytes)
{
    Chunk chunk;
    chunk.m_data.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (m_bDlePending) {
            // The flag is cleared whatever follows, so each DLE pairs with just one byte: three in
            // a row give one data byte and one still waiting.
            m_bDlePending = false;
            if (c == kModemDle) {
                chunk.m_data.append(c);
            } else if (c == kModemEtx) {
                chunk.m_bEnded = true;
                // The rest is copied as it came, because DLE has no special meaning in
                // command-mode text.
                chunk.m_rest = bytes.mid(i + 1);
                return chunk;
            } else {
                chunk.m_events.push_back(c);
            }
        } else if (c == kModemDle) {
            m_bDlePending = true;
        } else {
            chunk.m_data.append(c);
        }
    }
    return chunk;
}
