/*
 * Translates key codes by range first, then through one table searched in either direction;
 * accelerator entries build on the same translation.
 */
#include "platform/win/ui/VirtualKeys.h"

namespace {

struct KeyPair
{
    WORD vk;
    int key;
};

constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control}, {0x12, Qt::Key_Alt},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},   {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},   {0x28, Qt::Key_Down},
    {0x2D, Qt::Key_Insert},    {0x2E, Qt::Key_Delete},
};

} // namespace

int QtKeyFromVirtualKey(WORD vk)
{
    // Qt gives digits and capital letters their ASCII codes, as Windows does, so these pass
    // unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // F1 to F12 are consecutive on both sides: 0x74 gives Key_F1 + 4, which is Key_F5.
    if (vk >= 0x70 && vk <= 0x7B)
        return Qt::Key_F1 + (vk - 0x70);
    for (const KeyPair& pair : kKeys) {
        if (pair.vk == vk)
            return pair.key;
    }
    return 0;
}

std::uintptr_t VirtualKeyFromQtKey(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uintptr_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0x70 + static_cast<std::uintptr_t>(key - Qt::Key_F1);
    // The keypad's Enter shares 0x0D with Return, so translating back gives Key_Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const KeyPair& pair : kKeys) {
        if (pair.key == key)
            return pair.vk;
    }
    return 0;
}

QKeySequence AcceleratorKeySequence(const Accelerator& entry)
{
    int key = (entry.fFlags & FVIRTKEY) ? QtKeyFromVirtualKey(entry.key) : entry.key;
    // Tested before the modifiers are added, or an unknown key would yield a sequence of modifiers
    // alone.
    if (key == 0)
        return {};
    if (entry.fFlags & FSHIFT)
        key |= Qt::SHIFT;
    if (entry.fFlags & FCONTROL)
        key |= Qt::CTRL;
    if (entry.fFlags & FALT)
        key |= Qt::ALT;
    return QKeySequence(key);
}
