// Documents to fax pages: text, rich text, pictures and PDF; page counts, printing of fax pages
// and document titles.
#include "FaxTestSupport.h"
#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CFaxPagePrinter.h"
#include "platform/faxutil/FaxPrint.h"
#include "platform/faxutil/FaxUtil.h"
#include "tests/support/EnvGuard.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace kx;
using namespace kxtest;

namespace {

// Turns documents of several kinds into fax files and checks the pages that come out. Generate
// fills a request, calls GenerateFaxImages and returns its result code with the paths of the TIFF
// and the text file, which the caller deletes after use. The pages are then read back for size,
// resolution and compression, and BlackPels shows where ink lies. Expected sizes are in fine fax
// pels, 204 across and 196 down to the inch. Tests that need Ghostscript skip that part when it is
// not installed, and tests of a missing converter hide it behind an empty PATH.
struct Generated
{
    int result = -1;
    QString tiff;
    QString text;
};

Generated Generate(const QString& document)
{
    FAX_IMAGE_REQUEST request{};
    request.dwSize = 30;
    request.dwFlags = 3;
    CopyToField(request.szDocument, QFile::encodeName(document).toStdString());
    Generated g;
    // The printer handle is 0: making the images needs no registered driver.
    g.result = GenerateFaxImages(0, &request);
    g.tiff = QFile::decodeName(request.szTiffFile);
    g.text = QFile::decodeName(request.szTextFile);
    return g;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a check against non-empty text also fails
    // when the file is missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FaxImages, ThreePageTextBecomesAThreePageG3FaxFile)
{
    QTemporaryDir dir;
    // Each form feed starts a new page, so two of them make three pages.
    QByteArray text = "First page\n\fSecond page\n\fThird page\n";
    WriteFile(dir.filePath("letter.txt"), text);
    Generated g = Generate(dir.filePath("letter.txt"));
    ASSERT_EQ(g.result, 0);

    std::vector<TiffPage> pages = readTiffPages(g.tiff);
    ASSERT_EQ(pages.size(), 3u);
    for (const TiffPage& p : pages) {
        EXPECT_EQ(p.width, 1728u);
        EXPECT_EQ(p.length, 2156u); // 11 inches of fine lines
        EXPECT_EQ(p.xres, 204);
        EXPECT_EQ(p.yres, 196);
        EXPECT_EQ(p.compression, COMPRESSION_CCITTFAX3);
    }
    EXPECT_EQ(CountFaxPages(g.tiff.toStdString()), 3);
    // The area starts one inch in and down, at the corner of the text body, and is 1728 - 2 * 204
    // = 1320 pels wide.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(BlackPels(g.tiff, i, 204, 196, 1320, 200), 0) << "page " << i;
    // The text file keeps the source as it was, form feeds included.
    EXPECT_EQ(ReadAll(g.text), text);
    EXPECT_EQ(GetFaxDocumentTitle(g.tiff.toStdString()), "letter.txt");
    QFile::remove(g.tiff);
    QFile::remove(g.text);
}

TEST(FaxImages, LongTextBreaksIntoPagesInsideTheMargins)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 150; ++i)
        text += "Line " + QByteArray::number(i) + " of a long letter that fills many pages\n";
    WriteFile(dir.filePath("long.txt"), text);
    Generated g = Generate(dir.filePath("long.txt"));
    ASSERT_EQ(g.result, 0);
    int pages = CountFaxPages(g.tiff.toStdString());
    // The page count depends on the font's line height, so only a lower bound is checked.
    EXPECT_GE(pages, 3);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        // The margin areas are a few pels smaller than an inch, 190 of 196 lines and 200 of 204
        // pels, which leaves room for rounding at the edge of the text.
        EXPECT_EQ(BlackPels(g.tiff, i, 0, 0, 1728, 190), 0);      // top inch
        EXPECT_EQ(BlackPels(g.tiff, i, 0, 1966, 1728, 190), 0);   // bottom inch
        EXPECT_EQ(BlackPels(g.tiff, i, 0, 0, 200, 2156), 0);      // left inch
        // The body is the page less an inch on each side: 1728 - 408 = 1320 wide and 2156 - 392 =
        // 1764 high.
        EXPECT_GT(BlackPels(g.tiff, i, 204, 196, 1320, 1764), 0); // the body
    }
    QFile::remove(g.tiff);
    QFile::remove(g.text);
}

TEST(FaxImages, RichTextAndPicturesBecomePages)
{
    QTemporaryDir dir;
    // The \page control word forces the second page, whatever size the font comes out at.
    WriteFile(dir.filePath("memo.rtf"),
              "{\\rtf1{\\fonttbl{\\f0 Sans;}}\\f0\\fs48\\b Memo\\b0\\par\\page Second\\par}");
    Generated rtf = Generate(dir.filePath("memo.rtf"));
    ASSERT_EQ(rtf.result, 0);
    EXPECT_EQ(CountFaxPages(rtf.tiff.toStdString()), 2);
    // In the text of a rich document the formatting is gone and the page break has become a plain
    // line break.
    EXPECT_EQ(ReadAll(rtf.text), "Memo\nSecond");

    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the picture is complete before
    // it is saved.
    QPainter(&picture).fillRect(50, 50, 300, 200, QColor(80, 80, 80));
    ASSERT_TRUE(picture.save(dir.filePath("photo.png")));
    Generated png = Generate(dir.filePath("photo.png"));
    ASSERT_EQ(png.result, 0);
    EXPECT_EQ(CountFaxPages(png.tiff.toStdString()), 1);
    EXPECT_GT(BlackPels(png.tiff, 0, 204, 196, 600, 600), 0);
    for (const Generated& g : {rtf, png}) {
        QFile::remove(g.tiff);
        QFile::remove(g.text);
    }
}

TEST(FaxImages, PdfBecomesPagesThroughGhostscript)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    QTemporaryDir dir;
    WritePdf(dir.filePath("report.pdf"), 3);
    Generated g = Generate(dir.filePath("report.pdf"));
    ASSERT_EQ(g.result, 0);
    std::vector<TiffPage> pages = readTiffPages(g.tiff);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].width, 1728u);
    EXPECT_EQ(pages[0].yres, 196);
    // The black box of each page, an inch from the top left.
    EXPECT_GT(BlackPels(g.tiff, 2, 220, 210, 400, 150), 10000);
    // The text file holds the words of the PDF, down to its last page.
    EXPECT_TRUE(ReadAll(g.text).contains("Page 3"));
    QFile::remove(g.tiff);
    QFile::remove(g.text);
}

// Text, rich text and pictures are sent on the user's paper, PDF on the paper of its first page;
// a Letter page is 11 inches of fine lines, an A4 page 297 mm.
TEST(FaxImages, PagesAreOnTheUsersPaperOrTheDocuments)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("note.txt"), "A short note\n");
    WriteFile(dir.filePath("memo.rtf"), "{\\rtf1{\\fonttbl{\\f0 Sans;}}\\f0 Memo\\par}");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(dir.filePath("photo.png")));
    // Without Ghostscript only the PDF cases are left out; the text and picture cases still run.
    const bool gs = !QStandardPaths::findExecutable("gs").isEmpty();
    if (gs) {
        WritePdf(dir.filePath("a4.pdf"), 2, QPageSize::A4);
        WritePdf(dir.filePath("letter.pdf"), 1, QPageSize::Letter);
    }
    // The lines follow from the paper height: Letter is 11 * 196 = 2156 and A4 is 297 / 25.4 * 196
    // = 2292, rounded. A setting of legal gives pages of Letter length. The PDF cases set the
    // opposite paper to show that the document's own size wins.
    const struct
    {
        const char* document;
        const char* papersize;
        unsigned lines;
    } cases[] = {
        {"note.txt", "a4", 2292},   {"note.txt", "letter", 2156}, {"note.txt", "legal", 2156},
        {"memo.rtf", "a4", 2292},   {"photo.png", "a4", 2292},    {"photo.png", "letter", 2156},
        {"a4.pdf", "letter", 2292}, {"a4.pdf", "a4", 2292},       {"letter.pdf", "a4", 2156},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " with PAPERSIZE=" + c.papersize);
        if (QString(c.document).endsWith(".pdf") && !gs)
            continue;
        // Lives for one pass of the loop, so a case does not see the paper set by the one before.
        EnvGuard papersize("PAPERSIZE", c.papersize);
        Generated g = Generate(dir.filePath(c.document));
        ASSERT_EQ(g.result, 0);
        const std::vector<TiffPage> pages = readTiffPages(g.tiff);
        ASSERT_FALSE(pages.empty());
        for (const TiffPage& page : pages) {
            EXPECT_EQ(page.width, 1728u);
            EXPECT_EQ(page.length, c.lines);
        }
        // The page's ink stays on it: the bottom inch is as white as the top.
        const int last = static_cast<int>(pages.size()) - 1;
        EXPECT_EQ(BlackPels(g.tiff, last, 0, static_cast<int>(c.lines) - 190, 1728, 190), 0);
        QFile::remove(g.tiff);
        QFile::remove(g.text);
    }
}

TEST(FaxImages, FailuresHaveTheirCodes)
{
    QTemporaryDir dir;
    // The explicit length of 8 keeps the null bytes in the data; they would end a plain C string
    // after ELF.
    WriteFile(dir.filePath("binary.bin"), QByteArray("\x7f"
                                                     "ELF\0\0\0\x01",
                                                     8));
    EXPECT_EQ(Generate(dir.filePath("binary.bin")).result, kFaxImagesUnknownType);
    EXPECT_EQ(Generate(dir.filePath("missing.txt")).result, kFaxImagesFailed);

    WritePdf(dir.filePath("a.pdf"), 1);
    QTemporaryDir emptyPath;
    // The PDF is written first and PATH is hidden afterwards. From here to the end of the test no
    // converter can be found.
    EnvGuard hidden("PATH", QFile::encodeName(emptyPath.path()));
    EXPECT_EQ(Generate(dir.filePath("a.pdf")).result, kFaxImagesConverterMissing);
    // The content is no real archive, but the missing converter is reported and not an unknown
    // type: the file was taken for an office document.
    WriteFile(dir.filePath("letter.odt"), "PK\x03\x04 not really");
    EXPECT_EQ(Generate(dir.filePath("letter.odt")).result, kFaxImagesConverterMissing);
}

// A print job's file has no name to tell its kind: office documents are known by their content,
// and a nameless one still goes to LibreOffice (missing here, behind an empty PATH).
TEST(FaxImages, OfficeDocumentsAreKnownByTheirContent)
{
    QTemporaryDir dir;
    // The start of an OpenDocument text: a zip whose first entry is its stored type.
    const QByteArray odt = QByteArray("PK\x03\x04") + QByteArray(22, '\0') +
                           QByteArray("\x08\0\0\0", 4) + "mimetype" +
                           "application/vnd.oasis.opendocument.text";
    // In odt above, the signature and 22 zero bytes reach offset 26 of the zip entry's header.
    // There the name length 8 and an extra length of 0 follow, so "mimetype" starts at offset 30
    // with the type right after it. The last case has the zip signature but no such entry, and
    // stays Unknown.
    const struct
    {
        const char* name;
        QByteArray data;
        DocumentKind kind;
    } cases[] = {
        {"job-1", odt, DocumentKind::Office},
        {"letter.odt", odt, DocumentKind::Office},
        {"job-2", "Dear Bob,\n", DocumentKind::PlainText},
        {"job-3", QByteArray("PK\x03\x04") + QByteArray(40, '\0'), DocumentKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.filePath(c.name), c.data);
        EXPECT_EQ(CDocumentRenderer::Detect(dir.filePath(c.name)), c.kind);
    }
    QTemporaryDir emptyPath;
    EnvGuard hidden("PATH", QFile::encodeName(emptyPath.path()));
    // This result tells that the nameless file got as far as the search for LibreOffice; an
    // unrecognised one would give kFaxImagesUnknownType.
    EXPECT_EQ(Generate(dir.filePath("job-1")).result, kFaxImagesConverterMissing);
}

TEST(FaxImages, FaxPagesPrintOnePageASheet)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("three.txt"), "1\f2\f3");
    Generated g = Generate(dir.filePath("three.txt"));
    ASSERT_EQ(g.result, 0);

    // Prints a range of pages to a PDF in memory and returns its number of sheets, or -1 when
    // Print refuses.
    auto sheets = [&](int first, int last) {
        QByteArray pdfData;
        QBuffer buffer(&pdfData);
        buffer.open(QIODevice::WriteOnly);
        {
            // The writer completes the PDF when it is destroyed, so the inner scope has to close
            // before the data is searched.
            QPdfWriter pdf(&buffer);
            if (!CFaxPagePrinter::Print(pdf, g.tiff, first, last))
                return -1;
        }
        // Counts the page objects. The character after /Page is part of each pattern so that the
        // /Pages tree node is not counted as a sheet.
        return static_cast<int>(pdfData.count("/Type /Page\n") + pdfData.count("/Type /Page\r") +
                                pdfData.count("/Type /Page "));
    };
    // A range of -1 to -1 prints the whole document, 2 to 2 a single page, and a range that ends
    // before it starts is refused.
    EXPECT_EQ(sheets(-1, -1), 3);
    EXPECT_EQ(sheets(2, 2), 1);
    EXPECT_EQ(sheets(3, 2), -1);
    EXPECT_FALSE(PrintFaxPages("No Such Printer", g.tiff.toStdString(), -1, -1));
    // A missing file counts as 0 pages and not as an error code.
    EXPECT_EQ(CountFaxPages(dir.filePath("missing.tif").toStdString()), 0);
    QFile::remove(g.tiff);
    QFile::remove(g.text);
}
