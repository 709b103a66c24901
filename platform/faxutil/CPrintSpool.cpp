/*
 * Stores a rendered document as a job directory and finds it again by its id. Create fills a
 * temporary directory that deletes itself on every early return, and releases it only when all
 * three files are written. Open rebuilds the same SpoolJob from the id and the files on disk, and
 * Remove deletes the directory. Create and Open both go through Root, which makes the spool on
 * first use.
 */
#include "platform/faxutil/CPrintSpool.h"

#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxTiffReader.h"
#include "platform/win/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kx {

namespace {

const QString kFaxName = QStringLiteral("pages.tif");
const QString kTextName = QStringLiteral("text.txt");
const QString kJobName = QStringLiteral("job.txt");

bool IsJobId(const QString& id)
{
    // The id becomes part of a path, so the pattern admits no slash and no dot: "job-a1B2" passes,
    // "job-../x" does not.
    static const QRegularExpression plain(QStringLiteral("^job-[A-Za-z0-9]{1,32}$"));
    return plain.match(id).hasMatch();
}

} // namespace

Result<QString, SpoolError> CPrintSpool::Root()
{
    auto runtime = RuntimeDirectory();
    if (!runtime)
        return fail(SpoolError::NoSpool);
    QString root = QString::fromStdString(runtime.value()) + "/print";
    QFileInfo info(root);
    // A dangling link reports exists() as false, so the link test has to stand apart from the
    // directory test.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return fail(SpoolError::NoSpool);
    if (!info.exists() && !QDir().mkdir(root))
        return fail(SpoolError::NoSpool);
    // Set on every call, so a spool directory that already existed with wider permissions is
    // narrowed to its owner too.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return root;
}

Result<SpoolJob, SpoolError> CPrintSpool::Create(const RenderedDocument& document)
{
    auto root = Root();
    if (!root)
        return fail(root.error());
    QTemporaryDir dir(root.value() + "/job-XXXXXX");
    if (!dir.isValid())
        return fail(SpoolError::CannotWrite);
    SpoolJob job;
    job.directory = dir.path();
    job.id = QFileInfo(job.directory).fileName();
    job.title = document.title;
    job.pages = static_cast<int>(document.pages.size());
    job.faxFile = dir.filePath(kFaxName);
    job.textFile = dir.filePath(kTextName);
    if (!CDocumentRenderer::WriteFiles(document, job.faxFile, job.textFile, FaxCompression::G3))
        return fail(SpoolError::CannotWrite);
    QString title = document.title;
    // The description is kept to one line. The returned job keeps the title as it was, so Open may
    // later give spaces where Create gave line breaks.
    title.replace('\n', ' ').replace('\r', ' ');
    // Written last because Open refuses a directory without this file, so a job whose pages are
    // still being written cannot be opened.
    if (!SaveFileDurably(dir.filePath(kJobName), title.toUtf8()))
        return fail(SpoolError::CannotWrite);
    dir.setAutoRemove(false); // whole: from here on the job is the driver's to remove
    return job;
}

Result<SpoolJob, SpoolError> CPrintSpool::Open(const QString& id)
{
    if (!IsJobId(id))
        return fail(SpoolError::NoSuchJob);
    auto root = Root();
    if (!root)
        return fail(root.error());
    SpoolJob job;
    job.id = id;
    job.directory = root.value() + '/' + id;
    QFileInfo info(job.directory);
    if (info.isSymLink() || !info.isDir())
        return fail(SpoolError::NoSuchJob);
    job.faxFile = job.directory + '/' + kFaxName;
    job.textFile = job.directory + '/' + kTextName;
    QFile description(job.directory + '/' + kJobName);
    if (!description.open(QIODevice::ReadOnly))
        return fail(SpoolError::NoSuchJob);
    job.title = QString::fromUtf8(description.read(4096));
    job.pages = CFaxTiffReader::CountPages(job.faxFile);
    return job;
}

void CPrintSpool::Remove(const SpoolJob& job)
{
    // An empty directory name would make QDir mean the current directory, and the removal would
    // then delete that.
    if (IsJobId(job.id) && !job.directory.isEmpty())
        QDir(job.directory).removeRecursively();
}

} // namespace kx
