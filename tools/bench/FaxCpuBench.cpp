// kexora-bench-fax: the processor time a fax costs the system's side over the virtual line,
// against spandsp's bare loop of both fax terminals in one process, on the same pages, in the
// same run. The system's side is this process: the media framework answering kexora-line's fax
// call (receiving) or calling kexora-line (sending), at kexora-line's fast pace. Prints the
// median of several runs, per page, and the ratio to the bare loop.
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/LineAudio.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/win/Wait.h"
#include "tools/bench/CBenchWindow.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A4 pages at fine resolution that look like a typed letter to the coder: lines of word-sized
// blocks of varying width, with margins and paragraph gaps.
bool writePages(const QString& path, int pages)
{
    std::vector<QImage> images;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int page = 0; page < pages; ++page) {
        QImage image = kx::CFaxImage::Blank(kx::FaxResolution::Fine, 2200);
        for (int line = 0; line < 60; ++line) {
            const int top = 150 + line * 32;
            if (next() % 9 == 0)
                continue; // a paragraph gap
            int x = 160;
            while (x < 1560) {
                const int word = 20 + int(next() % 120);
                for (int y = top; y < top + 18; ++y) {
                    uchar* row = image.scanLine(y);
                    for (int px = x; px < std::min(x + word, 1568); ++px)
                        row[px / 8] |= uchar(0x80 >> (px % 8));
                }
                x += word + 18;
            }
        }
        images.push_back(std::move(image));
    }
    return kx::CFaxTiffWriter::Write(path, images, kx::FaxCompression::G4).ok();
}

// Both terminals in one loop, frame in and frame out; only the calls into spandsp are timed.
std::optional<double> bareLoop(const std::string& document, const std::string& received)
{
    using kx::dsp::FaxTerminal;
    auto sender =
        FaxTerminal::createSender({FaxTerminal::Role::Calling, "1", "Kexora"}, document, {});
    auto receiver =
        FaxTerminal::createReceiver({FaxTerminal::Role::Answering, "2", ""}, received, {});
    if (!sender || !receiver)
        return std::nullopt;
    kx::dsp::Frame toReceiver{}, toSender{};
    const double start = cpuSeconds();
    for (int frame = 0; frame < 50 * 600; ++frame) {
        kx::dsp::Frame a, b;
        sender.value()->process(toSender, a);
        receiver.value()->process(toReceiver, b);
        toReceiver = a;
        toSender = b;
        if (sender.value()->finished() && receiver.value()->finished())
            break;
    }
    const double spent = cpuSeconds() - start;
    if (receiver.value()->outcome() != FaxTerminal::Outcome::Done)
        return std::nullopt;
    return spent;
}

// One fax over the line with kexora-line as the far end; the system receives or sends.
std::optional<double> overTheLine(const std::string& document, bool systemReceives)
{
    QTemporaryDir dir;
    QRVApp app;
    if (!app.Initialize("Kexora", dir.path().toStdString(), dir.path().toStdString()))
        return std::nullopt;
    CBenchWindow window;
    if (!window.CreateHidden().ok())
        return std::nullopt;
    auto line = QRVLine::New(kDefaultLineName);
    if (!line || !line->Open(window.GetSafeHwnd(), 4, 0x2E))
        return std::nullopt;
    const std::string ours = dir.filePath("system.tif").toStdString();
    const QString theirs = dir.filePath("far.tif");

    std::unique_ptr<QRVFax> fax;
    double start = 0, spent = -1;
    int status = QRVFAX_STATUS_NONE;
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == MSGID_QRV_RING && !fax) {
            start = cpuSeconds();
            fax = QRVFax::New(line.get());
            if (line->Pickup(0) != QRV_OK ||
                fax->OpenReceive(ours, "555 0199", window.GetSafeHwnd()) != QRV_OK ||
                fax->Start() != QRV_OK)
                spent = 0;
        } else if (message == MSGID_QRV_STREAM_STOPPED && fax && lParam == fax->GetHandle()) {
            spent = cpuSeconds() - start;
            status = fax->GetStatus();
        } else if (message == MSGID_QRV_FAX_REMOTE_ID || message == MSGID_QRV_CALLER_ID) {
            QRVBlock::Free(wParam);
        }
    };

    QProcess far;
    QStringList arguments{"--runtime-dir", dir.path()};
    if (systemReceives)
        arguments << "call"
                  << "--fax"
                  << "--send-fax" << QString::fromStdString(document);
    else
        arguments << "answer"
                  << "--receive-fax" << theirs;
    far.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    far.setStandardOutputFile(QProcess::nullDevice());
    far.start(QStringLiteral(KEXORA_LINE_PROGRAM), arguments);
    if (!systemReceives) {
        CLineDevice* device = app.GetLineProvider()->line(kDefaultLineName).value();
        if (kx::WaitUntil([&] { return device->canDial(); }, std::chrono::seconds(10)) !=
            kx::WaitResult::Satisfied)
            return std::nullopt;
        start = cpuSeconds();
        fax = QRVFax::New(line.get());
        if (fax->OpenSend(document, "555 0199", "5550142", "", "", "Kexora", "",
                          window.GetSafeHwnd()) != QRV_OK ||
            fax->Start() != QRV_OK)
            return std::nullopt;
    }
    const bool ended = kx::WaitUntil([&] { return spent >= 0; }, std::chrono::seconds(120)) ==
                       kx::WaitResult::Satisfied;
    // The far end hangs up once its fax is over; it sets the pace, so the line must keep running.
    kx::WaitUntil([&] { return far.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    fax.reset();
    line.reset();
    app.Shutdown();
    if (!ended || status != QRVFAX_STATUS_DONE)
        return std::nullopt;
    return spent;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int pages = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 2;
    const int runs = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 5;

    QTemporaryDir dir;
    const QString document = dir.filePath("pages.tif");
    if (!writePages(document, pages)) {
        std::fprintf(stderr, "kexora-bench-fax: cannot write the pages\n");
        return 1;
    }
    std::vector<double> bare, receiving, sending;
    for (int run = 0; run < runs; ++run) {
        const auto b = bareLoop(document.toStdString(), dir.filePath("bare.tif").toStdString());
        const auto r = overTheLine(document.toStdString(), true);
        const auto s = overTheLine(document.toStdString(), false);
        if (!b || !r || !s) {
            std::fprintf(stderr, "kexora-bench-fax: a fax did not go through (run %d)\n", run + 1);
            return 1;
        }
        bare.push_back(*b);
        receiving.push_back(*r);
        sending.push_back(*s);
    }
    const double base = median(bare);
    std::printf("%d A4 pages (fine, G4), median of %d runs, processor time per page\n", pages,
                runs);
    std::printf("  spandsp's bare loop, both terminals:  %.4f s\n", base / pages);
    for (const auto& [name, values] :
         {std::pair{"system side receiving over the line:", &receiving},
          std::pair{"system side sending over the line:  ", &sending}}) {
        const double m = median(*values);
        std::printf("  %s %.4f s  (%.2f times the bare loop)\n", name, m / pages, m / base);
    }
    std::printf("  goal: at most 1.50 times\n");
    return 0;
}
