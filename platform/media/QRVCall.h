// QRVCall: the call object a ring message carries in lParam.
//
// The line makes one per incoming call and keeps the last few alive, so that a ring message
// handled late still points at a live object. The media mode is the one the far end announced
// with its ring (0x20: a G3 fax call).
#pragma once

#include "platform/base/WinTypes.h"

class QRVCall
{
public:
    explicit QRVCall(DWORD mediaMode) : m_dwMediaMode(mediaMode) {}
    DWORD GetMediaMode() const { return m_dwMediaMode; }

private:
    DWORD m_dwMediaMode;
};
