/*
 * Joins one telephone device to a notify window and a list of running streams. Open installs an
 * audio handler and signal connections; from then on device events become posted messages and
 * stream callbacks, and Close undoes this in reverse. Audio is driven by the device: each incoming
 * frame passes through OnAudio, which feeds streams and detectors and returns the frame to send.
 * The streams share the line through m_streams, whose order decides who speaks, and loops walk
 * copies of it because a stream may detach while it is being called. Flags such as m_bConnected
 * and m_bFarEndEnded carry call history from one event to the next.
 */
#include "platform/media/QRVLine.h"

#include "platform/dsp/LineAudio.h"
#include "platform/line/CLineFaxPath.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVCall.h"
#include "platform/media/QRVHandleTable.h"
#include "platform/media/QRVStream.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/WinApi.h"

#include <algorithm>
#include <utility>

namespace {
// A ring message names its call by handle, so call objects are kept past their own call. The ninth
// one pushes out the oldest.
constexpr std::size_t kCallsKept = 8;

// A function-local static is built on first use, so a line made during static initialisation still
// finds the table ready.
QRVHandleTable<QRVLine>& liveLines()
{
    static QRVHandleTable<QRVLine> lines;
    return lines;
}

LONG fromLineError(LineError error)
{
    // There is no default case, so a compiler can warn when a new LineError is left unmapped. The
    // return after the switch covers values outside the enumeration.
    switch (error) {
    case LineError::NoCall:
        return QRVERR_NO_CALL;
    case LineError::LineBusy:
        return QRVERR_LINE_BUSY;
    case LineError::WrongCallState:
        return QRVERR_BAD_STATE;
    case LineError::NotOpen:
    case LineError::UnknownLine:
    case LineError::NoLocalDevice:
        return QRVERR_NO_DEVICE;
    case LineError::ListenFailed:
    case LineError::NotThere:
    case LineError::ConnectionLost:
    case LineError::ProtocolError:
    case LineError::PeerRefused:
    case LineError::NoFarEndWaiting:
    case LineError::NotReading:
    case LineError::Silent:
    case LineError::Stalled:
    case LineError::Insecure:
        return QRVERR_FAILED;
    }
    return QRVERR_FAILED;
}
} // namespace

std::unique_ptr<QRVLine> QRVLine::New(const std::string& lineName)
{
    QRVApp* app = QRVApp::Current();
    CLineDevice* line = nullptr;
    // An empty name skips the lookup and gives a line with a null device, while a name the
    // provider does not know gives no line at all.
    if (!lineName.empty()) {
        if (!app || !app->GetLineProvider())
            return nullptr;
        auto found = app->GetLineProvider()->line(QString::fromStdString(lineName));
        if (!found.ok())
            return nullptr;
        line = found.value();
    }
    return std::unique_ptr<QRVLine>(new QRVLine(lineName, line, app ? app->m_nGeneration : 0));
}

QRVLine::QRVLine(std::string name, CLineDevice* line, unsigned generation)
    : m_strName(std::move(name)), m_pDevice(line), m_nGeneration(generation),
      m_handle(liveLines().Add(this)), m_faxTone(std::make_unique<kx::dsp::FaxToneDetector>())
{
}

QRVLine* QRVLine::FromHandle(LPARAM handle)
{
    return liveLines().Find(handle);
}

// Close runs first, while the streams can still be told that their call ended. Whatever remains
// attached is then detached and loses its pointer, so a stream that outlives the line does not
// keep a dangling one.
QRVLine::~QRVLine()
{
    Close();
    // Streams should be deleted first; any still running lose their line.
    for (QRVStream* stream : std::vector<QRVStream*>(m_streams)) {
        stream->DetachFromLine();
        stream->m_pLine = nullptr;
    }
    liveLines().Remove(m_handle);
}

// Two things can end a line's life: the device object is destroyed, which nulls the QPointer, or
// the application's generation moves on. A line made under generation 1 stays dead under
// generation 2 even if its device still exists.
bool QRVLine::IsLive() const
{
    QRVApp* app = QRVApp::Current();
    return m_pDevice && app && app->m_nGeneration == m_nGeneration;
}

BOOL QRVLine::Open(HWND notify, DWORD /*privilege*/, DWORD /*mediaModes*/)
{
    // Stored before any check, so calling Open again on an open line redirects its events to the
    // new window and still returns TRUE.
    m_hNotify = notify;
    if (!IsLive())
        return FALSE;
    if (m_bOpen)
        return TRUE;
    if (!m_pDevice->open().ok())
        return FALSE;
    m_bOpen = true;
    CLineDevice* line = m_pDevice.data();
    line->setAudioHandler([this](const LineAudioFrame& in) { return OnAudio(in); });
    // The connections all use m_context as receiver, which lets Close cut them without listing
    // each signal. The audio handler is no signal and has to be cleared separately.
    QObject::connect(line, &CLineDevice::ringing, &m_context, [this](int n) { OnRinging(n); });
    QObject::connect(
        line, &CLineDevice::callerIdReceived, &m_context,
        [this](const QString& number, const QString& name) { OnCallerId(number, name); });
    QObject::connect(line, &CLineDevice::connected, &m_context, [this] { OnConnected(); });
    QObject::connect(line, &CLineDevice::disconnected, &m_context,
                     [this](LineDisconnectMode mode) { OnDisconnected(mode); });
    QObject::connect(line, &CLineDevice::digitReceived, &m_context, [this](char digit) {
        // A digit whose code is 0 has no message to send and is dropped.
        if (const WPARAM code = QRVDigitCode(digit))
            Post(MSGID_QRV_DTMF, code, 0);
    });
    QObject::connect(line, &CLineDevice::localAudioEnded, &m_context,
                     [this] { OnLocalAudioEnded(); });
    QObject::connect(line, &CLineDevice::handsetChanged, &m_context,
                     [this](bool offHook) { Post(MSGID_QRV_HANDSET, offHook ? 1 : 0, 0); });
    if (CLineFaxPath* path = line->faxPath())
        QObject::connect(path, &CLineFaxPath::opened, &m_context, [this] { OnFaxPathOpened(); });
    return TRUE;
}

void QRVLine::Close()
{
    if (!m_bOpen)
        return;
    // The local audio and the call are ended while the device is still open. The connections and
    // the audio handler go afterwards, as both hold this pointer and must not fire once the line
    // is destroyed.
    StopLocalAudio();
    EndCall(false);
    m_bOpen = false;
    QObject::disconnect(m_pDevice.data(), nullptr, &m_context, nullptr);
    if (m_pDevice && m_pDevice->faxPath())
        QObject::disconnect(m_pDevice->faxPath(), nullptr, &m_context, nullptr);
    if (m_pDevice) {
        m_pDevice->setAudioHandler(nullptr);
        m_pDevice->close();
    }
}

BOOL QRVLine::IsOpen() const
{
    return m_bOpen && IsLive() && m_pDevice->isOpen() ? TRUE : FALSE;
}

LONG QRVLine::lineGetNumRings(DWORD /*addressIndex*/, DWORD* rings) const
{
    *rings = m_dwNumRings;
    return QRV_OK;
}

LONG QRVLine::lineSetNumRings(DWORD /*addressIndex*/, DWORD rings)
{
    m_dwNumRings = rings;
    return QRV_OK;
}

LONG QRVLine::GetAudioMode(DWORD* mode) const
{
    *mode = m_dwAudioMode;
    return QRV_OK;
}

LONG QRVLine::SetAudioMode(DWORD mode)
{
    // Rejects bits other than the two known ones: mode 3 (microphone and speaker) passes, while
    // mode 4 leaves 4 after masking and is refused.
    if (mode & ~(QRVAUDIO_MICROPHONE | QRVAUDIO_SPEAKER))
        return QRVERR_BAD_INPUT;
    m_dwAudioMode = mode;
    return QRV_OK;
}

LONG QRVLine::SetDeviceLevel(DWORD device, DWORD value)
{
    if (device < 1 || device > 2)
        return QRVERR_BAD_INPUT;
    // Devices are numbered from 1 and the array from 0, so the speaker, device 2, is kept in
    // m_dwLevels[1].
    m_dwLevels[device - 1] = value;
    return QRV_OK;
}

LONG QRVLine::GetDeviceLevel(DWORD device, DWORD* value) const
{
    if (device < 1 || device > 2)
        return QRVERR_BAD_INPUT;
    *value = m_dwLevels[device - 1];
    return QRV_OK;
}

LONG QRVLine::GetDeviceStatus(BYTE status[4]) const
{
    // All four bytes are cleared first, so a line without a live device reports the handset as on
    // hook and still returns QRV_OK.
    std::fill(status, status + 4, BYTE{0});
    if (IsLive() && m_pDevice->isHandsetOffHook())
        status[2] |= 0x08;
    return QRV_OK;
}

LONG QRVLine::GetModemCaps(DWORD* caps) const
{
    *caps = m_pDevice ? m_pDevice->capabilities().m_dwModemCaps : 0;
    return QRV_OK;
}

LONG QRVLine::TestModem() const
{
    if (!m_pDevice)
        return QRVERR_NO_DEVICE;
    if (!IsLive())
        return QRVERR_MODEM_NO_RESPONSE;
    // Checked before the self-test, so that a line in use is reported busy and its device is not
    // probed.
    if (!m_pDevice->isOnHook())
        return QRVERR_LINE_BUSY;
    // The device answers for itself, open or not (a modem is asked even before it is in use).
    switch (m_pDevice->selfTest()) {
    case CLineDevice::SelfTest::Passed:
        return QRV_OK;
    case CLineDevice::SelfTest::NoResponse:
        return QRVERR_MODEM_NO_RESPONSE;
    case CLineDevice::SelfTest::NoVoice:
        return QRVERR_MODEM_NO_VOICE_FAX;
    }
    return QRVERR_MODEM_NO_RESPONSE;
}

CLineFaxPath* QRVLine::GetFaxPath() const
{
    return IsLive() ? m_pDevice->faxPath() : nullptr;
}

CLineSoundLevels QRVLine::GetSoundLevels() const
{
    return IsLive() ? m_pDevice->soundLevels() : CLineSoundLevels{};
}

int QRVLine::GetWaveDeviceId() const
{
    QRVApp* app = QRVApp::Current();
    // IsLive already proves that the application object exists, so app needs no null check of its
    // own.
    if (!IsLive() || !app->GetLineProvider())
        return -1;
    // indexOf gives -1 for a name not in the list, the same answer as for a line without a device.
    return static_cast<int>(app->GetLineProvider()->lineNames().indexOf(m_pDevice->name()));
}

LONG QRVLine::Pickup(DWORD /*media*/)
{
    if (!IsOpen())
        return QRVERR_NO_DEVICE;
    auto answered = m_pDevice->answer();
    return answered.ok() ? QRV_OK : fromLineError(answered.error());
}

LONG QRVLine::MakeCall(const std::string& dialable, const std::string& /*asEntered*/,
                       const std::string& /*displayable*/, DWORD /*media*/, DWORD /*reserved*/)
{
    if (!IsOpen())
        return QRVERR_NO_DEVICE;
    if (dialable.empty())
        return QRVERR_BAD_INPUT;
    auto dialled = m_pDevice->dial(QString::fromStdString(dialable));
    if (!dialled.ok())
        return fromLineError(dialled.error());
    // Posted as soon as dialling is accepted, before the far end answers. OnConnected posts the
    // same state again when the call is up.
    Post(MSGID_QRV_LINE_STATE, 1, 0);
    return QRV_OK;
}

LONG QRVLine::GenerateDigits(const std::string& digits)
{
    if (IsOnHook())
        return QRVERR_NO_CALL;
    // Digits are only queued here; OnAudio sounds them frame by frame, ahead of any stream's
    // output.
    return m_digitsOut.queue(digits).ok() ? QRV_OK : QRVERR_BAD_INPUT;
}

LONG QRVLine::Flash()
{
    if (!IsOpen())
        return QRVERR_NO_DEVICE;
    auto flashed = m_pDevice->flash();
    return flashed.ok() ? QRV_OK : fromLineError(flashed.error());
}

LONG QRVLine::Hangup()
{
    if (!IsOpen())
        return QRVERR_NO_DEVICE;
    // Cleared before the device hangs up, so that an OnDisconnected caused by this hang-up does
    // not count as the far end's and leaves m_bFarEndEnded false.
    m_bConnected = false;
    // The hang-ups that follow the far end's are for the call that ended: a call offered since
    // (a caller who rang straight back), before its second ring, is not the application's to
    // end, and rings on.
    if (m_bFarEndEnded && m_pDevice->callState() == CLineDevice::CallState::Offering) {
        // The streams end but the device is left alone. m_bFarEndEnded stays set, so a repeated
        // Hangup spares the offered call too.
        EndStreams(false);
        return QRV_OK;
    }
    m_bFarEndEnded = false;
    // Read before EndCall, since hanging up can make the device idle. The state message is posted
    // only if there was a call to end.
    const bool hadCall = m_pDevice->callState() != CLineDevice::CallState::Idle;
    EndCall(false);
    if (hadCall)
        Post(MSGID_QRV_LINE_STATE, 0, 0);
    return QRV_OK;
}

BOOL QRVLine::IsOnHook() const
{
    // Only a connected call counts as off hook: a ringing or dialling call still answers TRUE
    // here, though GetNumCalls counts it.
    return IsOpen() && m_pDevice->callState() == CLineDevice::CallState::Connected ? FALSE : TRUE;
}

LONG QRVLine::StartLocalAudio(bool recording)
{
    if (!IsOpen())
        return QRVERR_NO_DEVICE;
    if (m_bLocalAudio)
        return QRVERR_BAD_STATE;
    auto started = m_pDevice->startLocalAudio(recording ? CLineDevice::LocalAudio::Record
                                                        : CLineDevice::LocalAudio::Play);
    if (!started.ok())
        return fromLineError(started.error());
    m_bLocalAudio = true;
    // Starts the digit detector afresh, so a tone half heard in earlier audio cannot carry over
    // into this session.
    m_digitsIn.reset();
    m_bToneSounding = false;
    return QRV_OK;
}

void QRVLine::StopLocalAudio()
{
    // The flag is cleared before the device is stopped. If the device then signals the end of
    // local audio, OnLocalAudioEnded finds the flag down and does not end the streams.
    if (!std::exchange(m_bLocalAudio, false))
        return;
    if (IsLive())
        m_pDevice->stopLocalAudio();
}

void QRVLine::OnLocalAudioEnded()
{
    if (!std::exchange(m_bLocalAudio, false))
        return;
    // The set stopped without StopLocalAudio being called, so the streams are ended as on a call,
    // but not as a far-end hang-up.
    for (QRVStream* stream : std::vector<QRVStream*>(m_streams))
        stream->OnCallEnded(false);
}

DWORD QRVLine::GetNumCalls() const
{
    return IsOpen() && m_pDevice->callState() != CLineDevice::CallState::Idle ? 1 : 0;
}

void QRVLine::AttachStream(QRVStream* stream)
{
    // Position matters: OnAudio asks for output in this order and takes the first stream that
    // answers.
    m_streams.push_back(stream);
}

void QRVLine::DetachStream(QRVStream* stream)
{
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}

// Handles one frame in each direction: counts call time, feeds the input to the streams, runs the
// detectors, then picks one source for the answer. Input comes first, so a stream can react to a
// frame before it is asked for the outgoing one.
LineAudioFrame QRVLine::OnAudio(const LineAudioFrame& in)
{
    constexpr int kFramesPerSecond = kx::dsp::kSampleRate / kx::dsp::kFrameSamples;
    // The telephone set's audio outside a call is no call's: its seconds and keys are not told.
    const bool local = m_bLocalAudio && m_pDevice->callState() == CLineDevice::CallState::Idle;
    // Counts frames and posts on whole seconds: with N frames to a second, frame N posts 1 and
    // frame 2N posts 2. The local test comes first, so local audio does not advance the counter.
    if (!local && ++m_nCallFrames % kFramesPerSecond == 0)
        Post(MSGID_QRV_LINE_SECOND, static_cast<WPARAM>(m_nCallFrames / kFramesPerSecond), 0);

    // A stream may stop (and detach) while it handles the frame: walk a copy, skip the gone.
    const std::vector<QRVStream*> streams = m_streams;
    auto running = [this](QRVStream* s) {
        return std::find(m_streams.begin(), m_streams.end(), s) != m_streams.end();
    };
    for (QRVStream* stream : streams)
        if (running(stream))
            stream->OnLineInput(in);

    // Looks at m_streams as it stands after the input pass, so a fax stream that detached during
    // this frame no longer holds the detectors back.
    const bool fax = std::any_of(m_streams.begin(), m_streams.end(),
                                 [](QRVStream* s) { return s->IsFaxStream(); });
    if (!fax && !IsFaxPathOpen()) {
        for (char digit : m_digitsIn.process(in)) {
            // Remembers that a digit is sounding, so that the streams hear of its end once, on the
            // first later check that finds no tone.
            m_bToneSounding = true;
            for (QRVStream* stream : streams)
                if (running(stream))
                    stream->OnDigitHeard();
            // Streams hear of the key in either case; the window is told only when the audio
            // belongs to a call.
            if (const WPARAM code = QRVDigitCode(digit); code && !local)
                Post(MSGID_QRV_DTMF, code, 0);
        }
        if (m_bToneSounding && !m_digitsIn.hearsTone()) {
            m_bToneSounding = false;
            for (QRVStream* stream : streams)
                if (running(stream))
                    stream->OnToneEnded();
        }
        // The detector is fed before local is tested, so it follows the audio without gaps even
        // while its result is not posted.
        if (m_faxTone->process(in) && !local)
            Post(MSGID_QRV_CNG, 0, 0);
    }

    LineAudioFrame out{};
    // Queued digits take the whole frame and the streams are not asked for output meanwhile, so a
    // stream that advances in OnLineOutput pauses until the tones are done.
    if (!m_digitsOut.idle()) {
        m_digitsOut.generate(out);
        return out;
    }
    for (QRVStream* stream : std::vector<QRVStream*>(m_streams))
        if (running(stream) && stream->OnLineOutput(out))
            return out;
    // Cleared again because a stream that declined may already have written into the frame.
    out.fill(0);
    return out;
}

void QRVLine::OnRinging(int count)
{
    if (count > 1)
        m_bFarEndEnded = false; // the application has had the call's first ring
    // Ring 1 makes a new call object, and so does a later ring if none exists yet. Ring 2 of the
    // same call reuses the newest object, so both ring messages carry the same handle.
    if (count <= 1 || m_calls.empty()) {
        m_calls.push_back(std::make_unique<QRVCall>(m_pDevice->mediaMode()));
        if (m_calls.size() > kCallsKept)
            m_calls.pop_front();
        Post(MSGID_QRV_LINE_STATE, 1, 0);
    }
    Post(MSGID_QRV_RING, static_cast<WPARAM>(count & 0xFFFF), m_calls.back()->GetHandle());
}

void QRVLine::OnCallerId(const QString& number, const QString& name)
{
    const WPARAM block = QRVBlock::AllocCallerId(number.toStdString(), name.toStdString());
    // Once posted, the block belongs to the window that receives the message. Without a window, or
    // when posting fails, nobody would take it, so it is freed here.
    if (!m_hNotify || !::PostMessage(m_hNotify, MSGID_QRV_CALLER_ID, block, 0))
        QRVBlock::Free(block);
}

void QRVLine::OnConnected()
{
    m_bConnected = true;
    // A connected call is the application's own, so the protection of a newly offered call in
    // Hangup no longer applies.
    m_bFarEndEnded = false;
    m_digitsIn.reset();
    m_bToneSounding = false;
    // The seconds told to the window count from the connection, so frames heard while the call was
    // being set up are discarded.
    m_nCallFrames = 0;
    Post(MSGID_QRV_LINE_STATE, 1, 0);
    Post(MSGID_QRV_CONNECTED, 0, m_handle);
    for (QRVStream* stream : std::vector<QRVStream*>(m_streams))
        stream->Connected();
    // A call that arrives as fax packets from its start has no calling tone to hear.
    if (IsFaxPathOpen())
        OnFaxPathOpened();
}

bool QRVLine::IsFaxPathOpen() const
{
    const CLineFaxPath* path = GetFaxPath();
    return path && path->isOpen();
}

void QRVLine::OnFaxPathOpened()
{
    // The far end moved the call to fax packets by itself: as good as its calling tone. A fax
    // stream that asked for the path has its answer already.
    const bool fax = std::any_of(m_streams.begin(), m_streams.end(),
                                 [](QRVStream* s) { return s->IsFaxStream(); });
    if (!fax)
        Post(MSGID_QRV_CNG, 0, 0);
}

void QRVLine::OnDisconnected(LineDisconnectMode mode)
{
    // Only a call that was connected sets the flag: a caller who gives up while ringing leaves it
    // false, and the next Hangup acts normally.
    m_bFarEndEnded = std::exchange(m_bConnected, false);
    EndStreams(true);
    Post(MSGID_QRV_DISCONNECTED, static_cast<WPARAM>(mode), m_handle);
    Post(MSGID_QRV_LINE_STATE, 0, 0);
}

void QRVLine::EndStreams(bool farEndHungUp)
{
    // Ending usually makes a stream detach, which edits m_streams, hence the copy.
    for (QRVStream* stream : std::vector<QRVStream*>(m_streams))
        stream->OnCallEnded(farEndHungUp);
    m_digitsOut = kx::dsp::DtmfGenerator(); // digits not yet sounded are dropped
}

void QRVLine::EndCall(bool farEndHungUp)
{
    // Streams finish before the device hangs up, so they are told the given reason rather than one
    // from a later disconnect event.
    EndStreams(farEndHungUp);
    if (IsLive())
        m_pDevice->hangup();
}

void QRVLine::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Posting queues the message and returns, so window code does not run inside the audio or
    // signal callback. Without a window the event is dropped.
    if (m_hNotify)
        ::PostMessage(m_hNotify, message, wParam, lParam);
}
