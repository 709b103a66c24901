// LetterPages: the document the fax benchmarks send, A4 pages that look like a typed letter to
// the coder (lines of word-sized blocks of varying width, with margins and paragraph gaps), the
// same for every run; at standard resolution the same letter with half the rows.
#pragma once

#include "platform/imaging/CFaxImage.h"

#include <QString>

// Writes that many pages into a G4 TIFF at `path`.
bool WriteLetterPages(const QString& path, int pages,
                      kx::FaxResolution resolution = kx::FaxResolution::Fine);

// A benchmark's "rows" argument: 98 rows an inch is standard resolution, anything else fine.
inline constexpr int kLetterRowsFine = 196;
kx::FaxResolution LetterResolution(int rowsAnInch);
const char* LetterResolutionName(kx::FaxResolution resolution);
