/*
 * Derives the places of shipped files and modules from the program's own directory. DirectoryFor
 * and ModulePath both ask isInBuildTree first and take a fixed build path, or else a path relative
 * to the program; neither checks that the result exists.
 */
#include "platform/resources/CShippedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the link to the running binary is resolved instead, and its
    // last part, the file name, is cut off.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

// The added slash keeps /src/build2 from counting as inside /src/build. An empty tree, which
// canonicalFilePath gives for a path that does not exist, contains nothing.
bool isInside(const QString& directory, const QString& tree)
{
    return !tree.isEmpty() && (directory == tree || directory.startsWith(tree + '/'));
}

bool isInBuildTree(const QString& program)
{
    // The build tree may be reached through a link; the program's directory never is.
    const QString buildTree = QFileInfo(QStringLiteral(KX_BUILD_TREE)).canonicalFilePath();
    return isInside(program, buildTree) || isInside(program, QStringLiteral(KX_BUILD_TREE));
}

} // namespace

std::string CShippedFiles::DirectoryFor(const std::string& programDirectory)
{
    const QString program = QDir::cleanPath(QString::fromStdString(programDirectory));
    if (isInBuildTree(program))
        return KX_BUILD_DATA_DIR;
    return QDir::cleanPath(program + '/' + QStringLiteral(KX_DATA_FROM_PROGRAM)).toStdString();
}

std::string CShippedFiles::Directory()
{
    return DirectoryFor(programDirectory().toStdString());
}

std::string CShippedFiles::ModulePath(std::string_view name)
{
    const QString program = QDir::cleanPath(programDirectory());
    const std::string strDirectory =
        isInBuildTree(program)
            ? std::string(KX_BUILD_MODULE_DIR)
            : QDir::cleanPath(program + '/' + QStringLiteral(KX_MODULES_FROM_PROGRAM))
                  .toStdString();
    return strDirectory + '/' + std::string(name);
}

std::string CShippedFiles::Path(std::string_view relative)
{
    return Directory() + '/' + std::string(relative);
}
