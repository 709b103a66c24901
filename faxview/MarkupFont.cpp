#include "faxview/MarkupFont.h"

#include "platform/kxhelp/kxhelp.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>
#include <cstring>

namespace markupfont {

namespace {

constexpr LONG kDefaultHeight = -16;
constexpr LONG kNormalWeight = 400;

void SetFace(LOGFONT& font, const QString& face)
{
    const QByteArray bytes = face.toUtf8().left(LF_FACESIZE - 1);
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::memcpy(font.lfFaceName, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

LOGFONT ReadOrDefault()
{
    LOGFONT font{};
    if (kxhelpGetFont(kSetting, &font, sizeof(font)) && font.lfHeight != 0)
        return font;
    font = LOGFONT{};
    font.lfHeight = kDefaultHeight;
    font.lfWeight = kNormalWeight;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    SetFace(font, QStringLiteral("Arial"));
    Write(font);
    return font;
}

LOGFONT ReadOrSystem()
{
    LOGFONT font{};
    if (kxhelpGetFont(kSetting, &font, sizeof(font)) && font.lfHeight != 0)
        return font;
    font = FromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    font.lfWidth = 0;
    return font;
}

void Write(const LOGFONT& font)
{
    kxhelpSetFont(kSetting, &font, sizeof(font));
}

QFont ToQFont(const LOGFONT& font, double dPixelHeight)
{
    QFont result(QString::fromUtf8(font.lfFaceName));
    const double height = dPixelHeight > 0 ? dPixelHeight : std::abs(font.lfHeight);
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    result.setWeight(static_cast<QFont::Weight>(
        std::clamp(font.lfWeight == 0 ? kNormalWeight : font.lfWeight, LONG{100}, LONG{900})));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    return result;
}

LOGFONT FromQFont(const QFont& font)
{
    LOGFONT result{};
    const QFontInfo info(font);
    result.lfHeight = -std::max(1, info.pixelSize());
    result.lfWeight = static_cast<LONG>(font.weight());
    result.lfItalic = font.italic() ? 1 : 0;
    result.lfUnderline = font.underline() ? 1 : 0;
    result.lfStrikeOut = font.strikeOut() ? 1 : 0;
    result.lfOutPrecision = 3;
    result.lfClipPrecision = 2;
    result.lfQuality = 1;
    result.lfPitchAndFamily = 0x22;
    SetFace(result, font.family());
    return result;
}

} // namespace markupfont
