/*
 * Supplies the default modem set for front ends that do not override it.
 */
#include "platform/dsp/FaxFrontEnd.h"

#include <spandsp.h>

namespace kx::dsp {

int FaxFrontEnd::modems() const
{
    return T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;
}

} // namespace kx::dsp
