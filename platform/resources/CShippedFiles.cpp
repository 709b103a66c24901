#include "platform/resources/CShippedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

bool isInside(const QString& directory, const QString& tree)
{
    return !tree.isEmpty() && (directory == tree || directory.startsWith(tree + '/'));
}

} // namespace

std::string CShippedFiles::Directory()
{
    return DirectoryFor(programDirectory().toStdString());
}

std::string CShippedFiles::DirectoryFor(const std::string& programDirectory)
{
    const QString program = QDir::cleanPath(QString::fromStdString(programDirectory));
    // The build tree may be reached through a link; the program's directory never is.
    const QString buildTree = QFileInfo(QStringLiteral(KX_BUILD_TREE)).canonicalFilePath();
    if (isInside(program, buildTree) || isInside(program, QStringLiteral(KX_BUILD_TREE)))
        return KX_BUILD_DATA_DIR;
    return QDir::cleanPath(program + '/' + QStringLiteral(KX_DATA_FROM_PROGRAM)).toStdString();
}

std::string CShippedFiles::Path(std::string_view relative)
{
    return Directory() + '/' + std::string(relative);
}
