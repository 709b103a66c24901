/*
 * Makes the input documents of the fax tests and measures their output: a PDF is drawn at 72 dots
 * per inch, one unit to a point, and a fax page is decoded by CFaxTiffReader so that its dark pels
 * can be counted.
 */
#include "FaxTestSupport.h"

#include "platform/imaging/CFaxTiffReader.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kxtest {

QString UseRuntimeDirectory()
{
    static QTemporaryDir dir;
    // Set at the first call only, which must therefore come before the tested code reads
    // XDG_RUNTIME_DIR.
    static bool set = [] {
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        return true;
    }();
    (void)set;
    return dir.path();
}

void WritePdf(const QString& path, int pages, QPageSize::PageSizeId size)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(size));
    pdf.setResolution(72);
    QPainter painter(&pdf);
    QFont font("Sans Serif");
    font.setPixelSize(72);
    painter.setFont(font);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            pdf.newPage();
        painter.fillRect(QRect(72, 72, 200, 100), Qt::black);
        painter.drawText(QPoint(72, 300), QString("Page %1").arg(i));
    }
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Answers -1, which no count can be, when the file or page cannot be read; the part of the
// rectangle past the right or bottom edge is not counted.
int BlackPels(const QString& tiffPath, int page, int x, int y, int w, int h)
{
    auto reader = kx::CFaxTiffReader::Open(tiffPath);
    if (!reader)
        return -1;
    auto image = reader.value()->ReadPage(page);
    if (!image)
        return -1;
    int black = 0;
    for (int row = y; row < y + h && row < image.value().height(); ++row) {
        for (int col = x; col < x + w && col < image.value().width(); ++col) {
            if (qGray(image.value().pixel(col, row)) < 128)
                ++black;
        }
    }
    return black;
}

} // namespace kxtest
