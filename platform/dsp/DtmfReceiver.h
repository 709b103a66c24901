// DtmfReceiver: finds touch-tone digits in the audio heard on the line.
//
// Owns one spandsp DTMF receiver. The media framework feeds it every incoming frame while a
// playback or recording runs and turns each digit it returns into a digit event; the far end
// uses it to hear the digits the system dials. Digits are collected by spandsp and read back
// after each block, so no C callback holds the object; whether a tone still sounds is spandsp's
// status after the last block, which tells the recorder where a key's tone ended.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct dtmf_rx_state_s;

namespace kx::dsp {

class DtmfReceiver
{
public:
    DtmfReceiver();
    ~DtmfReceiver();
    DtmfReceiver(DtmfReceiver&&) noexcept;
    DtmfReceiver& operator=(DtmfReceiver&&) noexcept;

    // Feeds samples; returns the digits ("0"-"9", "*", "#", "A"-"D") whose tone began in them,
    // in order. Each press of a key yields its digit once, however long it is held.
    std::string process(std::span<const std::int16_t> samples);

    // Whether the last digit's tone still sounded at the end of the samples last fed. Its end is
    // seen two of spandsp's blocks (about 26 ms) after the tone stopped.
    bool hearsTone() const;

    // Forgets a digit in progress, for example when a new stream starts.
    void reset();

private:
    struct Free
    {
        void operator()(dtmf_rx_state_s* state) const;
    };
    std::unique_ptr<dtmf_rx_state_s, Free> m_state;
};

} // namespace kx::dsp
