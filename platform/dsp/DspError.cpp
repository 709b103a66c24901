/*
 * Maps each DspError to a fixed English text; the texts are string literals, so the caller never
 * frees them.
 */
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
        return "the fax file cannot be read, or holds a page a fax cannot carry (fax pages are "
               "black and white, 1728, 2048 or 2432 pels wide, at 204 by 98, 196 or 391 dpi)";
    case DspError::FaxFileNotWritable:
        return "the fax file cannot be written";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "unknown signal-processing error";
}

} // namespace kx::dsp
