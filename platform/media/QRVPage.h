// QRVPage: a pager stream: a numeric page sent as touch tones.
//
// OpenSend takes the pager's number, the page text (its digits are sent; blanks, dashes, dots
// and brackets are skipped, any other character is refused), how many times the digits are sent
// (the DWORD; 0 counts as 1) and how many seconds of line time to wait after the pager answered
// before the first digit (the WORD). Start dials the number when the line has no call (an empty
// number pages on the call that is up). It stops once: reason 0 when every digit has sounded,
// reason 1 when the call ended first or Stop came first: a stopped page is never reported as
// done. Waiting is counted in the line's frames, not on a clock.
#pragma once

#include "platform/dsp/DtmfGenerator.h"
#include "platform/media/QRVStream.h"

#include <memory>
#include <string>

class QRVPage : public QRVStream
{
public:
    static std::unique_ptr<QRVPage> New(QRVLine* line);
    ~QRVPage() override;

    LONG OpenSend(const std::string& number, const std::string& reserved1,
                  const std::string& reserved2, const std::string& text, DWORD repeats,
                  WORD waitSeconds, HWND window);
    LONG Start();
    LONG Stop() override;

private:
    explicit QRVPage(QRVLine* line);

    void OnLineInput(const LineAudioFrame& in) override;
    bool OnLineOutput(LineAudioFrame& out) override;
    void OnCallEnded(bool farEndHungUp) override;
    void OnConnected() override;

    std::string m_strNumber;
    std::string m_strDigits;
    DWORD m_dwRepeatsLeft = 0;
    std::int64_t m_nWaitSamples = 0;
    bool m_bOpened = false;
    bool m_bStarted = false;
    bool m_bConnected = false;
    kx::dsp::DtmfGenerator m_tones;
};
