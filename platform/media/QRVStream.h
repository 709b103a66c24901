// QRVStream: what the wave, fax and pager streams share: a unique handle, the window told of
// the stream's end, and the line's audio hooks.
//
// The stream-stopped message (MSGID_QRV_STREAM_STOPPED) carries the stream's handle in lParam:
// compare it with GetHandle(), or look it up with FromHandle. Handles are never reused, so the
// late message of a deleted stream never matches a newer stream that happens to live at the same
// address. Every stream posts that message exactly once, whether it ends by itself, fails after it
// started, or is stopped with Stop; a stream deleted before it stopped posts nothing. The reason is
// QRV_REASON_DONE or QRV_REASON_ERROR.
//
// While it runs on a line, the line (QRVLine) hands the stream every incoming frame and asks it
// for the outgoing one; the call ending under it is reported with OnCallEnded. A stream that
// dialled hangs up when nobody answers within QRVApp::GetNoAnswerTimeout; the call ending before
// it was connected is then its OnCallEnded.
#pragma once

#include "platform/line/LineTypes.h"
#include "platform/win/HWND.h"

#include <memory>
#include <string>

class QRVLine;
class QTimer;

class QRVStream
{
public:
    virtual ~QRVStream();
    QRVStream(const QRVStream&) = delete;
    QRVStream& operator=(const QRVStream&) = delete;

    LPARAM GetHandle() const { return m_handle; }
    // The live stream of a handle, or null.
    static QRVStream* FromHandle(LPARAM handle);

    virtual LONG Stop() = 0;
    bool IsStopped() const { return m_bStopped; }

protected:
    explicit QRVStream(QRVLine* line);

    friend class QRVLine;
    // The far end's frame, while attached to the line.
    virtual void OnLineInput(const LineAudioFrame& in) = 0;
    // Writes the outgoing frame and answers true, or answers false to leave it to others.
    virtual bool OnLineOutput(LineAudioFrame& out) = 0;
    // The call ended under the stream (either side hung up, or the line went away).
    virtual void OnCallEnded(bool farEndHungUp) = 0;
    // The call the stream dialled was answered.
    virtual void OnConnected() {}
    // A touch tone was found in the frame just handed in: its tone began a detection delay
    // before the frame's end.
    virtual void OnDigitHeard() {}
    // The touch tone heard last ended in the frame just handed in, or a detection delay before
    // it.
    virtual void OnToneEnded() {}
    // The line's call was connected: the dial was answered.
    void Connected();
    // Whether the stream carries a fax over the line (touch tones and fax tones are not looked
    // for then).
    virtual bool IsFaxStream() const { return false; }

    void SetNotifyWindow(HWND window) { m_hNotify = window; }
    // Runs the stream on the line's connected call, or dials number when the line has none
    // (connected then waits for OnConnected). QRV_OK, or why it cannot start.
    LONG StartOnCall(const std::string& number, bool& connected);
    bool AttachToLine();
    void DetachFromLine();
    // Detaches and posts the stream-stopped message; only the first call does anything.
    void NotifyStopped(WPARAM reason);
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    QRVLine* m_pLine;

private:
    void OnNoAnswer();

    std::unique_ptr<QTimer> m_pNoAnswer; // runs while the stream's dial is unanswered
    LPARAM m_handle;
    HWND m_hNotify;
    bool m_bStopped = false;
    bool m_bAttached = false;
};
