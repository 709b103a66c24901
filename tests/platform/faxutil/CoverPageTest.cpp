// Cover pages from templates: the default templates, fields filled in, thumbnails.
#include "FaxTestSupport.h"
#include "platform/faxutil/CCoverPage.h"
#include "platform/faxutil/FaxUtil.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace kx;
using namespace kxtest;

namespace {

// Makes fax cover pages from template files and checks them by their black pels. A template goes
// through IsKXPFile, CreateFaxCoverPage or DrawFaxCoverPageThumbnail; the TIFF written by the
// second is read back with BlackPels and readTiffPages, while a thumbnail is read from the image
// it was painted on. Comparing a page made with field values to one made without them shows what
// the values alone add. Field filling is also checked directly on strings, with data and without.
const QString kDefault = QString(KX_COVERPAGE_DIR) + "/Default Cover Page.kxp";
const QString kFaxBack = QString(KX_COVERPAGE_DIR) + "/FaxBack Cover Page.kxp";

COVERPAGE_DATA SampleData()
{
    // The Time field is left unset on purpose of the checks: FieldsAreFilledByName relies on it
    // being empty.
    COVERPAGE_DATA data;
    data.fields[COVERPAGE_DATA::RecipientName] = "Ada Example";
    data.fields[COVERPAGE_DATA::RecipientFaxNumber] = "+44 20 - 7946 0000";
    data.fields[COVERPAGE_DATA::SenderName] = "Bob Sender";
    data.fields[COVERPAGE_DATA::Subject] = "Quarterly figures";
    data.fields[COVERPAGE_DATA::Note] = "Please find the figures attached.";
    data.fields[COVERPAGE_DATA::PageCount] = "4";
    return data;
}

int AllBlack(const QString& tiff)
{
    // The area is the whole page: 1728 pels across and 11 inches of 196 lines, which is 2156.
    return BlackPels(tiff, 0, 0, 0, 1728, 2156);
}

} // namespace

TEST(CoverPage, DefaultTemplatesAreCoverPagesAndOthersAreNot)
{
    EXPECT_TRUE(IsKXPFile(kDefault.toStdString()));
    EXPECT_TRUE(IsKXPFile(kFaxBack.toStdString()));
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain.kxp"), "hello");
    WriteFile(dir.filePath("other.kxp"), R"({"items": []})");
    // The marker key is there but its value is 2, not 1 as in the template used by the next test,
    // and the file is not taken for a cover page.
    WriteFile(dir.filePath("version2.kxp"), R"({"kexoraCoverPage": 2, "items": []})");
    for (const char* name : {"plain.kxp", "other.kxp", "version2.kxp", "missing.kxp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsKXPFile(dir.filePath(name).toStdString()));
    }
}

TEST(CoverPage, RendersItsFieldsWhereTheTemplatePutsThem)
{
    QTemporaryDir dir;
    // The rectangle is in points from the top left of the page. In pels, x is 100 * 204 / 72 =
    // 283, y is 100 * 196 / 72 = 272, the width is 300 * 204 / 72 = 850 and the height 40 * 196 /
    // 72 = 109, rounded.
    WriteFile(dir.filePath("one.kxp"), R"({"kexoraCoverPage": 1, "items": [
        {"type": "text", "rect": [100, 100, 300, 40], "size": 24, "text": "{RecipientName}"}]})");
    // The text's rectangle in fine fax pels: 204 across and 196 down per 72 points.
    const int x = 283, y = 272, w = 850, h = 109;

    COVERPAGE_DATA data;
    data.fields[COVERPAGE_DATA::RecipientName] = "WWWWWW";
    QString filled = dir.filePath("filled.tif");
    ASSERT_TRUE(
        CreateFaxCoverPage(dir.filePath("one.kxp").toStdString(), filled.toStdString(), data));
    EXPECT_GT(BlackPels(filled, 0, x, y, w, h), 500);
    // Equal counts for the page and the rectangle mean that every black pel lies inside the
    // rectangle.
    EXPECT_EQ(AllBlack(filled), BlackPels(filled, 0, x, y, w, h)); // nothing outside it

    QString empty = dir.filePath("empty.tif");
    ASSERT_TRUE(CreateFaxCoverPage(dir.filePath("one.kxp").toStdString(), empty.toStdString(),
                                   COVERPAGE_DATA{}));
    // A known field without a value leaves nothing behind, not even its name in braces, so the
    // page is blank.
    EXPECT_EQ(AllBlack(empty), 0);
}

TEST(CoverPage, DefaultTemplatesMakeOneFinePage)
{
    QTemporaryDir dir;
    for (const QString& page : {kDefault, kFaxBack}) {
        SCOPED_TRACE(page.toStdString());
        QString withData = dir.filePath("with.tif");
        QString without = dir.filePath("without.tif");
        ASSERT_TRUE(CreateFaxCoverPage(page.toStdString(), withData.toStdString(), SampleData()));
        ASSERT_TRUE(
            CreateFaxCoverPage(page.toStdString(), without.toStdString(), COVERPAGE_DATA{}));
        std::vector<TiffPage> pages = readTiffPages(withData);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, 1728u);
        EXPECT_EQ(pages[0].yres, 196);
        EXPECT_EQ(pages[0].compression, COMPRESSION_CCITTFAX3);
        // Both pages come from the same template, so its own lines and labels cancel out and the
        // extra pels come from the field values.
        EXPECT_GT(AllBlack(withData), AllBlack(without) + 1000);
    }
    EXPECT_FALSE(CreateFaxCoverPage(dir.filePath("missing.kxp").toStdString(),
                                    dir.filePath("x.tif").toStdString(), SampleData()));
    // A failed call must not leave an output file that could be taken for a finished cover page.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.tif")));
}

TEST(CoverPage, FieldsAreFilledByName)
{
    COVERPAGE_DATA data = SampleData();
    struct Case
    {
        const char* text;
        const char* filled;
        const char* thumbnail;
    };
    // With data, a known field becomes its value, and {Time}, unset here, becomes nothing. With a
    // null pointer, as for a thumbnail, it becomes its name in angle brackets. An unknown name and
    // a lone brace stay as written in both.
    const Case cases[] = {
        {"To: {RecipientName}", "To: Ada Example", "To: <RecipientName>"},
        {"{PageCount} pages, {Subject}", "4 pages, Quarterly figures",
         "<PageCount> pages, <Subject>"},
        {"{NoSuchField} {Time}", "{NoSuchField} ", "{NoSuchField} <Time>"},
        {"no fields {", "no fields {", "no fields {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CCoverPage::FillFields(c.text, &data).toStdString(), c.filled);
        EXPECT_EQ(CCoverPage::FillFields(c.text, nullptr).toStdString(), c.thumbnail);
    }
}

TEST(CoverPage, ThumbnailDrawsTheTemplateIntoTheControl)
{
    QImage control(170, 220, QImage::Format_RGB32);
    // Dark grey has a grey value of 128, which counts neither as white (over 240) nor as black
    // (under 40), so parts left unpainted do not help the checks.
    control.fill(Qt::darkGray);
    {
        // The inner scope ends this painter before the pixels are read and before the second
        // painter below opens on the same image; a device takes one painter at a time.
        QPainter painter(&control);
        ASSERT_TRUE(DrawFaxCoverPageThumbnail(painter, kDefault.toStdString(), 170, 220, 0));
    }
    int white = 0, black = 0;
    for (int y = 0; y < control.height(); ++y) {
        for (int x = 0; x < control.width(); ++x) {
            int g = qGray(control.pixel(x, y));
            white += g > 240;
            black += g < 40;
        }
    }
    EXPECT_GT(white, 170 * 220 / 2); // the paper
    EXPECT_GT(black, 100);           // the title bar and lines

    QPainter painter(&control);
    EXPECT_FALSE(DrawFaxCoverPageThumbnail(painter, "/no/such.kxp", 170, 220, 0));
}
