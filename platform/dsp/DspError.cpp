#include "platform/dsp/DspError.h"

namespace kx::dsp {

const char* toString(DspError error)
{
    switch (error) {
    case DspError::InvalidDigit:
        return "not a touch-tone digit";
    case DspError::DigitQueueFull:
        return "too many touch-tone digits queued";
    case DspError::FaxFileUnreadable:
        return "the fax file cannot be read";
    case DspError::FaxFileNotWritable:
        return "the fax file cannot be written";
    }
    return "unknown signal-processing error";
}

} // namespace kx::dsp
