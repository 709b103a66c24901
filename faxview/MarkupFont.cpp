/*
 * Reads the stored font through one shared check and differs only in the fallback: one reader
 * saves its default, the other takes read-only settings and leaves them untouched. A stored height
 * of 0 counts as no font.
 */
#include "faxview/MarkupFont.h"

#include "platform/kxhelp/CSettings.h"

#include <QFontDatabase>
#include <cmath>

namespace markupfont {

namespace {

constexpr std::int32_t kDefaultHeight = -16;
constexpr std::int32_t kNormalWeight = 400;

std::optional<LOGFONT> Stored(const CSettings& settings)
{
    const auto bytes = settings.GetFont(kSetting);
    if (!bytes)
        return std::nullopt;
    LOGFONT font = LOGFONT::FromBytes(*bytes);
    if (font.lfHeight == 0)
        return std::nullopt;
    return font;
}

} // namespace

LOGFONT ReadOrDefault(CSettings& settings)
{
    if (auto stored = Stored(settings))
        return *stored;
    LOGFONT font;
    font.lfHeight = kDefaultHeight;
    font.lfWeight = kNormalWeight;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    font.lfFaceName = "Arial";
    // Saved at once, so the next read finds this font instead of building it again.
    Write(settings, font);
    return font;
}

LOGFONT ReadOrSystem(const CSettings& settings)
{
    if (auto stored = Stored(settings))
        return *stored;
    LOGFONT font = LogFontFromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    font.lfWidth = 0;
    return font;
}

void Write(CSettings& settings, const LOGFONT& font)
{
    settings.SetFont(kSetting, font.ToBytes());
}

QFont ToQFont(LOGFONT font, double dPixelHeight)
{
    // A negative LOGFONT height means character height rather than cell height. The request is
    // rounded and kept to at least one pel: 12.5 becomes -13, 0.3 becomes -1.
    if (dPixelHeight > 0)
        font.lfHeight = -std::max(1, static_cast<int>(std::lround(dPixelHeight)));
    if (font.lfHeight == 0)
        font.lfHeight = kDefaultHeight;
    return QFontFromLogFont(font).value_or(QFont());
}

} // namespace markupfont
