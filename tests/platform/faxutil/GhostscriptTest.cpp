// Documents to fax pages through Ghostscript: a page of another size is fitted to the fax page
// whole, whatever the document's language.
#include "platform/faxutil/CGhostscript.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kx::CGhostscript;
using kx::FaxResolution;

namespace {

// The first row from the top that holds a black pel, or -1.
int FirstInkedRow(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] < 128)
                return y;
        }
    }
    return -1;
}

} // namespace

// An A4 page (595 x 842 points) with a black band 20 to 60 points below its top edge, as PDF and
// as PostScript: on the fax page the band is there, below a white top row, in both.
TEST(Ghostscript, AnA4PageIsFittedWholeAsPdfAndAsPostScript)
{
    if (!CGhostscript::IsInstalled())
        GTEST_SKIP() << "Ghostscript is not installed";
    QTemporaryDir dir;
    const QByteArray postscript = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 595 842\n"
                                  "<< /PageSize [595 842] >> setpagedevice\n"
                                  "newpath 50 782 moveto 545 782 lineto 545 822 lineto 50 822 "
                                  "lineto closepath fill showpage\n";
    const QString ps = dir.filePath("a4.ps");
    QFile file(ps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(postscript);
    file.close();
    const QString pdf = dir.filePath("a4.pdf");
    const QString gs = QStandardPaths::findExecutable("gs");
    ASSERT_EQ(QProcess::execute(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                     "-o", pdf, ps}),
              0);
    for (const QString& document : {pdf, ps}) {
        SCOPED_TRACE(document.toStdString());
        auto pages = CGhostscript::RenderPages(document, FaxResolution::Fine);
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages.value().size(), 1u);
        const QImage& page = pages.value().front();
        const int top = FirstInkedRow(page);
        EXPECT_GT(top, 0) << "the band is cut at the page's top edge";
        EXPECT_LT(top, page.height() / 10) << "the band is not near the top";
    }
}
