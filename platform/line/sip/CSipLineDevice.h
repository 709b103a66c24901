// CSipLineDevice: a SIP account's line as the program sees it, whatever implements it.
//
// Besides what every line device does, a SIP line has an account, a registration whose state the
// settings show, and a status text ("registered", "registration refused: 403", "call refused:
// ...") for the error log and the panel. The program names only this class; the line itself
// (CSipLine, on libre) is made by CSipServices, so that the SIP stack and its libraries load only
// where an account needs them.
#pragma once

#include "platform/line/CLineDevice.h"
#include "platform/line/sip/SipTypes.h"

class CSipLineDevice : public CLineDevice
{
    Q_OBJECT

public:
    using CLineDevice::CLineDevice;
    ~CSipLineDevice() override;

    virtual const SipAccount& account() const = 0;
    virtual SipRegistration registration() const = 0;
    // The registrar's status code of a refusal; 0 otherwise.
    virtual int registrationStatusCode() const = 0;

    // Test-only: drops this share of the RTP packets received (0 to 100), also after the line
    // opens again.
    virtual void setReceiveLossPercent(int percent) = 0;

signals:
    void statusChanged(const QString& text);
};
