/*
 * Keeps the state common to streams: registration in a handle table, attachment to a line and the
 * single stop message. The constructor registers the object; the destructor detaches and
 * unregisters it. StartOnCall joins the connected call, or dials and arms a timer that Connected
 * and NotifyStopped both stop. If the timer fires first, the line is hung up.
 */
#include "platform/media/QRVStream.h"

#include "platform/media/QRVApp.h"
#include "platform/media/QRVHandleTable.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinApi.h"

#include <QTimer>

namespace {

QRVHandleTable<QRVStream>& liveStreams()
{
    static QRVHandleTable<QRVStream> streams;
    return streams;
}

} // namespace

QRVStream::QRVStream(QRVLine* line) : m_pLine(line), m_handle(liveStreams().Add(this)) {}

QRVStream::~QRVStream()
{
    DetachFromLine();
    liveStreams().Remove(m_handle);
}

QRVStream* QRVStream::FromHandle(LPARAM handle)
{
    return liveStreams().Find(handle);
}

bool QRVStream::AttachToLine()
{
    // m_bAttached pairs attach with detach: a second attach is refused and a repeated detach does
    // nothing.
    if (!m_pLine || m_bAttached)
        return false;
    m_pLine->AttachStream(this);
    m_bAttached = true;
    return true;
}

void QRVStream::DetachFromLine()
{
    if (m_bAttached && m_pLine)
        m_pLine->DetachStream(this);
    m_bAttached = false;
}

LONG QRVStream::StartOnCall(const std::string& number, bool& connected)
{
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    connected = !m_pLine->IsOnHook();
    if (!connected) {
        if (number.empty())
            return QRVERR_NO_CALL;
        // A refused dial returns before the timer is armed or the stream attached, so there is
        // nothing to undo.
        const LONG dialled = m_pLine->MakeCall(number, number, number, 0, 0);
        if (dialled != QRV_OK)
            return dialled;
        m_pNoAnswer = std::make_unique<QTimer>();
        m_pNoAnswer->setSingleShot(true);
        QObject::connect(m_pNoAnswer.get(), &QTimer::timeout, [this] { OnNoAnswer(); });
        m_pNoAnswer->start(QRVApp::Current() ? QRVApp::Current()->GetNoAnswerTimeout()
                                             : QRVApp::kDefaultNoAnswerTimeout);
    }
    AttachToLine();
    return QRV_OK;
}

void QRVStream::Connected()
{
    if (m_pNoAnswer)
        m_pNoAnswer->stop();
    OnConnected();
}

// Nobody answered the stream's dial: it hangs up, and the call ending unconnected ends the stream.
void QRVStream::OnNoAnswer()
{
    // On hook here means the call is still unconnected, so a late timeout leaves an answered call
    // alone.
    if (!m_bStopped && m_pLine && m_pLine->IsOnHook())
        m_pLine->Hangup();
}

void QRVStream::NotifyStopped(WPARAM reason)
{
    if (m_bStopped)
        return;
    // Set before detaching and posting so that a nested call returns at once.
    m_bStopped = true;
    if (m_pNoAnswer)
        m_pNoAnswer->stop();
    DetachFromLine();
    Post(MSGID_QRV_STREAM_STOPPED, reason, m_handle);
}

void QRVStream::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_hNotify)
        ::PostMessage(m_hNotify, message, wParam, lParam);
}
