// The fax viewer's annotation records: their members and how they draw.
#include "platform/faxutil/CBlockInfo.h"
#include "platform/faxutil/CEllipseInfo.h"
#include "platform/faxutil/CLineInfo.h"
#include "platform/faxutil/CPolyInfo.h"
#include "platform/faxutil/CRectInfo.h"
#include "platform/faxutil/CTextInfo.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace kx;

namespace {

// Paints annotation records onto a white image and counts dark pixels in chosen areas, so a shape
// is judged by where its ink falls and not pixel by pixel. Each drawing test sets the corner
// points and state on a record, passes it through Draw with a black pen two wide, and asks Dark
// how many pixels of an area have a grey below 128. Loose lower bounds show that ink is there; a
// count of zero shows that an area stayed white. The first test reads members only and draws
// nothing.
int Dark(const QImage& image, QRect area)
{
    int n = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. QRect(20,
    // 18, 80, 4) covers rows 18 to 21.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

QImage Draw(const CAnnotationInfo& record, const AnnotationView& view = {})
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    record.Draw(painter, view);
    return image;
}

} // namespace

TEST(Annotation, ConstructorsSetKindCornersAndNormalRectangle)
{
    CRectInfo rect(2, 0.0, 0, 0, 0, QPoint(50, 60));
    // The second corner lies above and to the left of the first, so UpdateNormal has to order the
    // corners to give the rectangle expected below.
    rect.m_ptSecond = QPoint(10, 20);
    rect.UpdateNormal();
    EXPECT_EQ(rect.m_nKind, CAnnotationInfo::kRect);
    EXPECT_EQ(rect.m_rcNormal, QRect(QPoint(10, 20), QPoint(50, 60)));
    EXPECT_FALSE(rect.m_bDeleted);

    CPolyInfo poly(5, 0.0, 1, QPoint(10, 10));
    poly.AddToArray(QPoint(40, 5));
    poly.AddToArray(QPoint(20, 30));
    EXPECT_EQ(poly.PointCount(), 3);
    // The corners follow the bounds of the points: the smallest x is 10 and the smallest y is 5,
    // though no point lies at (10, 5).
    EXPECT_EQ(poly.m_ptFirst, QPoint(10, 5));
    EXPECT_EQ(poly.m_ptSecond, QPoint(40, 30));

    CTextInfo text(7, 0.0, 0, 0, 0, 0xFF, 1, QPoint(5, 5));
    EXPECT_EQ(text.m_nKind, CAnnotationInfo::kTyping);
    EXPECT_EQ(text.m_nBkMode, 1);
    EXPECT_EQ(text.m_crColor, 0xFFu);
}

TEST(Annotation, ShapesDrawWhereTheViewPutsThem)
{
    CLineInfo line(1, 0.0, 1, QPoint(10, 10));
    line.m_ptEnd = QPoint(50, 10);
    AnnotationView doubled;
    doubled.pageToView = QTransform::fromScale(2, 2);
    doubled.dScale = 2;
    QImage image = Draw(line, doubled);
    // Doubled, the line runs from (20, 20) to (100, 20). Over 80 columns, more than 100 dark
    // pixels need more than one row. Left unscaled it would lie at y = 10, in the area that must
    // stay white below.
    EXPECT_GT(Dark(image, QRect(20, 18, 80, 4)), 100);
    EXPECT_EQ(Dark(image, QRect(0, 0, 200, 15)), 0);

    CRectInfo rect(2, 0.0, 0, 0, 0, QPoint(20, 20));
    rect.m_ptSecond = QPoint(80, 80);
    image = Draw(rect);
    EXPECT_GT(Dark(image, QRect(19, 19, 3, 62)), 50); // the outline
    EXPECT_EQ(Dark(image, QRect(30, 30, 40, 40)), 0); // not filled

    CBlockInfo block(6, QPoint(20, 20));
    block.m_ptSecond = QPoint(80, 80);
    image = Draw(block);
    EXPECT_GT(Dark(image, QRect(30, 30, 40, 40)), 100); // hatched inside

    CEllipseInfo ellipse(3, 0.0, 0, 0, 0, QPoint(20, 20));
    ellipse.m_ptSecond = QPoint(80, 80);
    image = Draw(ellipse);
    EXPECT_EQ(Dark(image, QRect(20, 20, 4, 4)), 0); // the corner lies outside the ellipse
    EXPECT_GT(Dark(image, QRect(48, 18, 4, 5)), 0);
}

TEST(Annotation, FreehandShowsOnlyItsNewestSegmentUntilFinished)
{
    CPolyInfo poly(5, 0.0, 1, QPoint(10, 10));
    poly.AddToArray(QPoint(100, 10));
    poly.AddToArray(QPoint(100, 100));
    QImage drawing = Draw(poly);
    // The first segment, along y = 10, is not drawn while the record is unfinished; only the last
    // one, down x = 100, shows.
    EXPECT_EQ(Dark(drawing, QRect(20, 8, 60, 4)), 0);
    EXPECT_GT(Dark(drawing, QRect(98, 20, 4, 60)), 50);
    poly.m_bFinished = true;
    EXPECT_GT(Dark(Draw(poly), QRect(20, 8, 60, 4)), 50);
}

TEST(Annotation, TextShowsItsTextOnlyWhenFinishedAndInsideItsFrame)
{
    CTextInfo text(7, 0.0, 0, 0, 0, 0xFF, 1, QPoint(10, 10));
    text.m_ptSecond = QPoint(190, 60);
    text.m_strText = "WWWW WWWW WWWW WWWW WWWW WWWW WWWW WWWW";
    text.m_dFontHeight = 20;
    const QRect inside(15, 15, 170, 40);
    EXPECT_EQ(Dark(Draw(text), inside), 0); // typed: the frame only
    text.m_nKind = CAnnotationInfo::kText;
    QImage image = Draw(text);
    EXPECT_GT(Dark(image, inside), 100);
    // The frame ends at y = 60. The text is too long for it, so ink from row 64 down would mean
    // that lines spill out.
    EXPECT_EQ(Dark(image, QRect(0, 64, 200, 136)), 0); // lines that do not fit are left out
}
