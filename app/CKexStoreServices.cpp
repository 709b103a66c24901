#include "app/CKexStoreServices.h"

#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "uisupport/ErrorLog.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

const char* AnswerName(CStoreServices::Answer answer)
{
    switch (answer) {
    case CStoreServices::Answer::Ok:
        return "OK";
    case CStoreServices::Answer::Cancel:
        return "Cancel";
    case CStoreServices::Answer::Yes:
        return "Yes";
    case CStoreServices::Answer::No:
        return "No";
    }
    return "?";
}

// A dialog that has no window yet: the error log says what was not asked.
void LogNotShown(const std::string& what)
{
    AppendErrorLog("not shown, no window for it yet: " + what);
}

} // namespace

CStoreServices::Answer CKexStoreServices::UnattendedAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    return Answer::Cancel;
}

void CKexStoreServices::ReportError(const std::string& text)
{
    AppendErrorLog(text);
}

BOOL CKexStoreServices::OpenMailboxWindow(CMailboxDoc& mailbox)
{
    LogNotShown("the mailbox window of mailbox " + std::to_string(mailbox.GetMailboxId()));
    return FALSE;
}

void CKexStoreServices::ShowMailboxProperties(QObject*, CMailboxDoc& mailbox)
{
    LogNotShown("the properties of mailbox " + std::to_string(mailbox.GetMailboxId()));
}

CMessageViewer* CKexStoreServices::CreateViewer(CMessage& message, QObject*)
{
    LogNotShown("the viewer of message " + std::to_string(message.GetHeader()->dwMessageId));
    return nullptr;
}

CStoreServices::Answer CKexStoreServices::MessageBox(QObject*, const std::string& text,
                                                     Buttons buttons, Icon)
{
    const Answer answer = UnattendedAnswer(buttons);
    AppendErrorLog(std::string("message box answered ") + AnswerName(answer) + ": " + text);
    return answer;
}

BOOL CKexStoreServices::IsShiftDown()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void CKexStoreServices::RunIdleOnce()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BOOL CKexStoreServices::EditRecipients(QObject*, Recipients&)
{
    LogNotShown("the recipients dialog (cancelled)");
    return FALSE;
}

std::optional<CTime> CKexStoreServices::ChooseSendTime(QObject*, CTime, int)
{
    LogNotShown("the send-time dialog (cancelled)");
    return std::nullopt;
}

std::optional<CStoreServices::WindowFont> CKexStoreServices::ChooseFont(QObject*, const WindowFont&)
{
    LogNotShown("the font dialog (cancelled)");
    return std::nullopt;
}

std::optional<std::string> CKexStoreServices::RecordSound(QObject*, const std::string&)
{
    LogNotShown("the sound-recording dialog (cancelled)");
    return std::nullopt;
}

std::optional<CStoreServices::ReplyAddress>
CKexStoreServices::ChooseReplyAddress(QObject*, const ReplyAddress&)
{
    LogNotShown("the reply-address dialog (cancelled)");
    return std::nullopt;
}
