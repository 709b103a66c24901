// The name this system shows to callers and on the faxes it sends ("LocalSystemName"), when the
// user has given none: the full name of the user's account, which the setup wizard and the
// Options sheet offer for the user to keep or change. Empty when the account names no person
// (no full name, or one that only repeats the login name).
#pragma once

#include <string>

std::string DefaultSystemName();
