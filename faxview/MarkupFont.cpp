#include "faxview/MarkupFont.h"

#include "platform/kxhelp/kxhelp.h"

#include <QFontDatabase>
#include <cmath>

namespace markupfont {

namespace {

constexpr std::int32_t kDefaultHeight = -16;
constexpr std::int32_t kNormalWeight = 400;

std::optional<LOGFONT> Stored()
{
    const auto bytes = kxhelpGetFont(kSetting);
    if (!bytes)
        return std::nullopt;
    LOGFONT font = LOGFONT::FromBytes(*bytes);
    if (font.lfHeight == 0)
        return std::nullopt;
    return font;
}

} // namespace

LOGFONT ReadOrDefault()
{
    if (auto stored = Stored())
        return *stored;
    LOGFONT font;
    font.lfHeight = kDefaultHeight;
    font.lfWeight = kNormalWeight;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    font.lfFaceName = "Arial";
    Write(font);
    return font;
}

LOGFONT ReadOrSystem()
{
    if (auto stored = Stored())
        return *stored;
    LOGFONT font = LogFontFromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    font.lfWidth = 0;
    return font;
}

void Write(const LOGFONT& font)
{
    kxhelpSetFont(kSetting, font.ToBytes());
}

QFont ToQFont(LOGFONT font, double dPixelHeight)
{
    if (dPixelHeight > 0)
        font.lfHeight = -std::max(1, static_cast<int>(std::lround(dPixelHeight)));
    if (font.lfHeight == 0)
        font.lfHeight = kDefaultHeight;
    return QFontFromLogFont(font).value_or(QFont());
}

} // namespace markupfont
