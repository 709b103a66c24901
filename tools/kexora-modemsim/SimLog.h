// The simulator's log on standard error: state changes always, each port's traffic with --trace.
#pragma once

#include <string>

namespace SimLog {

void setTrace(bool trace);
bool trace();
void line(const std::string& text);

} // namespace SimLog
