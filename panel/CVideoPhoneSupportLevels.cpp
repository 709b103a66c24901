// The stack's audio levels during a video call: speaker volume, microphone gain and mute. The
// first generation keeps them as percentages in the user's registry, converted to the stack's
// device range; the second reads and writes the running call's 16-bit values.
#include "panel/CVideoPhoneSupport.h"
#include "platform/kxhelp/CSettings.h"

#include <algorithm>
#include <array>

namespace {

// The values hold percentages, not device units, so they keep their meaning when the range
// reported by the stack changes.
constexpr const char* kPanelKey = "\\ControlPanel";
constexpr const char* kSpeakerValue = "VideoSpeakerVolume";
constexpr const char* kMicrophoneValue = "VideoMicrophoneGain";
// Top of the second generation's 16-bit scale. The first generation's setters also use it as the
// upper limit they start from before asking for the range.
constexpr DWORD kJux2Maximum = 65535;
// One step of the second generation's volume: 65535 / 100 * 10 in integers.
constexpr DWORD kJux2Step = 6550;

// A stored percentage, read as an unsigned number of its stored width (2 or 4 bytes).
std::optional<DWORD> storedLevel(const CSettings& settings, const char* pszValue)
{
    // One to four bytes are accepted; more would shift past the width of a DWORD. The low byte
    // comes first, so 2C 01 reads as 300. The result is not limited to 100 here: toDevice caps the
    // scaled value, and the step methods limit the percentage themselves.
    const auto bytes = settings.GetRegistryUserBinary(kPanelKey, pszValue);
    if (!bytes || bytes->empty() || bytes->size() > 4)
        return std::nullopt;
    DWORD value = 0;
    for (std::size_t i = 0; i < bytes->size(); ++i)
        value |= static_cast<DWORD>((*bytes)[i]) << (8 * i);
    return value;
}

// minimum + (maximum - minimum) * percent / 100, limited to the maximum. A range whose maximum is
// not above its minimum gives the minimum.
DWORD toDevice(DWORD percent, DWORD minimum, DWORD maximum)
{
    if (maximum <= minimum)
        return minimum;
    // The product is formed in 64 bits because a large stored percentage would overflow 32. The
    // division truncates: 50 in 0..255 gives 127, and a stored 300 gives 765, which is cut to 255.
    const std::uint64_t value =
        minimum + static_cast<std::uint64_t>(maximum - minimum) * percent / 100;
    return static_cast<DWORD>(std::min<std::uint64_t>(value, maximum));
}

// (value - minimum) * 100 / (maximum - minimum); nothing for an empty range or a value outside it.
std::optional<DWORD> toPercent(DWORD value, DWORD minimum, DWORD maximum)
{
    if (maximum <= minimum || value < minimum || value > maximum)
        return std::nullopt;
    // Truncates as well, so a round trip can lose one: 50 percent of 0..255 is 127, and 127 reads
    // back as 49.
    return static_cast<DWORD>(static_cast<std::uint64_t>(value - minimum) * 100 /
                              (maximum - minimum));
}

} // namespace

// Writes the low width bytes, lowest first, in the order storedLevel reads them; 50 at width 4
// becomes 32 00 00 00. The width must not exceed 4, the size of the local array.
void CVideoPhoneSupport::StoreLevel(const char* pszValue, DWORD percent, std::size_t width)
{
    const std::array<BYTE, 4> bytes{static_cast<BYTE>(percent), static_cast<BYTE>(percent >> 8),
                                    static_cast<BYTE>(percent >> 16),
                                    static_cast<BYTE>(percent >> 24)};
    m_settings.SetRegistryUserBinary(kPanelKey, pszValue,
                                     std::span<const BYTE>(bytes.data(), width));
}

// Succeeds only when the stack answers 1 and the maximum lies above the minimum. Callers that
// scale a percentage check this first, so a failed query never moves the device.
BOOL CVideoPhoneSupport::RangeGiven(DWORD& dwMinimum, DWORD& dwMaximum)
{
    dwMinimum = 0;
    dwMaximum = 255;
    return m_kxc.GetVolumeRange(m_hKXC, dwMinimum, dwMaximum) == 1 && dwMaximum > dwMinimum ? TRUE
                                                                                            : FALSE;
}

// The second generation's range is fixed and needs neither a handle nor a call. With neither
// generation available the arguments stay untouched and the result is FALSE.
BOOL CVideoPhoneSupport::GetMarbekVolumeRange(DWORD& dwMinimum, DWORD& dwMaximum)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        m_kxc.GetVolumeRange(m_hKXC, dwMinimum, dwMaximum);
        return TRUE;
    }
    if (m_nVideoPlatform == 2) {
        dwMinimum = 0;
        dwMaximum = kJux2Maximum;
        return TRUE;
    }
    return FALSE;
}

// An unset speaker level counts as 50 percent, an unset microphone gain as 100. The panel's own
// level is passed along for the second generation when no call is running.
DWORD CVideoPhoneSupport::GetMarbekVolume()
{
    return GetMarbekLevel(kSpeakerValue, 50, m_jux2.GetVolume, m_panel.GetSpeakerLevel());
}

DWORD CVideoPhoneSupport::GetMarbekMicGain()
{
    return GetMarbekLevel(kMicrophoneValue, 100, m_jux2.GetMic, m_panel.GetMicrophoneLevel());
}

// The result is in device units, not percent. The first generation's comes from the registry and
// is scaled to the current range; the device is not asked for its present level.
DWORD CVideoPhoneSupport::GetMarbekLevel(const char* pszStored, DWORD dwDefault,
                                         const std::function<int(DWORD, WORD&)>& jux2Get,
                                         int nPanelLevel)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        DWORD lo = 0, hi = 0;
        if (!RangeGiven(lo, hi))
            return dwDefault;
        return toDevice(storedLevel(m_settings, pszStored).value_or(dwDefault), lo, hi);
    }
    if (m_nVideoPlatform == 2) {
        WORD value = 0;
        // The 16-bit value can be read only during a started call, and 0 means success. Otherwise
        // the panel's level stands in: 40 becomes 65535 * 40 / 100 = 26214.
        if (m_KXCVideoState == MARBEKVIDEO_STARTED && GetActiveCallHandle() != 0 &&
            jux2Get(GetActiveCallHandle(), value) == 0)
            return value;
        return toDevice(static_cast<DWORD>(std::clamp(nPanelLevel, 0, 100)), 0, kJux2Maximum);
    }
    return 0;
}

// Takes device units. On the first generation the value is limited to the maximum, sent, then
// stored as a percentage for later reads: 200 in 0..255 is stored as 78.
BOOL CVideoPhoneSupport::SetMarbekVolume(DWORD dwValue)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        DWORD lo = 0, hi = kJux2Maximum;
        m_kxc.GetVolumeRange(m_hKXC, lo, hi);
        dwValue = std::min(dwValue, hi);
        m_kxc.SetVolumeControl(m_hKXC, dwValue);
        // A value below the minimum, or an empty range, has no percentage, so the stored level is
        // left as it was.
        if (const auto percent = toPercent(dwValue, lo, hi))
            StoreLevel(kSpeakerValue, *percent, 4);
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && m_KXCVideoState == MARBEKVIDEO_STARTED &&
        GetActiveCallHandle() != 0)
        return m_jux2.SetVolume(GetActiveCallHandle(), static_cast<WORD>(dwValue)) == 0 ? TRUE
                                                                                        : FALSE;
    return FALSE;
}

BOOL CVideoPhoneSupport::SetMarbekMicGain(DWORD dwValue)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        DWORD lo = 0, hi = kJux2Maximum;
        m_kxc.GetVolumeRange(m_hKXC, lo, hi);
        dwValue = std::min(dwValue, hi);
        m_kxc.SetMicGain(m_hKXC, dwValue);
        if (const auto percent = toPercent(dwValue, lo, hi))
            StoreLevel(kMicrophoneValue, *percent, 4);
        return TRUE;
    }
    // The limit comes before the narrowing to 16 bits: 70000 is sent as 65535 instead of wrapping
    // to 4464.
    if (m_nVideoPlatform == 2 && m_KXCVideoState == MARBEKVIDEO_STARTED &&
        GetActiveCallHandle() != 0)
        return m_jux2.SetMic(GetActiveCallHandle(),
                             static_cast<WORD>(std::min(dwValue, kJux2Maximum))) == 0
                   ? TRUE
                   : FALSE;
    return FALSE;
}

// The first generation steps in stored percent and only then scales, so repeated steps do not
// gather rounding losses. TRUE there means the generation was available, not that the level moved.
BOOL CVideoPhoneSupport::IncMarbekVolume()
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        DWORD lo = 0, hi = 0;
        if (RangeGiven(lo, hi)) {
            const DWORD now =
                std::min<DWORD>(storedLevel(m_settings, kSpeakerValue).value_or(50), 100);
            // Steps by ten and stops at 100: 85 gives 95, 93 gives 100.
            const DWORD next = now < 90 ? now + 10 : 100;
            // Stored only after the stack accepts the level, so the registry does not run ahead of
            // the device.
            if (m_kxc.SetVolumeControl(m_hKXC, toDevice(next, lo, hi)) == 1)
                StoreLevel(kSpeakerValue, next, 4);
        }
        return TRUE;
    }
    WORD value = 0;
    if (m_nVideoPlatform != 2 || m_KXCVideoState != MARBEKVIDEO_STARTED ||
        GetActiveCallHandle() == 0 || m_jux2.GetVolume(GetActiveCallHandle(), value) != 0)
        return FALSE;
    // The limit keeps the sum inside a WORD. From 0, ten steps reach 65500 and the eleventh lands
    // on 65535.
    const DWORD next = value < kJux2Maximum - kJux2Step ? value + kJux2Step : kJux2Maximum;
    m_jux2.SetVolume(GetActiveCallHandle(), static_cast<WORD>(next));
    return TRUE;
}

// Mirrors IncMarbekVolume, with the limit at the bottom of the scale.
BOOL CVideoPhoneSupport::DecMarbekVolume()
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        DWORD lo = 0, hi = 0;
        if (RangeGiven(lo, hi)) {
            const DWORD now =
                std::min<DWORD>(storedLevel(m_settings, kSpeakerValue).value_or(50), 100);
            // Testing before subtracting keeps the unsigned value from wrapping below zero: 10
            // gives 0, 11 gives 1.
            const DWORD next = now < 11 ? 0 : now - 10;
            if (m_kxc.SetVolumeControl(m_hKXC, toDevice(next, lo, hi)) == 1)
                StoreLevel(kSpeakerValue, next, 4);
        }
        return TRUE;
    }
    WORD value = 0;
    if (m_nVideoPlatform != 2 || m_KXCVideoState != MARBEKVIDEO_STARTED ||
        GetActiveCallHandle() == 0 || m_jux2.GetVolume(GetActiveCallHandle(), value) != 0)
        return FALSE;
    // The same guard in 16-bit units: 5000 goes to 0, 6551 to 1.
    const DWORD next = value > kJux2Step ? value - kJux2Step : 0;
    m_jux2.SetVolume(GetActiveCallHandle(), static_cast<WORD>(next));
    return TRUE;
}

// The second generation needs only an active call handle here, not the started video state that
// the volume methods ask for.
BOOL CVideoPhoneSupport::MuteMarbekAudio(BOOL bMute)
{
    if (m_nVideoPlatform == 1 && m_hKXC != 0) {
        if (bMute)
            m_kxc.MuteAudio(m_hKXC);
        else
            m_kxc.UnMuteAudio(m_hKXC);
        return TRUE;
    }
    if (m_nVideoPlatform == 2 && GetActiveCallHandle() != 0)
        return m_jux2.SetMuteState(GetActiveCallHandle(),
                                   bMute ? kxvideo::kMuted : kxvideo::kUnmuted) == 0
                   ? TRUE
                   : FALSE;
    return FALSE;
}

// Pushes the saved percentages to the first generation's device. A missing microphone gain is
// written back as 100, while a missing speaker volume is only treated as 50 and stays unset.
void CVideoPhoneSupport::ApplyStoredLevels()
{
    if (m_nVideoPlatform != 1 || m_hKXC == 0)
        return;
    DWORD lo = 0, hi = 0;
    if (RangeGiven(lo, hi))
        m_kxc.SetVolumeControl(
            m_hKXC, toDevice(storedLevel(m_settings, kSpeakerValue).value_or(50), lo, hi));
    if (RangeGiven(lo, hi)) {
        auto gain = storedLevel(m_settings, kMicrophoneValue);
        if (!gain) {
            StoreLevel(kMicrophoneValue, 100, 4);
            gain = 100;
        }
        m_kxc.SetMicGain(m_hKXC, toDevice(*gain, lo, hi));
    }
}

// Takes the stack's reports: kind 0 is the microphone gain, 1 the speaker volume, 2 the mute
// state. Levels are only stored, never sent back, so a report does not trigger another set.
LRESULT CVideoPhoneSupport::OnAudioCallback(WPARAM kind, LPARAM value)
{
    if (m_hKXC == 0)
        return 0;
    if (kind == 0 || kind == 1) {
        DWORD lo = 0, hi = 0;
        if (RangeGiven(lo, hi)) {
            if (const auto percent = toPercent(static_cast<DWORD>(value), lo, hi))
                StoreLevel(kind == 0 ? kMicrophoneValue : kSpeakerValue, *percent, 4);
        }
    } else if (kind == 2) {
        // Reduced to TRUE or FALSE before the comparison, so that a value such as 5 matches a mute
        // already shown.
        const BOOL bMuted = value != 0 ? TRUE : FALSE;
        if (m_panel.IsMuteShown() != bMuted)
            m_panel.ShowMute(bMuted);
    }
    return 0;
}
