// LetterPages: the document the fax benchmarks send is the tests' letter
// (kx::test::writeLetterPages); here the resolution a benchmark's arguments ask it in.
#pragma once

#include "platform/imaging/CFaxImage.h"

// A benchmark's "rows" argument: 98 rows an inch is standard resolution, anything else fine.
inline constexpr int kLetterRowsFine = 196;
kx::FaxResolution LetterResolution(int rowsAnInch);
const char* LetterResolutionName(kx::FaxResolution resolution);
