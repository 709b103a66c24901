// Which OEM device product start-up serves: at most one. The first product whose registry key
// exists decides: the phone-proxy product, then the keyboard module, then the infrared module.
// The keyboard and infrared modules also need a non-zero low byte in the four-byte local value
// "MODE_ID" under their local key; without it there is no OEM server at all.
#pragma once

class CSettings;

namespace kx::oem {

enum class OemProduct
{
    None,
    PhoneProxy,
    Keyboard,
    Infrared,
};

struct OemProductChoice
{
    OemProduct product = OemProduct::None;
    // The device's mode id for the client-mode manager; 0 without one.
    int nModeId = 0;
};

OemProductChoice ChooseOemProduct(const CSettings& settings);

// The machine-wide keys whose presence says that a product is installed.
inline constexpr const char* kPhoneProxyKey = "SOFTWARE\\Orvana\\FARLINE SERVER";
inline constexpr const char* kKeyboardKey =
    "SOFTWARE\\Marbek Corporation\\Marbek Kexora\\QX_Keyboard_Module";
inline constexpr const char* kInfraredKey = "SOFTWARE\\Orvana\\OPX";

} // namespace kx::oem
