#include "platform/faxutil/CGhostscript.h"

#include "platform/faxutil/CConverterProcess.h"
#include "platform/faxutil/FaxPaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kx {

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 120s;

// Ghostscript expands % in output names; a directory name must keep its own.
QString OutputName(const QTemporaryDir& dir, const QString& name)
{
    QString path = dir.path();
    path.replace('%', QLatin1String("%%"));
    return path + '/' + name;
}

// Runs gs on the document with the arguments that choose its device and output (into out).
Result<void, RenderError> RunGhostscript(const QString& document, const QTemporaryDir& out,
                                         const QStringList& device)
{
    QString gs = CConverterProcess::Find("gs");
    if (gs.isEmpty())
        return fail(RenderError::GhostscriptMissing);
    if (!QFileInfo(document).isFile())
        return fail(RenderError::CannotRead);
    if (!out.isValid())
        return fail(RenderError::CannotWrite);
    QStringList args = {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dNOINTERPOLATE"};
    args << device << "-f" << QFileInfo(document).absoluteFilePath();
    if (auto run = CConverterProcess::Run(gs, args, kTimeout); !run)
        return fail(run.error());
    return {};
}

} // namespace

bool CGhostscript::IsInstalled()
{
    return !CConverterProcess::Find("gs").isEmpty();
}

Result<FaxPaper, RenderError> CGhostscript::FirstPagePaper(const QString& document,
                                                           FaxPaper unstated)
{
    // The first page at one pel a point, on its own paper: the picture's size is the page's.
    QTemporaryDir out;
    if (auto run = RunGhostscript(document, out,
                                  {"-sDEVICE=pbmraw", "-r72", "-sPAPERSIZE=" + PaperName(unstated),
                                   "-dFirstPage=1", "-dLastPage=1",
                                   "-sOutputFile=" + OutputName(out, "first.pbm")});
        !run)
        return fail(run.error());
    const QImage first(out.filePath("first.pbm"), "PBM");
    if (first.isNull())
        return fail(RenderError::NoPages);
    return PaperOfPage(QSizeF(first.size()));
}

Result<std::vector<QImage>, RenderError>
CGhostscript::RenderPages(const QString& document, FaxResolution resolution, FaxPaper paper)
{
    QTemporaryDir out;
    const QStringList device = {
        "-sDEVICE=pbmraw",
        QString("-r%1x%2").arg(CFaxImage::kDpiX).arg(CFaxImage::LinesPerInch(resolution)),
        QString("-g%1x%2").arg(CFaxImage::kWidth).arg(PaperLines(paper, resolution)),
        "-dFIXEDMEDIA",
        // Each page is scaled to the fax page, PostScript as PDF: on the fixed page a larger
        // PostScript page would otherwise lose its top.
        "-dPDFFitPage",
        "-dPSFitPage",
        "-sOutputFile=" + OutputName(out, "page-%05d.pbm"),
    };
    if (auto run = RunGhostscript(document, out, device); !run)
        return fail(run.error());

    std::vector<QImage> pages;
    const QStringList files = QDir(out.path()).entryList({"page-*.pbm"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QImage image(out.filePath(name), "PBM");
        if (image.isNull() || image.width() != CFaxImage::kWidth)
            return fail(RenderError::ConverterFailed);
        pages.push_back(CFaxImage::ToPage(image, resolution, false));
    }
    if (pages.empty())
        return fail(RenderError::NoPages);
    return pages;
}

Result<QString, RenderError> CGhostscript::ExtractText(const QString& document)
{
    QTemporaryDir out;
    if (auto run = RunGhostscript(
            document, out, {"-sDEVICE=txtwrite", "-sOutputFile=" + OutputName(out, "text.txt")});
        !run)
        return fail(run.error());
    QFile text(out.filePath("text.txt"));
    if (!text.open(QIODevice::ReadOnly))
        return QString();
    // Ghostscript lays the text out with spaces and tabs in columns: lines keep their words.
    QStringList lines = QString::fromUtf8(text.readAll()).split('\n');
    for (QString& line : lines)
        line = line.simplified();
    return lines.join('\n').trimmed() + '\n';
}

} // namespace kx
