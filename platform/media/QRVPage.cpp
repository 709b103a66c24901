/*
 * Sends a text as touch tones on a call. OpenSend checks and stores the digits, Start puts the
 * stream on the call, and the line then pulls frames through OnLineOutput, which moves from
 * waiting for the connection through the initial pause to the repeats.
 */
#include "platform/media/QRVPage.h"

#include "platform/dsp/LineAudio.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"

#include <cstring>

std::unique_ptr<QRVPage> QRVPage::New(QRVLine* line)
{
    return std::unique_ptr<QRVPage>(new QRVPage(line));
}

QRVPage::QRVPage(QRVLine* line) : QRVStream(line) {}

QRVPage::~QRVPage() = default;

LONG QRVPage::OpenSend(const std::string& number, const std::string& /*reserved1*/,
                       const std::string& /*reserved2*/, const std::string& text, DWORD repeats,
                       WORD waitSeconds, HWND window)
{
    if (m_bOpened || IsStopped())
        return QRVERR_BAD_STATE;
    if (!m_pLine)
        return QRVERR_NO_DEVICE;
    std::string digits;
    for (char c : text) {
        // strchr also matches the terminating zero, so the first test keeps a NUL in the text from
        // passing as a separator. "(12) 3-4" becomes "1234".
        if (c != '\0' && std::strchr(" -.()", c))
            continue;
        if (!kx::dsp::DtmfGenerator::isDigit(c))
            return QRVERR_BAD_INPUT;
        digits += c;
    }
    if (digits.empty())
        return QRVERR_BAD_INPUT;
    m_strNumber = number;
    m_strDigits = digits;
    // Zero repeats still sends the text once.
    m_dwRepeatsLeft = repeats ? repeats : 1;
    m_nWaitSamples = static_cast<std::int64_t>(waitSeconds) * kx::dsp::kSampleRate;
    m_bOpened = true;
    SetNotifyWindow(window);
    return QRV_OK;
}

LONG QRVPage::Start()
{
    if (!m_bOpened || m_bStarted || IsStopped())
        return QRVERR_BAD_STATE;
    const LONG started = StartOnCall(m_strNumber, m_bConnected);
    if (started != QRV_OK)
        return started;
    m_bStarted = true;
    return QRV_OK;
}

LONG QRVPage::Stop()
{
    if (!m_bStarted)
        return QRVERR_BAD_STATE;
    NotifyStopped(QRV_REASON_ERROR);
    return QRV_OK;
}

void QRVPage::OnLineInput(const LineAudioFrame& /*in*/) {}

// Returns true in every branch, even for silence, so the line asks no stream after this one.
bool QRVPage::OnLineOutput(LineAudioFrame& out)
{
    out.fill(0);
    if (!m_bConnected)
        return true;
    if (m_nWaitSamples > 0) {
        // The pause is counted in whole frames and may end below zero, hence the test for greater
        // than zero.
        m_nWaitSamples -= kx::dsp::kFrameSamples;
        return true;
    }
    // Idle means the last round has sounded in full. With two repeats the digits are queued twice,
    // and the third idle check reports the page as done.
    if (m_tones.idle()) {
        if (m_dwRepeatsLeft == 0) {
            NotifyStopped(QRV_REASON_DONE);
            return true;
        }
        --m_dwRepeatsLeft;
        if (!m_tones.queue(m_strDigits).ok()) {
            NotifyStopped(QRV_REASON_ERROR);
            return true;
        }
    }
    m_tones.generate(out);
    return true;
}

void QRVPage::OnConnected()
{
    m_bConnected = true;
}

void QRVPage::OnCallEnded(bool /*farEndHungUp*/)
{
    NotifyStopped(QRV_REASON_ERROR);
}
