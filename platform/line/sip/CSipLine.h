// CSipLine: a SIP account as a line device.
//
// Opened, the line registers the account (CSipStack does the SIP) and takes its calls, one at a
// time. An incoming INVITE rings the line at once and then every kSipRingInterval of the line's
// own ring clock, so the answering rules count rings as on any line; the caller ID comes from the
// From header. Where the account carries T.38, the line's fax path (CSipFaxPath) moves a call's
// fax to T.38 packets, at the fax stream's request or the far end's; while it is open the
// call's clock ticks on with silence, and the packets, not the audio, show that the far end is
// there. Where the account does not require SRTP, the line's video path (CSipVideoPath) adds a
// VP8 stream to a connected call, at the video-phone stack's request or the far end's offer. The
// system answers, dials, hangs up; the far end's BYE, CANCEL or final answer ends the call with the
// cause it gives (busy, no answer, unreachable).
//
// Audio is paced by the stack's 20 ms clock: every tick hands the audio
// handler the frame due from the jitter buffer, and the handler's frame goes out at once. A
// connected call that hears nothing from the network for 10 s while the far end does not hold it
// ends as lost (the far end's process or network is gone), which errorOccurred says. Telephone
// events arrive as digitReceived.
//
// The registration's state is reported as text ("registered", "registration refused: 403", "no
// answer from the registrar") through statusChanged, for the panel's status line and the
// program's log; a call the account's settings refuse (SRTP without the TLS transport) comes as
// errorOccurred; the password is handed to the stack and never reported.
#pragma once

#include "platform/line/sip/CSipLineDevice.h"

#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

class CSipFaxPath;
class CSipVideoPath;
class CSipStack;

inline constexpr std::chrono::seconds kSipRingInterval{6};

class CSipLine : public CSipLineDevice
{
    Q_OBJECT

public:
    CSipLine(const SipAccount& account, std::string password, QObject* parent = nullptr);
    ~CSipLine() override;

    const SipAccount& account() const override { return m_account; }
    SipRegistration registration() const override { return m_registration; }
    int registrationStatusCode() const override { return m_nRegistrationCode; }

    // Voice and pass-through bearers (G.711 carries the voice band as it is), every voice and fax
    // mode; the pager and hands-free recording. There is no telephone set beside the computer.
    LineCapabilities capabilities() const override;
    // T.38, where the account carries it.
    CLineFaxPath* faxPath() override;
    // Video beside the call's audio, where the account does not require SRTP.
    CLineVideoPath* videoPath() override;

    [[nodiscard]] kx::Result<void, LineError> open() override;
    void close() override;
    bool isOpen() const override { return m_pStack != nullptr; }

    CallState callState() const override { return m_callState; }
    int ringCount() const override { return m_nRingCount; }
    DWORD mediaMode() const override { return 0; } // a SIP call does not say
    const QString& callerNumber() const override { return m_strCallerNumber; }
    const QString& callerName() const override { return m_strCallerName; }
    bool isHandsetOffHook() const override { return false; }
    bool canDial() const override;

    [[nodiscard]] kx::Result<void, LineError> answer() override;
    [[nodiscard]] kx::Result<void, LineError> dial(const QString& number) override;
    void hangup() override;
    // SIP has no hook flash: refused while connected.
    [[nodiscard]] kx::Result<void, LineError> flash() override;

private:
    void onRegistration(SipRegistration state, int statusCode);
    void onIncomingCall(const QString& number, const QString& name);
    void onEstablished();
    void onClosed(int statusCode, bool transportFailed);
    void onFrame(const LineAudioFrame& frame, bool fromNetwork);
    void onRingClock();
    void setCallState(CallState state);

    SipAccount m_account;
    std::string m_strPassword;
    std::unique_ptr<CSipStack> m_pStack;
    std::unique_ptr<CSipFaxPath> m_pFaxPath;     // null where the account carries fax as sound
    std::unique_ptr<CSipVideoPath> m_pVideoPath; // null where the account requires SRTP
    SipRegistration m_registration = SipRegistration::Unregistered;
    int m_nRegistrationCode = 0;
    CallState m_callState = CallState::Idle;
    int m_nRingCount = 0;
    QString m_strCallerNumber;
    QString m_strCallerName;
    QTimer m_ringClock;
    int m_nSilentTicks = 0;      // connected ticks in a row without a frame from the network
    bool m_bFarEndHolds = false; // the far end's SDP says it sends nothing (it holds the call)
};
