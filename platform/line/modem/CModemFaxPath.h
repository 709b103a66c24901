// CModemFaxPath: a modem line's fax in the modem's own fax class (Class 1, ITU-T T.31), the
// modem line's CLineFaxPath.
//
// Asked for on a voice call (request), it ends the voice stream, puts the modem in Class 1
// (AT+FCLASS=1), asks the modulations it offers (AT+FTM=?) and opens: the front end the fax
// stream then makes (makeFrontEnd, a CModemFaxFrontEnd) answers the call as fax (ATA) or waits
// for the far end's frames, and from then on owns the port's bytes both ways. A fax calling tone
// the modem reports while it plays (DLE c, when the line's own audio is not heard) opens the
// path unasked, which the line's user takes as that tone. A fax dialled while the fax stream
// says so (setDiallingFax) goes out in Class 1 from the start (the line dials ATD after
// AT+FCLASS=1), and the path opens at the dial's CONNECT, the far end's first frame on its way.
// A modem without Class 1 refuses the path, and the call goes on in voice.
//
// The path belongs to its CModemLine and reaches into it (friend): its command queue, its port
// and its voice stream. What the modem sends before the front end is made waits for it. The
// call's end closes the path; the line then takes the modem out of whatever it was doing, hangs
// up and puts it back in voice mode.
#pragma once

#include "platform/line/CLineFaxPath.h"
#include "platform/line/modem/CModemFaxFrontEnd.h"

#include <QByteArray>
#include <optional>

class CModemLine;

class CModemFaxPath : public CLineFaxPath
{
    Q_OBJECT

public:
    explicit CModemFaxPath(CModemLine& line);
    ~CModemFaxPath() override;

    void request() override;
    bool isOpen() const override { return m_bOpen; }
    bool audioAllowed() const override { return true; }
    std::unique_ptr<kx::dsp::FaxFrontEnd> makeFrontEnd(kx::dsp::FaxRole role) override;
    void setDiallingFax(bool fax) override { m_bDiallingFax = fax; }

    // The line: whether the dial under way is a fax stream's.
    bool diallingFax() const { return m_bDiallingFax; }
    // The line: the modem reported a fax calling tone on the voice call.
    void onCallingTone();
    // The line: dials the number (only the characters a modem dials) in Class 1; the line hears
    // the dial's result (CModemLine::onDialled).
    void dial(const QByteArray& number);
    // The line: the fax dial connected; the path opens, the far end's first frame coming in.
    void dialled();
    // The line: what the modem sent while the path is open.
    void fromModem(const QByteArray& bytes);
    // The line: the call ends. Answers what makes the modem take commands again, if it is busy
    // (see CModemFaxFrontEnd::abortBytes); nullopt when it takes them now.
    std::optional<QByteArray> close();

private:
    class FrontEnd;

    // Ends the voice stream and puts the modem in Class 1; the path opens, or refuses.
    void switchToFax();
    // The modem is in Class 1 with the modulations asked, doing what `start` says.
    void open(CModemFaxFrontEnd::Start start);
    void fail();

    CModemLine& m_line;
    bool m_bOpen = false;
    bool m_bAsking = false;
    bool m_bDiallingFax = false;
    int m_nModems = 0; // T30_SUPPORT_ bits of what the modem listed (0: it listed nothing)
    CModemFaxFrontEnd::Start m_start = CModemFaxFrontEnd::Start::Command;
    FrontEnd* m_pFrontEnd = nullptr;      // the fax stream's, while both live
    QByteArray m_early;                   // what came before the front end was made
    std::optional<QByteArray> m_leftBusy; // a front end went with the modem still at work
};
