/*
 * Converts fonts between three forms: the 60-byte record, LOGFONT and QFont. FromBytes and ToBytes
 * copy every field at its fixed offset, while the QFont functions carry over only size, weight,
 * style flags and face. A trip through QFont therefore resets the other fields to 0.
 */
#include "platform/win/ui/LogFont.h"

#include <cstdlib>
#include <cstring>

namespace {

// Five 4-byte values and eight single bytes come before the face name: 20 + 8 = 28, and 28 + 32
// gives kSize.
constexpr std::size_t kFaceOffset = 28;
constexpr std::size_t kFaceWidth = 32;

std::int32_t readInt(const std::array<BYTE, LOGFONT::kSize>& b, std::size_t at)
{
    // Each byte is widened to unsigned before the shift, so the top byte cannot overflow a signed
    // int. F4 FF FF FF reads as -12.
    return static_cast<std::int32_t>(
        static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) |
        (static_cast<DWORD>(b[at + 2]) << 16) | (static_cast<DWORD>(b[at + 3]) << 24));
}

void writeInt(std::array<BYTE, LOGFONT::kSize>& b, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<DWORD>(value);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

} // namespace

LOGFONT LOGFONT::FromBytes(const std::array<BYTE, kSize>& b)
{
    LOGFONT lf;
    lf.lfHeight = readInt(b, 0);
    lf.lfWidth = readInt(b, 4);
    lf.lfEscapement = readInt(b, 8);
    lf.lfOrientation = readInt(b, 12);
    lf.lfWeight = readInt(b, 16);
    lf.lfItalic = b[20];
    lf.lfUnderline = b[21];
    lf.lfStrikeOut = b[22];
    lf.lfCharSet = b[23];
    lf.lfOutPrecision = b[24];
    lf.lfClipPrecision = b[25];
    lf.lfQuality = b[26];
    lf.lfPitchAndFamily = b[27];
    const char* face = reinterpret_cast<const char*>(b.data() + kFaceOffset);
    // The length is capped at the field's width, since a name that fills all 32 bytes has no
    // terminating zero.
    lf.lfFaceName.assign(face, strnlen(face, kFaceWidth));
    return lf;
}

std::array<BYTE, LOGFONT::kSize> LOGFONT::ToBytes() const
{
    std::array<BYTE, kSize> b{};
    writeInt(b, 0, lfHeight);
    writeInt(b, 4, lfWidth);
    writeInt(b, 8, lfEscapement);
    writeInt(b, 12, lfOrientation);
    writeInt(b, 16, lfWeight);
    b[20] = lfItalic;
    b[21] = lfUnderline;
    b[22] = lfStrikeOut;
    b[23] = lfCharSet;
    b[24] = lfOutPrecision;
    b[25] = lfClipPrecision;
    b[26] = lfQuality;
    b[27] = lfPitchAndFamily;
    // At most 31 bytes are copied into the zeroed array, so the name always ends in a zero.
    std::memcpy(b.data() + kFaceOffset, lfFaceName.data(),
                std::min(lfFaceName.size(), kFaceWidth - 1));
    return b;
}

std::optional<QFont> QFontFromLogFont(const LOGFONT& lf)
{
    if (lf.lfHeight == 0)
        return std::nullopt;
    QFont font;
    if (!lf.lfFaceName.empty())
        font.setFamily(QString::fromStdString(lf.lfFaceName));
    // The sign is dropped: heights of -12 and 12 both give 12 pixels.
    font.setPixelSize(std::abs(lf.lfHeight));
    font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

LOGFONT LogFontFromQFont(const QFont& font)
{
    LOGFONT lf;
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dots per inch and
    // rounded: 11 points give 14.67, stored as -15.
    const int pixels = font.pixelSize() > 0
                           ? font.pixelSize()
                           : static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    lf.lfHeight = -pixels;
    lf.lfWeight = font.bold() ? 700 : 400;
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfFaceName = font.family().toStdString().substr(0, 31);
    return lf;
}
