/*
 * Turns a failed save into an error-log line at once and a message box later. The constructor
 * registers the object as the listener and the destructor clears it. SaveFailed logs in the thread
 * that reports the failure, then queues ShowBox, which takes its text from the resource stack and
 * ReasonOf.
 */
#include "app/CSaveFailureNotice.h"

#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/ResourceIds.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <system_error>

namespace {

// The reason in the user's words, as the box says it.
std::string ReasonOf(const kx::DurableFileError& error)
{
    using Cause = kx::DurableFileError::Cause;
    switch (error.cause) {
    case Cause::BadPath:
        return "Its folder does not exist.";
    case Cause::AccessDenied:
        return "The folder or the file may not be written.";
    case Cause::DiskFull:
        return "The disk is full.";
    case Cause::WriteFailed:
    case Cause::Cancelled:
    case Cause::SourceUnreadable:
        break;
    }
    // A system error number gives the system's own text plus a full stop, so EIO on Linux reads
    // "Input/output error."; zero gives the general sentence.
    return error.systemError != 0 ? std::generic_category().message(error.systemError) + "."
                                  : std::string("The file could not be written.");
}

bool AnyWindowShown()
{
    // The widget list belongs to QApplication, so without one the answer is false before it is
    // asked for.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return true;
    }
    return false;
}

void ShowBox(const CResourceModuleStack& resources, const kx::DurableFileError& error)
{
    if (!AnyWindowShown())
        return;
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // left intact. If the string is missing, the path and the reason stand on two lines.
    const QString text = QString::fromStdString(
                             resources.Current().LoadString(IDS_FILE_NOT_SAVED).value_or("%1\n%2"))
                             .arg(error.path, QString::fromStdString(ReasonOf(error)));
    MessageBoxText(nullptr, text.toStdString(), IDS_APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CSaveFailureNotice::CSaveFailureNotice(const CResourceModuleStack& resources)
    : m_resources(resources)
{
    kx::SaveFailureReport::SetListener(this);
}

CSaveFailureNotice::~CSaveFailureNotice()
{
    kx::SaveFailureReport::SetListener(nullptr);
}

void CSaveFailureNotice::SaveFailed(const kx::DurableFileError& error)
{
    AppendErrorLog("not saved: " + error.toString());
    QCoreApplication* app = QCoreApplication::instance();
    // The application as context makes the box run in its thread, and drops it if the application
    // goes first. The error is copied into the call, but the resource stack is held by reference
    // and must outlive it.
    if (app != nullptr)
        QTimer::singleShot(0, app,
                           [&resources = m_resources, error] { ShowBox(resources, error); });
}
