// The length of paper a fax page has: US Letter (11 inches of lines) or A4 (297 mm). Pages are
// 1728 pels across on either. A document that states its paper (PDF, PostScript) is sent on A4
// paper when its first page is A4; one that does not (text, rich text, pictures) on the user's
// paper. Cover pages are laid out on Letter.
#pragma once

#include "platform/imaging/CFaxImage.h"

#include <QSizeF>
#include <QString>

namespace kx {

enum class FaxPaper
{
    Letter,
    A4,
};

// The user's paper as the desktop's tools find it: the PAPERSIZE variable, else the locale's paper
// (LC_ALL, LC_PAPER, LANG; not the C or POSIX locale, whose paper stands for nobody's), else the
// machine's /etc/papersize. A4 where that names A4, Letter for any other paper or none.
FaxPaper UserPaper();
// A4 for a page of A4's size in points, either way up; Letter for any other.
FaxPaper PaperOfPage(const QSizeF& pagePt);
// The paper's name as Ghostscript and the paper files spell it.
QString PaperName(FaxPaper paper);
// The page in points (1728 pels across), and its lines at a resolution.
QSizeF PaperSizePt(FaxPaper paper);
int PaperLines(FaxPaper paper, FaxResolution resolution);

} // namespace kx
