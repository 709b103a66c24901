// The markup font of text annotations: the LOGFONT kept in the helper library's font setting
// "FaxMarkup", and the QFont drawn with it.
#pragma once

#include "platform/win/ui/LogFont.h"

#include <QFont>

class CSettings;

namespace markupfont {

inline constexpr const char* kSetting = "FaxMarkup";

// The stored font; the defaults (Arial, 16 pels) written and answered when none is stored.
LOGFONT ReadOrDefault(CSettings& settings);
// The stored font, or the system font with width 0 when none is stored.
LOGFONT ReadOrSystem(const CSettings& settings);
void Write(CSettings& settings, const LOGFONT& font);

// The font at a character height in pels (the LOGFONT's own height when 0).
QFont ToQFont(LOGFONT font, double dPixelHeight = 0.0);

} // namespace markupfont
