/*
 * Defines the abstract SIP line's destructor, which adds no cleanup.
 */
#include "platform/line/sip/CSipLineDevice.h"

CSipLineDevice::~CSipLineDevice() = default;
