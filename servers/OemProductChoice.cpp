#include "servers/OemProductChoice.h"

#include "platform/kxhelp/kxhelp.h"

namespace kx::oem {

namespace {

// The low byte of "MODE_ID" under the module's local key; 0 when it cannot be read as four bytes.
int modeId(const char* localKey)
{
    const auto bytes = kxhelpGetRegistryLocalBinary(localKey, "MODE_ID");
    return bytes && bytes->size() == 4 ? (*bytes)[0] : 0;
}

OemProductChoice module(OemProduct product, const char* localKey)
{
    const int nModeId = modeId(localKey);
    return nModeId != 0 ? OemProductChoice{product, nModeId} : OemProductChoice{};
}

} // namespace

OemProductChoice ChooseOemProduct()
{
    if (kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE, kPhoneProxyKey))
        return {OemProduct::PhoneProxy, 0};
    if (kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE, kKeyboardKey))
        return module(OemProduct::Keyboard, "\\QX_Keyboard_Module");
    if (kxhelpRegistrySubKeyExists(HKEY_LOCAL_MACHINE, kInfraredKey))
        return module(OemProduct::Infrared, "\\IR_Module");
    return {};
}

} // namespace kx::oem
