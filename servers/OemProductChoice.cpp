#include "servers/OemProductChoice.h"

#include "platform/kxhelp/CSettings.h"

namespace kx::oem {

namespace {

// The low byte of "MODE_ID" under the module's local key; 0 when it cannot be read as four bytes.
int modeId(const CSettings& settings, const char* localKey)
{
    const auto bytes = settings.GetRegistryLocalBinary(localKey, "MODE_ID");
    return bytes && bytes->size() == 4 ? (*bytes)[0] : 0;
}

OemProductChoice module(const CSettings& settings, OemProduct product, const char* localKey)
{
    const int nModeId = modeId(settings, localKey);
    return nModeId != 0 ? OemProductChoice{product, nModeId} : OemProductChoice{};
}

} // namespace

OemProductChoice ChooseOemProduct(const CSettings& settings)
{
    if (settings.RegistrySubKeyExists(kx::Hive::Machine, kPhoneProxyKey))
        return {OemProduct::PhoneProxy, 0};
    if (settings.RegistrySubKeyExists(kx::Hive::Machine, kKeyboardKey))
        return module(settings, OemProduct::Keyboard, "\\QX_Keyboard_Module");
    if (settings.RegistrySubKeyExists(kx::Hive::Machine, kInfraredKey))
        return module(settings, OemProduct::Infrared, "\\IR_Module");
    return {};
}

} // namespace kx::oem
