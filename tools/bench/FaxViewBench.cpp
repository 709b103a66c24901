// kexora-bench-faxview: what the fax viewer costs against libtiff on the same pages, in the same
// run, in alternating runs. Two figures, each the min and median of the runs' ratios:
//  - decoding old received-fax pages into page images with the converter's T.4 decoder, against
//    libtiff decoding the same pages stored as a G3 TIFF into page images (libtiff time / decoder
//    time, so higher is faster);
//  - the viewer's first page (opening the fax, decoding the page, laying it out, reducing it and
//    painting the view), against what a lean program does to show the same page at the same
//    size: a libtiff read of the page's rows and one box reduction of them to grey (viewer time /
//    baseline time, goal within 1.5).
// kexora-bench-faxview --grab DIR | --compare DIR: writes the viewer's page at several zooms, each
// beside Qt's smooth scaling of it, or compares the pictures drawn now with those in DIR.
#include "faxview/CFaxDocument.h"
#include "faxview/CFaxView.h"
#include "faxview/CFaxViewApp.h"
#include "faxview/CT4Decoder.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/PictureGrabs.h"
#include "tools/bench/RoundFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tiffio.h>
#include <vector>

using namespace kx;

namespace {

// The viewer with the settings and the texts the program gives it.
CFaxViewApp ViewerApp()
{
    static CKxHelpSettings settings;
    return {settings, CResourceModuleStack::Process()};
}

double LibtiffDecode(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // Both sides make the whole page, as the viewer needs it.
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    uint32_t lines = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lines);
    QImage page(1728, static_cast<int>(lines), QImage::Format_Mono);
    for (uint32_t y = 0; y < lines; ++y)
        TIFFReadScanline(tif, page.scanLine(static_cast<int>(y)), y, 0);
    TIFFClose(tif);
    return static_cast<double>(timer.nsecsElapsed());
}

double ViewerDecode(const QByteArray& data)
{
    QElapsedTimer timer;
    timer.start();
    const QImage page =
        CT4Decoder::DecodePage(reinterpret_cast<const std::uint8_t*>(data.constData()),
                               static_cast<std::size_t>(data.size()), T4PageCoding{});
    const double elapsed = static_cast<double>(timer.nsecsElapsed());
    if (page.isNull())
        std::fprintf(stderr, "a page did not decode\n");
    return elapsed;
}

// The baseline of the first page: libtiff's rows of the page, each added as it is read into the
// row of grey it falls in, every output pixel the share of white in its box of the page.
double LibtiffBoxReduce(const QString& fax, QSize shown)
{
    QElapsedTimer timer;
    timer.start();
    TIFF* tif = TIFFOpen(fax.toUtf8().constData(), "r");
    if (tif == nullptr)
        return 0.0;
    uint32_t width = 0, lines = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lines);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const int outWidth = shown.width(), outHeight = shown.height();
    std::vector<int> column(width);
    for (uint32_t x = 0; x < width; ++x)
        column[x] = static_cast<int>(std::uint64_t(x) * std::uint64_t(outWidth) / width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    std::vector<int> ones(static_cast<std::size_t>(outWidth));
    QImage grey(shown, QImage::Format_Grayscale8);
    const int boxWidth = std::max(1, static_cast<int>(width) / std::max(outWidth, 1));
    int outY = 0, rowsIn = 0;
    for (uint32_t y = 0; y < lines; ++y) {
        TIFFReadScanline(tif, row.data(), y, 0);
        for (uint32_t x = 0; x < width; x += 8) {
            const std::uint8_t bits = row[x / 8];
            if (bits == 0)
                continue;
            const uint32_t last = std::min(x + 7, width - 1);
            if (column[x] == column[last])
                ones[static_cast<std::size_t>(column[x])] += std::popcount(bits);
            else
                for (uint32_t b = x; b <= last; ++b)
                    ones[static_cast<std::size_t>(column[b])] += (bits >> (7 - (b - x))) & 1;
        }
        ++rowsIn;
        if (outY<outHeight&& static_cast<int>(std::uint64_t(y + 1) * std::uint64_t(outHeight) /
                                              lines)>
                outY) {
            uchar* out = grey.scanLine(outY++);
            for (int x = 0; x < outWidth; ++x) {
                const int share = 255 * ones[static_cast<std::size_t>(x)] / (boxWidth * rowsIn);
                out[x] = static_cast<uchar>(
                    photometric == PHOTOMETRIC_MINISWHITE ? 255 - std::min(share, 255) : share);
            }
            std::fill(ones.begin(), ones.end(), 0);
            rowsIn = 0;
        }
    }
    TIFFClose(tif);
    return grey.isNull() ? 0.0 : static_cast<double>(timer.nsecsElapsed());
}

double ViewerRender(const QString& fax, QSize& shown)
{
    QElapsedTimer timer;
    timer.start();
    CFaxDocument document(ViewerApp());
    document.OnOpenDocument(fax.toStdString());
    CFaxView view(&document);
    view.resize(900, 700);
    view.OnInitialUpdate();
    const QPixmap painted = view.viewport()->grab();
    const double elapsed = static_cast<double>(timer.nsecsElapsed());
    shown = document.GetCurrentPage()->m_rcDisplay.size();
    return painted.isNull() ? 0.0 : elapsed;
}

// The viewer's page at several zooms, each beside Qt's smooth scaling of the same page to the
// same size; prints the grey levels by which the two differ.
PictureGrabs Grabs(const QString& fax)
{
    CFaxDocument document(ViewerApp());
    document.OnOpenDocument(fax.toStdString());
    CFaxView view(&document);
    view.resize(900, 700);
    view.OnInitialUpdate();
    PictureGrabs grabs;
    for (const double zoom : {25.0, 37.5, 50.0, 75.0, 100.0}) {
        CFaxPage* page = document.GetCurrentPage();
        document.SetPageZoom(zoom, page->m_dScale);
        const QString name = QStringLiteral("zoom-%1").arg(zoom);
        grabs.emplace_back(name + QStringLiteral("-viewer"), view.viewport()->grab().toImage());
        const QSize shown = page->m_rcDisplay.size();
        const QImage qt = page->m_image.convertToFormat(QImage::Format_Grayscale8)
                              .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const kx::test::GreyDifference difference =
            kx::test::greyDifference(CFaxImage::ScaledToGrey(page->m_image, shown), qt);
        std::printf("zoom %5.1f %%: %dx%d, against Qt's smooth scaling %.3f grey levels on "
                    "average, %d at most\n",
                    zoom, shown.width(), shown.height(), difference.mean, difference.worst);
        grabs.emplace_back(name + QStringLiteral("-qt"), qt);
    }
    return grabs;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool bGrab = mode == QStringLiteral("--grab") || mode == QStringLiteral("--compare");
    const int pages = argc > 1 && !bGrab ? std::max(1, std::atoi(argv[1])) : 8;
    const int runs = argc > 2 && !bGrab ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    if (bGrab) {
        const QString fax = dir.filePath(QStringLiteral("fax.tif"));
        if (!CFaxTiffWriter::Write(fax, {kx::test::textPage(2200, 1)}, FaxCompression::G4))
            return 1;
        return WriteOrComparePictures("kexora-bench-faxview", Grabs(fax),
                                      mode == QStringLiteral("--compare") ? GrabMode::Compare
                                                                          : GrabMode::Write,
                                      QString::fromLocal8Bit(argv[2]));
    }
    std::vector<QByteArray> streams;
    std::vector<QString> tiffs;
    for (int i = 0; i < pages; ++i) {
        tiffs.push_back(dir.filePath(QStringLiteral("g3-%1.tif").arg(i)));
        streams.push_back(kx::test::writeG3Tiff(kx::test::textPage(2200, i), false, tiffs.back()));
    }
    std::vector<double> decode;
    for (int run = 0; run < runs; ++run) {
        double ours = 0, base = 0;
        // Alternated: libtiff first in one run, the decoder first in the next.
        for (int i = 0; i < pages; ++i) {
            const auto index = static_cast<std::size_t>(i);
            if (run % 2 == 0)
                base += LibtiffDecode(tiffs[index]);
            ours += ViewerDecode(streams[index]);
            if (run % 2 == 1)
                base += LibtiffDecode(tiffs[index]);
        }
        decode.push_back(base / ours);
    }
    const QString fax = dir.filePath(QStringLiteral("fax.tif"));
    if (!CFaxTiffWriter::Write(fax, {kx::test::textPage(2200, 1)}, FaxCompression::G4)) {
        std::fprintf(stderr, "the fax could not be written\n");
        return 1;
    }
    // One first show, not counted, gives the size the page is shown at.
    QSize shown;
    ViewerRender(fax, shown);
    std::vector<double> render, viewerMs, libtiffMs;
    for (int run = 0; run < runs; ++run) {
        double base = 0;
        if (run % 2 == 0)
            base = LibtiffBoxReduce(fax, shown);
        QSize size;
        const double ours = ViewerRender(fax, size);
        if (run % 2 == 1)
            base = LibtiffBoxReduce(fax, shown);
        if (ours <= 0 || base <= 0 || size != shown) {
            std::fprintf(stderr, "the page was not shown\n");
            return 1;
        }
        render.push_back(ours / base);
        viewerMs.push_back(ours / 1e6);
        libtiffMs.push_back(base / 1e6);
    }
    std::printf("T.4 decoding, libtiff time / decoder time over %d pages: min %.2f, median %.2f "
                "(goal >= 0.8)\n",
                pages, FiguresOf(decode).min, FiguresOf(decode).median);
    std::printf("first page at %dx%d: viewer min %.2f ms, median %.2f ms; libtiff read and box "
                "reduction min %.2f ms, median %.2f ms\n",
                shown.width(), shown.height(), FiguresOf(viewerMs).min, FiguresOf(viewerMs).median,
                FiguresOf(libtiffMs).min, FiguresOf(libtiffMs).median);
    std::printf("first page, viewer time / libtiff read and box reduction: min %.2f, median %.2f "
                "(goal: within 1.5)\n",
                FiguresOf(render).min, FiguresOf(render).median);
    return 0;
}
