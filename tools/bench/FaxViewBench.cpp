// kexora-bench-faxview: what the fax viewer costs against libtiff on the same pages, in the same
// run, in alternating runs. Two figures, each the min and median of the runs' ratios (baseline
// time / viewer time, so 1.0 is as fast as the baseline and higher is faster):
//  - decoding old received-fax pages into page images with the converter's T.4 decoder, against
//    libtiff decoding the same pages stored as a G3 TIFF into page images;
//  - the viewer's first render of a page (opening the fax, decoding the page, laying it out and
//    painting the view), against a libtiff read of the page plus a QImage scale to the size shown.
// kexora-bench-faxview --grab DIR | --compare DIR: writes the viewer's page at several zooms, each
// beside Qt's smooth scaling of it, or compares the pictures drawn now with those in DIR.
#include "faxview/CFaxDocument.h"
#include "faxview/CFaxView.h"
#include "faxview/CT4Decoder.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/PictureGrabs.h"
#include "tools/bench/RoundFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tiffio.h>
#include <vector>

using namespace kx;

namespace {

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

double LibtiffRender(const QString& fax, QSize shown)
{
    QElapsedTimer timer;
    timer.start();
    auto reader = CFaxTiffReader::Open(fax);
    QImage page = reader.value()->ReadPage(0).value();
    QImage scaled = page.convertToFormat(QImage::Format_Grayscale8)
                        .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? 0.0 : static_cast<double>(timer.nsecsElapsed());
}

double ViewerRender(const QString& fax, QSize& shown)
{
    QElapsedTimer timer;
    timer.start();
    CFaxDocument document;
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
    CFaxDocument document;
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
        for (int i = 0; i < pages; ++i) {
            base += LibtiffDecode(tiffs[static_cast<std::size_t>(i)]);
            ours += ViewerDecode(streams[static_cast<std::size_t>(i)]);
        }
        decode.push_back(base / ours);
    }
    const QString fax = dir.filePath(QStringLiteral("fax.tif"));
    if (!CFaxTiffWriter::Write(fax, {kx::test::textPage(2200, 1)}, FaxCompression::G4)) {
        std::fprintf(stderr, "the fax could not be written\n");
        return 1;
    }
    std::vector<double> render, viewerMs, libtiffMs;
    for (int run = 0; run < runs; ++run) {
        QSize shown;
        const double ours = ViewerRender(fax, shown);
        const double base = LibtiffRender(fax, shown);
        render.push_back(base / ours);
        viewerMs.push_back(ours / 1e6);
        libtiffMs.push_back(base / 1e6);
    }
    std::printf("T.4 decoding, libtiff time / decoder time over %d pages: min %.2f, median %.2f "
                "(goal >= 0.8)\n",
                pages, FiguresOf(decode).min, FiguresOf(decode).median);
    std::printf("first render: viewer min %.2f ms, median %.2f ms; libtiff read and scale min %.2f "
                "ms, median %.2f ms\n",
                FiguresOf(viewerMs).min, FiguresOf(viewerMs).median, FiguresOf(libtiffMs).min,
                FiguresOf(libtiffMs).median);
    std::printf("first render, libtiff read and scale time / viewer time: min %.2f, median %.2f "
                "(goal >= 1)\n",
                FiguresOf(render).min, FiguresOf(render).median);
    return 0;
}
