/*
 * Takes a call into the modem's fax class and joins the fax stream's front end to the line. A
 * connected call gets there through request() or a calling tone, which stop the voice first;
 * dial() sets the class before the number is dialled. Both ways ask the modem for its modulations,
 * and open() then announces that the path is ready. Bytes that arrive before makeFrontEnd() wait
 * in m_early and are handed over there. close() resets the path and returns what the line must
 * write to end work the modem still has.
 */
#include "platform/line/modem/CModemFaxPath.h"

#include "platform/line/modem/CModemLine.h"

#include <spandsp.h>
#include <utility>

namespace {

// What a fax modem that does not list its modulations surely has.
constexpr int kBaseModems = T30_SUPPORT_V27TER | T30_SUPPORT_V29;
// More than the modem says before the fax stream makes its front end: its first frames.
constexpr qsizetype kEarlyBytes = 8192;

} // namespace

// The fax stream's front end on this path; it and the path forget each other when either goes.
class CModemFaxPath::FrontEnd : public CModemFaxFrontEnd
{
public:
    // The base is built before m_pPath is set, so its constructor may store this writer but must
    // not call it.
    FrontEnd(CModemFaxPath* path, kx::dsp::FaxRole role, int modems, Start start)
        : CModemFaxFrontEnd(role, modems, start,
                            [this](const QByteArray& bytes) {
                                if (m_pPath)
                                    m_pPath->m_line.write(bytes);
                            }),
          m_pPath(path)
    {
    }
    ~FrontEnd() override
    {
        if (!m_pPath)
            return;
        // The modem may still be at work for the fax that ended; the line ends that at the
        // call's end.
        if (busy())
            m_pPath->m_leftBusy = abortBytes();
        m_pPath->m_pFrontEnd = nullptr;
    }

    CModemFaxPath* m_pPath;
};

CModemFaxPath::CModemFaxPath(CModemLine& line) : m_line(line) {}

CModemFaxPath::~CModemFaxPath()
{
    (void)close();
}

void CModemFaxPath::request()
{
    if (isOpen()) {
        emit opened();
        return;
    }
    // The switch under way ends in opened() or refused(), which answers this request too.
    if (m_bAsking)
        return;
    if (m_line.m_callState != CModemLine::CallState::Connected) {
        emit refused();
        return;
    }
    switchToFax();
}

std::unique_ptr<kx::dsp::FaxFrontEnd> CModemFaxPath::makeFrontEnd(kx::dsp::FaxRole role)
{
    // Still attached, the old front end would clear m_pFrontEnd in its destructor, though it
    // points to the new one by then.
    if (m_pFrontEnd)
        m_pFrontEnd->m_pPath = nullptr; // an earlier stream's: it hears nothing more
    m_pFrontEnd = nullptr;
    // Without an open path the front end gets no path, and what it writes is dropped.
    auto frontEnd = std::make_unique<FrontEnd>(isOpen() ? this : nullptr, role,
                                               m_nModems ? m_nModems : kBaseModems, m_start);
    if (!isOpen())
        return frontEnd;
    m_pFrontEnd = frontEnd.get();
    m_pFrontEnd->fromModem(std::exchange(m_early, QByteArray()));
    return frontEnd;
}

void CModemFaxPath::onCallingTone()
{
    if (m_bOpen || m_bAsking || m_line.m_callState != CModemLine::CallState::Connected)
        return;
    switchToFax();
}

void CModemFaxPath::dial(const QByteArray& number)
{
    m_line.m_bFaxClass = true;
    m_line.send("AT+FCLASS=1", [this, number](CModemLine::Result result, const auto&) {
        // The call can end while an answer is awaited, so each answer checks the state again
        // before the next command.
        if (m_line.m_callState != CModemLine::CallState::Dialling)
            return;
        if (result != CModemLine::Result::Ok)
            return m_line.onDialled(CModemLine::Result::Error); // no fax class: it cannot dial
        m_line.send("AT+FTM=?", [this, number](CModemLine::Result listed, const auto& info) {
            if (m_line.m_callState != CModemLine::CallState::Dialling)
                return;
            // Zero, from a failed query or a list without a known rate, makes makeFrontEnd() fall
            // back to kBaseModems.
            m_nModems = listed == CModemLine::Result::Ok ? CModemFaxFrontEnd::modemsOf(info) : 0;
            m_line.send(
                "ATD" + number,
                [this](CModemLine::Result dialled, const auto&) { m_line.onDialled(dialled); },
                CModemLine::kDialMs);
        });
    });
}

void CModemFaxPath::dialled()
{
    open(CModemFaxFrontEnd::Start::HdlcReceiving);
}

void CModemFaxPath::fromModem(const QByteArray& bytes)
{
    if (m_pFrontEnd)
        m_pFrontEnd->fromModem(bytes);
    else if (m_early.size() < kEarlyBytes)
        m_early += bytes;
}

std::optional<QByteArray> CModemFaxPath::close()
{
    // No value means there is nothing to end; an empty array means the modem is busy but its
    // result comes unprompted.
    std::optional<QByteArray> busy = std::exchange(m_leftBusy, std::nullopt);
    if (m_pFrontEnd) {
        if (m_pFrontEnd->busy())
            busy = m_pFrontEnd->abortBytes();
        m_pFrontEnd->m_pPath = nullptr;
        m_pFrontEnd = nullptr;
    } else if (m_bOpen && m_start == CModemFaxFrontEnd::Start::HdlcReceiving) {
        busy = QByteArray(1, 0x18); // the dial's receive, which nobody took over
    }
    m_bOpen = false;
    m_bAsking = false;
    m_early.clear();
    return busy;
}

void CModemFaxPath::switchToFax()
{
    // Set before the voice stops, so that a second request or tone meanwhile starts no second
    // switch.
    m_bAsking = true;
    m_line.stopVoice([this] {
        if (m_line.m_callState != CModemLine::CallState::Connected)
            return fail();
        m_line.m_bFaxClass = true;
        m_line.send("AT+FCLASS=1", [this](CModemLine::Result result, const auto&) {
            if (m_line.m_callState != CModemLine::CallState::Connected)
                return fail();
            if (result != CModemLine::Result::Ok) {
                // A modem without the fax class: the call goes on in voice.
                m_line.m_bFaxClass = false;
                // Voice starts again only once this is answered, whatever the result; fail() does
                // not wait for it.
                m_line.send("AT+FCLASS=8", [this](CModemLine::Result, const auto&) {
                    if (m_line.m_callState == CModemLine::CallState::Connected)
                        m_line.startVoice();
                });
                return fail();
            }
            m_line.send("AT+FTM=?", [this](CModemLine::Result listed, const auto& info) {
                if (m_line.m_callState != CModemLine::CallState::Connected)
                    return fail();
                m_nModems =
                    listed == CModemLine::Result::Ok ? CModemFaxFrontEnd::modemsOf(info) : 0;
                open(CModemFaxFrontEnd::Start::Command);
            });
        });
    });
}

void CModemFaxPath::open(CModemFaxFrontEnd::Start start)
{
    m_start = start;
    m_bAsking = false;
    // Set before opened() goes out, as a slot called directly may make its front end at once.
    m_bOpen = true;
    m_early.clear();
    m_line.enterFax();
    emit opened();
}

void CModemFaxPath::fail()
{
    // Cleared first, so that a slot of refused() can ask again.
    m_bAsking = false;
    emit refused();
}
