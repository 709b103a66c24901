// The reasons a signal-processing operation fails, as one closed enum for the dsp layer.
#pragma once

namespace kx::dsp {

enum class DspError
{
    InvalidDigit,      // a character that is not 0-9, *, #, A-D
    DigitQueueFull,    // the generator holds as many digits as it can
    FaxFileUnreadable, // a TIFF to send cannot be read, holds no page or a page no fax carries
    FaxFileNotWritable // the TIFF to receive into cannot be created
};

const char* toString(DspError error);

} // namespace kx::dsp
