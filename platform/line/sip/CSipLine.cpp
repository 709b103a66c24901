#include "platform/line/sip/CSipLine.h"

#include "platform/line/CVirtualLine.h"
#include "platform/line/sip/CSipFaxPath.h"
#include "platform/line/sip/CSipStack.h"
#include "platform/line/sip/CSipVideoPath.h"

#include <unistd.h>

namespace {

// What the error log says of a call the account's settings do not allow.
QString refusalText(LineError reason)
{
    return QStringLiteral("call refused: %1").arg(QString::fromLatin1(toString(reason)));
}

// A far end that sends audio all the time (it does not hold the call) and then sends nothing for
// this long is gone: its process ended or its network went away, and no BYE will come.
constexpr std::chrono::seconds kFarEndLostDeadline{10};
constexpr int kFarEndLostTicks = static_cast<int>(
    std::chrono::duration_cast<std::chrono::milliseconds>(kFarEndLostDeadline).count() /
    kLineFrameMilliseconds);

} // namespace

CSipLine::CSipLine(const SipAccount& account, std::string password, QObject* parent)
    : CSipLineDevice(account.m_strLineName, parent), m_account(account),
      m_strPassword(std::move(password))
{
    m_ringClock.setInterval(kSipRingInterval);
    connect(&m_ringClock, &QTimer::timeout, this, &CSipLine::onRingClock);
    if (carriesT38(m_account))
        m_pFaxPath = std::make_unique<CSipFaxPath>(m_account.m_fax != SipFax::T38Only, [this] {
            if (m_pStack && m_callState == CallState::Connected)
                m_pStack->requestT38();
            else
                m_pFaxPath->refuse();
        });
    if (m_account.m_srtp != SipSrtp::Required)
        m_pVideoPath = std::make_unique<CSipVideoPath>([this]() -> CSipStack* {
            return m_callState == CallState::Connected ? m_pStack.get() : nullptr;
        });
}

CSipLine::~CSipLine()
{
    close();
}

CLineFaxPath* CSipLine::faxPath()
{
    return m_pFaxPath.get();
}

CLineVideoPath* CSipLine::videoPath()
{
    return m_pVideoPath.get();
}

LineCapabilities CSipLine::capabilities() const
{
    LineCapabilities caps;
    caps.m_dwBearerModes = kLineBearerVoice | kLineBearerPassThrough;
    caps.m_dwMediaModes =
        kLineMediaUnknown | kLineMediaInteractiveVoice | kLineMediaAutomatedVoice | kLineMediaG3Fax;
    caps.m_dwModemCaps = QRVCAP_PAGER | QRVCAP_RECORD_HANDSFREE;
    caps.m_bNetworkAddresses = true;
    return caps;
}

kx::Result<void, LineError> CSipLine::open()
{
    if (m_pStack)
        return {};
    m_pStack = std::make_unique<CSipStack>(m_account, m_strPassword);
    CSipStack* stack = m_pStack.get();
    connect(stack, &CSipStack::registrationChanged, this, &CSipLine::onRegistration);
    connect(stack, &CSipStack::incomingCall, this, &CSipLine::onIncomingCall);
    connect(stack, &CSipStack::callRefused, this,
            [this](LineError reason) { emit errorOccurred(refusalText(reason)); });
    connect(stack, &CSipStack::errorOccurred, this, &CSipLine::errorOccurred);
    connect(stack, &CSipStack::farEndHolds, this, [this](bool holds) {
        m_bFarEndHolds = holds;
        m_nSilentTicks = 0;
    });
    // The far end's ringing counts the rings of the system's call; it is no call coming in, which
    // is what ringing reports.
    connect(stack, &CSipStack::farEndRinging, this, [this] { ++m_nRingCount; });
    connect(stack, &CSipStack::established, this, &CSipLine::onEstablished);
    connect(stack, &CSipStack::closed, this, &CSipLine::onClosed);
    connect(stack, &CSipStack::frameHeard, this, &CSipLine::onFrame);
    connect(stack, &CSipStack::digitReceived, this, &CSipLine::digitReceived);
    connect(stack, &CSipStack::t38Opened, this, [this](int socket, const SipT38Media& agreed) {
        if (m_pFaxPath && m_callState == CallState::Connected)
            m_pFaxPath->open(socket, agreed);
        else
            ::close(socket); // the call ended on the way
    });
    connect(stack, &CSipStack::t38Refused, this, [this] {
        if (m_pFaxPath)
            m_pFaxPath->refuse();
    });
    connect(stack, &CSipStack::t38Closed, this, [this] {
        if (m_pFaxPath)
            m_pFaxPath->close();
    });
    if (CSipVideoPath* video = m_pVideoPath.get()) {
        connect(stack, &CSipStack::videoOpened, video, &CSipVideoPath::onOpened);
        connect(stack, &CSipStack::videoRefused, video, &CSipVideoPath::onRefused);
        connect(stack, &CSipStack::videoOffered, video, &CSipVideoPath::onOffered);
        connect(stack, &CSipStack::videoClosed, video, &CSipVideoPath::onClosed);
        connect(stack, &CSipStack::videoPacket, video, &CSipVideoPath::onPacket);
        connect(stack, &CSipStack::videoKeyFrameWanted, video, &CLineVideoPath::keyFrameWanted);
    }
    onRegistration(SipRegistration::Registering, 0);
    stack->start();
    return {};
}

void CSipLine::close()
{
    if (!m_pStack)
        return;
    hangup();
    m_pStack.reset(); // unregisters; no signal of the stack comes after
    onRegistration(SipRegistration::Unregistered, 0);
}

bool CSipLine::canDial() const
{
    return m_pStack && m_callState == CallState::Idle &&
           m_registration == SipRegistration::Registered;
}

kx::Result<void, LineError> CSipLine::answer()
{
    if (!m_pStack)
        return kx::fail(LineError::NotOpen);
    if (m_callState == CallState::Idle)
        return kx::fail(LineError::NoCall);
    if (m_callState != CallState::Offering)
        return kx::fail(LineError::WrongCallState);
    m_pStack->answer();
    // Connected as the 200 OK goes out: the far end may send audio from then on.
    setCallState(CallState::Connected);
    emit connected();
    return {};
}

kx::Result<void, LineError> CSipLine::dial(const QString& number)
{
    if (!m_pStack)
        return kx::fail(LineError::NotOpen);
    if (m_callState != CallState::Idle)
        return kx::fail(LineError::LineBusy);
    if (m_registration != SipRegistration::Registered)
        return kx::fail(LineError::NoFarEndWaiting);
    if (!canCarrySecureCalls(m_account)) {
        emit errorOccurred(refusalText(LineError::Insecure));
        return kx::fail(LineError::Insecure);
    }
    m_nRingCount = 0;
    m_strCallerNumber.clear();
    m_strCallerName.clear();
    setCallState(CallState::Dialling);
    m_pStack->dial(number.toStdString());
    emit callStartedOrEndedBySystem();
    return {};
}

void CSipLine::hangup()
{
    if (m_callState == CallState::Idle)
        return;
    m_pStack->hangup();
    setCallState(CallState::Idle);
    emit callStartedOrEndedBySystem();
}

kx::Result<void, LineError> CSipLine::flash()
{
    if (m_callState == CallState::Idle)
        return kx::fail(LineError::NoCall);
    return kx::fail(LineError::WrongCallState);
}

void CSipLine::onRegistration(SipRegistration state, int statusCode)
{
    const bool changed = state != m_registration || state == SipRegistration::Refused;
    m_registration = state;
    m_nRegistrationCode = state == SipRegistration::Refused ? statusCode : 0;
    if (changed)
        emit statusChanged(registrationText(state, statusCode));
}

void CSipLine::onIncomingCall(const QString& number, const QString& name)
{
    // The stack refuses a second INVITE itself; one that crossed the system's own dial loses.
    if (m_callState != CallState::Idle) {
        m_pStack->hangup();
        return;
    }
    m_strCallerNumber = number;
    m_strCallerName = name;
    m_nRingCount = 1;
    setCallState(CallState::Offering);
    emit ringing(m_nRingCount);
    // The ring's handlers may have answered or hung up already.
    if (m_callState == CallState::Offering)
        emit callerIdReceived(m_strCallerNumber, m_strCallerName);
}

void CSipLine::onEstablished()
{
    if (m_callState != CallState::Dialling)
        return; // an incoming call is connected by answer()
    setCallState(CallState::Connected);
    emit connected();
}

void CSipLine::onClosed(int statusCode, bool transportFailed)
{
    if (m_callState == CallState::Idle)
        return; // the system's own hang-up, already reported
    const bool dialling = m_callState == CallState::Dialling;
    setCallState(CallState::Idle);
    if (transportFailed)
        emit farEndFailed(LineError::ConnectionLost);
    emit disconnected(dialling && statusCode >= 300
                          ? disconnectModeForStatus(static_cast<std::uint16_t>(statusCode))
                          : LineDisconnectMode::Normal);
}

void CSipLine::onFrame(const LineAudioFrame& frame, bool fromNetwork)
{
    if (m_callState != CallState::Connected)
        return; // a tick queued before the call ended
    // A far end that holds the call may send nothing for as long as it likes; a fax by T.38
    // sends no audio.
    const bool faxPackets = m_pFaxPath && m_pFaxPath->isOpen();
    m_nSilentTicks = fromNetwork || m_bFarEndHolds || faxPackets ? 0 : m_nSilentTicks + 1;
    if (m_nSilentTicks >= kFarEndLostTicks) {
        m_pStack->hangup();
        setCallState(CallState::Idle);
        emit errorOccurred(QStringLiteral("the far end was lost: no audio from it for %1 s")
                               .arg(kFarEndLostDeadline.count()));
        emit farEndFailed(LineError::ConnectionLost);
        emit disconnected(LineDisconnectMode::Normal);
        return;
    }
    const LineAudioFrame reply = runAudioHandler(frame);
    // The handler may have ended the call; then nothing more goes out.
    if (m_callState == CallState::Connected)
        m_pStack->sendFrame(reply);
}

void CSipLine::onRingClock()
{
    if (m_callState != CallState::Offering)
        return;
    emit ringing(++m_nRingCount);
}

void CSipLine::setCallState(CallState state)
{
    m_callState = state;
    m_nSilentTicks = 0;
    m_bFarEndHolds = false;
    if (state == CallState::Idle && m_pFaxPath)
        m_pFaxPath->close();
    if (state == CallState::Idle && m_pVideoPath)
        m_pVideoPath->onClosed();
    if (state == CallState::Offering)
        m_ringClock.start();
    else
        m_ringClock.stop();
}
