// An accelerator-table resource: the keys that stand for commands while a window is active.
//
// The payload is the standard table of 8-byte entries (flags, key, command id, padding), the last
// one flagged 0x80. The window layer turns the entries into shortcuts.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/resources/ResourceError.h"

#include <QByteArray>
#include <vector>

constexpr WORD FVIRTKEY = 0x01;
constexpr WORD FNOINVERT = 0x02;
constexpr WORD FSHIFT = 0x04;
constexpr WORD FCONTROL = 0x08;
constexpr WORD FALT = 0x10;
constexpr WORD kAcceleratorLast = 0x80;

struct Accelerator
{
    WORD fFlags = 0; // FVIRTKEY: key is a virtual-key code; otherwise a character
    WORD key = 0;
    WORD cmd = 0;
};

class CAcceleratorTable
{
public:
    static kx::Result<CAcceleratorTable, ResourceFault> Parse(const QByteArray& data);

    const std::vector<Accelerator>& Entries() const { return m_entries; }

private:
    std::vector<Accelerator> m_entries;
};
