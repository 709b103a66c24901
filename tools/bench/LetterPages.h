// LetterPages: the document the fax benchmarks send, A4 pages at fine resolution that look like
// a typed letter to the coder (lines of word-sized blocks of varying width, with margins and
// paragraph gaps), the same for every run.
#pragma once

#include <QString>

// Writes that many pages into a G4 TIFF at `path`.
bool WriteLetterPages(const QString& path, int pages);
