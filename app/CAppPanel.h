// CAppPanel: what the application's services ask of the phone panel.
//
// The message store plays a sound component through the panel, stops it, and asks for the
// panel's message counts whenever a mailbox changes; the mailbox manager asks which mailbox the
// panel shows before it deletes one; the call handler's host reports errors
// through it, the lines' state shows on it, and the OEM error sound plays through it. The panel
// lives above the application, so the panel's commands implement this interface and start-up
// installs it (CKexApp::SetPanel Services); while none is installed nothing plays and no count is
// shown.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

class CTreeObject;

class CAppPanel
{
public:
    virtual ~CAppPanel() = default;

    // 0 (QRV_OK) when the sound started, and the panel later tells the component
    // (PlaybackStopped); else the media framework's error, QRVERR_NO_DEVICE without a device.
    virtual int PlayMessage(const std::string& path, CTreeObject* component) = 0;
    virtual void StopMessagePlayback() = 0;
    // Milliseconds played of the component's sound; none when it is not playing.
    virtual std::optional<DWORD> GetPlaybackPosition(const CTreeObject* component) const = 0;
    virtual void UpdateMessageCount() = 0;
    // The mailbox whose messages the panel lists.
    virtual DWORD GetShownMailboxId() const = 0;
    // An error for the status line, "LastError" and the error log; a log that cannot be written
    // is no failure of the caller's.
    virtual void ReportError(const std::string& text) = 0;
    // What keeps a line from taking calls ("SIP kexora: registering"), which the status line
    // shows in place of its idle text; empty when the lines can take calls.
    virtual void ShowLineStatus(const std::string& text) = 0;
    // An OEM device is served (the OEM error sound is its).
    virtual BOOL HasOemServer() const = 0;
    // The OEM error sound: the panel shows itself when hidden and, when the file exists, plays it
    // in place of what it plays.
    virtual void PlayErrorSound(const std::string& path) = 0;
};
