// CSipLineDevice: a SIP account's line as the program sees it, whatever implements it.
//
// Besides what every line device does, a SIP line has an account, a registration whose state the
// settings show, and a status text ("registered", "registration refused: 403") for the program's
// log and the panel, and the errors ("call refused: ...") for the error log. The program names only
// this class; the line itself (CSipLine, on libre) is made by CSipServices, so that the SIP stack
// and its libraries load only where an account needs them.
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

signals:
    // The registration's state changed (registration() tells it); the text says it in words.
    void statusChanged(const QString& text);
    // What went wrong on the line, for the error log: a call refused for the account's settings,
    // the registrar's certificate refused, the far end lost.
    void errorOccurred(const QString& text);
};
