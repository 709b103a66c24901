/*
 * Gives the abstract class's virtual destructor its single out-of-line definition.
 */
#include "platform/line/CLineKind.h"

CLineKind::~CLineKind() = default;
