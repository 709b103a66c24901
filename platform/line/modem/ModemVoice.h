// The voice data of a V.253 modem as the modem line reads and writes it: the sample formats a
// modem offers (AT+VSM=?), their conversion to and from the line's 16-bit linear samples, and the
// DLE shielding of the data stream both ways.
//
// In voice data mode every byte is a sample byte except DLE (0x10): DLE DLE is one 0x10 byte of
// data, DLE ETX ends the stream, and DLE followed by any other character is an event the modem
// reports (a touch-tone digit, busy tone, silence) or a command the host gives (DLE ! to stop).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr char kModemDle = 0x10;
inline constexpr char kModemEtx = 0x03;

enum class ModemSampleFormat
{
    Signed16,  // 16-bit signed linear, low byte first
    Unsigned8, // 8-bit unsigned linear, 0x80 the silence
    MuLaw,     // 8-bit G.711 mu-law
    ALaw,      // 8-bit G.711 A-law
};

// One format a modem listed: its number for AT+VSM and what it is.
struct ModemVoiceFormat
{
    int m_nId = 0;
    ModemSampleFormat m_format = ModemSampleFormat::Signed16;
};

// The formats of an AT+VSM=? answer (one per line: id,"name",... in V.253's form, or the vendor
// form id,"8-BIT LINEAR",(8000)) that this line can use at 8000 samples a second, in the order of
// the modem's list.
std::vector<ModemVoiceFormat> parseModemVoiceFormats(const std::vector<QString>& lines);
// The best of them for the line: 16-bit linear, then the G.711 laws, then 8-bit linear.
std::optional<ModemVoiceFormat>
chooseModemVoiceFormat(const std::vector<ModemVoiceFormat>& formats);

int modemBytesPerSample(ModemSampleFormat format);
// Decodes the whole samples data begins with and takes them out of it: the bytes of a sample
// that a read cut in two stay in data, for the next read to complete.
void decodeModemSamples(ModemSampleFormat format, QByteArray& data,
                        std::vector<std::int16_t>& samples);
QByteArray encodeModemSamples(ModemSampleFormat format, const std::int16_t* samples, int count);

// DLE and the character after it: an event, or a command to the modem (DLE ! stops the stream).
inline QByteArray modemDleCode(char c)
{
    return QByteArray(1, kModemDle) + c;
}

// Doubles every DLE of the data, so that the modem takes it as data.
QByteArray shieldModemData(const QByteArray& data);

// Splits what the modem sends in voice data mode into data and events. A DLE at the end of one
// read waits for the byte of the next.
class CModemDleReader
{
public:
    struct Chunk
    {
        QByteArray m_data;          // unshielded sample bytes
        std::vector<char> m_events; // the characters after DLE, in order, ETX not among them
        bool m_bEnded = false;      // DLE ETX came: the modem is back in command mode
        QByteArray m_rest;          // what came after DLE ETX: the modem's command-mode text
    };
    Chunk read(const QByteArray& bytes);
    // A stream that ended: the next one starts without a DLE waiting.
    void reset() { m_bDlePending = false; }

private:
    bool m_bDlePending = false;
};
