// AudioFaxFrontEnd: a fax call's T.30 engine on soft modems (V.17, V.29, V.27ter, V.21) over the
// line's audio, spandsp's fax_state_t. The front end of every line that carries fax as sound
// (the virtual line, a SIP call in G.711). It keeps sending silence between the fax signals, so
// that every block of samples heard gets one of its own.
#pragma once

#include "platform/dsp/FaxFrontEnd.h"

struct fax_state_s;

namespace kx::dsp {

class AudioFaxFrontEnd : public FaxFrontEnd
{
public:
    explicit AudioFaxFrontEnd(FaxRole role);
    ~AudioFaxFrontEnd() override;

    t30_state_s* t30() override;
    void process(std::span<const std::int16_t> in, std::span<std::int16_t> out) override;

private:
    fax_state_s* m_fax;
};

} // namespace kx::dsp
