/*
 * Gives files a place in a mailbox's directory, has the fax-utility library render documents, and
 * hands files to the desktop's programs. Moving is a copy followed by RemoveFile, so the source is
 * removed only after a successful copy. CheckDesktopProgram rests on DesktopKnowsType and is the
 * one function here that shows the user a message itself. Paths are std::string throughout and
 * become QString just where Qt does the work.
 */
#include "store/ComponentFiles.h"

#include "platform/faxutil/FaxUtil.h"
#include "resources/module/StoreIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/StoreFiles.h"
#include "store/StoreText.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

namespace componentfiles {

namespace {

// An empty resource string counts as missing, so the fallback guarantees a usable extension.
std::string ExtensionString(const CStoreContext& context, UINT id, const char* fallback)
{
    std::string ext = context.Host().LoadString(id);
    return ext.empty() ? fallback : ext;
}
} // namespace

std::string RichTextExtension(const CStoreContext& context)
{
    return ExtensionString(context, IDS_RICH_TEXT_EXTENSION, "RTF");
}

std::string FaxImageExtension(const CStoreContext& context)
{
    return ExtensionString(context, IDS_FAX_IMAGE_EXTENSION, "TIF");
}

std::string ExtensionOf(const std::string& path, const std::string& fallback)
{
    // Only the name part is searched, so a dot in a directory such as "00000012.mbx/letter" is not
    // taken for an extension.
    const std::string name = storefiles::FileNamePart(path);
    const auto dot = name.find_last_of('.');
    // A name ending in its dot, such as "note.", has no extension either; "a.b.txt" gives "txt".
    if (dot == std::string::npos || dot + 1 == name.size())
        return fallback;
    return name.substr(dot + 1);
}

std::optional<std::string> CopyIntoMailbox(CStoreContext& context, DWORD mailboxId,
                                           const std::string& source, const std::string& ext)
{
    if (!storefiles::FileExists(source))
        return std::nullopt;
    CMailboxDoc* doc = CMailboxDoc::OpenMailbox(context, mailboxId, FALSE);
    if (doc == nullptr)
        return std::nullopt;
    std::optional<std::string> name = doc->GetUniqueFilename(ext);
    // The document is needed only to find the name, so the mailbox is closed before the copy
    // starts, whether or not a name was found.
    CMailboxDoc::CloseMailbox(context, mailboxId);
    if (name && !storefiles::CopyFileWithTimes(source, *name)) {
        // The empty result also tells MoveIntoMailbox to leave the source alone.
        QFile::remove(QString::fromStdString(*name));
        name.reset();
    }
    return name;
}

std::optional<std::string> MoveIntoMailbox(CStoreContext& context, DWORD mailboxId,
                                           const std::string& source, const std::string& ext)
{
    std::optional<std::string> name = CopyIntoMailbox(context, mailboxId, source, ext);
    if (name)
        RemoveFile(source);
    return name;
}

bool IsRenditionOutOfDate(const std::string& source, const std::string& rendition)
{
    if (!storefiles::FileExists(source))
        return false;
    if (!storefiles::FileExists(rendition))
        return true;
    const QDateTime sourceTime = QFileInfo(QString::fromStdString(source)).lastModified();
    const QDateTime renditionTime = QFileInfo(QString::fromStdString(rendition)).lastModified();
    // Without both times nothing can be compared, and the existing rendition counts as current.
    if (!sourceTime.isValid() || !renditionTime.isValid())
        return false;
    // Equal times count as up to date.
    return sourceTime > renditionTime;
}

RenderedFiles RenderFaxImages(const std::string& source, CMsgComponent& component)
{
    // The braces zero the fields that are not set below.
    kx::FAX_IMAGE_REQUEST request{};
    request.dwSize = 30;
    kx::CopyToField(request.szDocument, source);
    request.dwFlags = 3;
    // The part is marked busy just for the length of the library call, and the mark is cleared
    // whatever the result code.
    component.m_bBusy = TRUE;
    RenderedFiles files;
    files.result = kx::GenerateFaxImages(0, &request);
    component.m_bBusy = FALSE;
    files.text = request.szTextFile;
    files.image = request.szTiffFile;
    return files;
}

bool OpenWithDesktop(const std::string& path)
{
    // True means only that xdg-open was started, not that it found a program for the file.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
}

bool DesktopKnowsType(const std::string& path)
{
    // Qt answers an unrecognised file with its default type, application/octet-stream, so that
    // answer means unknown here.
    return storefiles::FileExists(path) &&
           !QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).isDefault();
}

bool CheckDesktopProgram(const CStoreContext& context, const std::string& path)
{
    if (DesktopKnowsType(path))
        return true;
    const std::string ext =
        QFileInfo(QString::fromStdString(path)).suffix().toUpper().toStdString();
    context.User().ShowWarningText(FormatStoreString(
        context, IDS_NO_PROGRAM, {FormatArg(ext.c_str()), FormatArg(ext.c_str())}, 1023));
    return false;
}

void RemoveFile(const std::string& path)
{
    if (storefiles::FileExists(path))
        QFile::remove(QString::fromStdString(path));
}

} // namespace componentfiles
