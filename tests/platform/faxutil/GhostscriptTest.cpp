// Documents to fax pages through Ghostscript: a page of another size is fitted to the fax page
// whole, whatever the document's language, and the first page tells the paper.
#include "platform/faxutil/CGhostscript.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kx::CGhostscript;
using kx::FaxPaper;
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

void Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The document as PDF, written by Ghostscript.
QString ToPdf(const QString& ps)
{
    const QString pdf = ps + ".pdf";
    const QString gs = QStandardPaths::findExecutable("gs");
    EXPECT_EQ(QProcess::execute(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                     "-o", pdf, ps}),
              0);
    return pdf;
}

// A PostScript page of the given size (none: the page the interpreter is given) with a mark.
QByteArray PostScriptPage(const char* size)
{
    QByteArray page;
    if (size != nullptr)
        page += QByteArray("<< /PageSize [") + size + "] >> setpagedevice\n";
    return page + "newpath 100 100 moveto 200 100 lineto 200 200 lineto closepath fill showpage\n";
}

} // namespace

// An A4 page (595 x 842 points) with a black band 20 to 60 points below its top edge, as PDF and
// as PostScript: on the fax page of either paper the band is there, below a white top row.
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
    Write(ps, postscript);
    const QString pdf = ToPdf(ps);
    for (const QString& document : {pdf, ps}) {
        for (FaxPaper paper : {FaxPaper::Letter, FaxPaper::A4}) {
            SCOPED_TRACE(document.toStdString() +
                         (paper == FaxPaper::A4 ? " on A4" : " on Letter"));
            auto pages = CGhostscript::RenderPages(document, FaxResolution::Fine, paper);
            ASSERT_TRUE(pages);
            ASSERT_EQ(pages.value().size(), 1u);
            const QImage& page = pages.value().front();
            EXPECT_EQ(page.height(), paper == FaxPaper::A4 ? 2292 : 2156);
            const int top = FirstInkedRow(page);
            EXPECT_GT(top, 0) << "the band is cut at the page's top edge";
            EXPECT_LT(top, page.height() / 10) << "the band is not near the top";
        }
    }
}

// The paper is the first page's, in PDF and PostScript alike; PostScript that sets no size is on
// the paper given for it.
TEST(Ghostscript, TheFirstPageTellsThePaper)
{
    if (!CGhostscript::IsInstalled())
        GTEST_SKIP() << "Ghostscript is not installed";
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QByteArray postscript;
        FaxPaper unstated;
        FaxPaper paper;
    } cases[] = {
        {"a4", PostScriptPage("595 842"), FaxPaper::Letter, FaxPaper::A4},
        {"a4-landscape", PostScriptPage("842 595"), FaxPaper::Letter, FaxPaper::A4},
        {"letter", PostScriptPage("612 792"), FaxPaper::A4, FaxPaper::Letter},
        {"legal", PostScriptPage("612 1008"), FaxPaper::A4, FaxPaper::Letter},
        {"a4-then-letter", PostScriptPage("595 842") + PostScriptPage("612 792"), FaxPaper::Letter,
         FaxPaper::A4},
        {"letter-then-a4", PostScriptPage("612 792") + PostScriptPage("595 842"), FaxPaper::A4,
         FaxPaper::Letter},
        {"unstated-a4", PostScriptPage(nullptr), FaxPaper::A4, FaxPaper::A4},
        {"unstated-letter", PostScriptPage(nullptr), FaxPaper::Letter, FaxPaper::Letter},
    };
    for (const auto& c : cases) {
        const QString ps = dir.filePath(QString(c.name) + ".ps");
        Write(ps, "%!PS\n" + c.postscript);
        SCOPED_TRACE(c.name);
        auto paper = CGhostscript::FirstPagePaper(ps, c.unstated);
        ASSERT_TRUE(paper);
        EXPECT_EQ(paper.value(), c.paper);
        if (c.postscript.contains("PageSize")) {
            // As PDF the page keeps its size, whatever the paper given.
            auto asPdf = CGhostscript::FirstPagePaper(ToPdf(ps), c.unstated);
            ASSERT_TRUE(asPdf);
            EXPECT_EQ(asPdf.value(), c.paper);
        }
    }
    Write(dir.filePath("broken.ps"), "%!PS\nthis is no page\n");
    EXPECT_FALSE(CGhostscript::FirstPagePaper(dir.filePath("broken.ps"), FaxPaper::A4));
    EXPECT_FALSE(CGhostscript::FirstPagePaper(dir.filePath("missing.pdf"), FaxPaper::A4));
}
