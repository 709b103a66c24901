// CLineFaxPath: a line device's way of carrying a call's fax other than as sound on its audio.
//
// A device that has one gives it through CLineDevice::faxPath (a SIP line: T.38 packets once
// the call has moved to `m=image`); a device without one carries fax as audio. The media
// framework's fax stream asks for the path when its fax starts (request) and waits for the
// answer: opened, and the stream's T.30 engine runs on the front end the path makes; or refused,
// and the fax goes as sound where audioAllowed says it may. The far end may open the path by
// itself (its own switch to T.38): then opened comes unasked, which the line takes as a fax
// calling tone. The path belongs to the device and serves its current call; every call starts
// on the audio.
#pragma once

#include <QObject>
#include <memory>

namespace kx::dsp {
class FaxFrontEnd;
enum class FaxRole;
} // namespace kx::dsp

class CLineFaxPath : public QObject
{
    Q_OBJECT

public:
    explicit CLineFaxPath(QObject* parent = nullptr) : QObject(parent) {}

    // Asks that the connected call's fax move onto the path; opened or refused follows, later or
    // from inside the call when the answer is known at once.
    virtual void request() = 0;
    // The call's fax travels on the path now.
    virtual bool isOpen() const = 0;
    // Whether a fax the path does not carry may go as sound (the account's choice).
    virtual bool audioAllowed() const = 0;
    // A front end on the open path for the call's fax; its packets travel while the call does.
    virtual std::unique_ptr<kx::dsp::FaxFrontEnd> makeFrontEnd(kx::dsp::FaxRole role) = 0;
    // Set while the fax stream dials its call: a device that dials a fax call otherwise than a
    // voice call (a modem in its fax class) does so, and the path opens as the call connects.
    // Others dial as ever and are asked for the path once the call is up.
    virtual void setDiallingFax(bool /*fax*/) {}

signals:
    void opened();
    void refused();
};
