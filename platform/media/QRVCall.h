// QRVCall: an incoming call, as the ring message names it by its handle in lParam.
//
// The line makes one per incoming call and keeps the last few alive, so that a ring message
// handled late still finds its call with FromHandle; an older call's handle finds nothing, and is
// never given to another call. The media mode is the one the far end announced with its ring
// (0x20: a G3 fax call).
#pragma once

#include "platform/base/WinTypes.h"

class QRVCall
{
public:
    explicit QRVCall(DWORD mediaMode);
    ~QRVCall();
    QRVCall(const QRVCall&) = delete;
    QRVCall& operator=(const QRVCall&) = delete;

    LPARAM GetHandle() const { return m_handle; }
    // The live call of a handle, or null.
    static QRVCall* FromHandle(LPARAM handle);

    DWORD GetMediaMode() const { return m_dwMediaMode; }

private:
    DWORD m_dwMediaMode;
    LPARAM m_handle;
};
