// The program tells the user once which file could not be saved and why: in the error log, and
// in a message box with the shipped module's words while a window is open.
#include "app/CSaveFailureNotice.h"
#include "platform/file/CDurableFile.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/Wait.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "uisupport/ErrorLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

TEST(SaveFailureNotice, NamesTheFileAndTheReasonOnceInTheLogAndABox)
{
    QTemporaryDir dir;
    SetErrorLog(dir.filePath("KEXORA.ERR").toStdString(), CResourceModuleStack::Process());
    ASSERT_TRUE(CResourceModuleStack::Process().LoadResourceLibrary("kexora.kxr"));
    CScriptedMessageBoxes boxes;
    CSaveFailureNotice notice(CResourceModuleStack::Process());
    QWidget window;
    window.show();

    // A mailbox folder gone from under the program (a full disk would keep the log from being
    // written as well).
    const QString folder = dir.filePath("00000001.mbx");
    const QString path = folder + "/MAILBOX.MBX";
    auto save = [&] { return kx::SaveFileDurably(path, QByteArray(4000, 'x')).ok(); };
    EXPECT_FALSE(save());
    EXPECT_FALSE(save()); // the autosave tries again
    ASSERT_EQ(kx::WaitUntil([&] { return !boxes.Shown().empty(); }, std::chrono::seconds(5)),
              kx::WaitResult::Satisfied);
    QCoreApplication::processEvents(); // anything queued after the first box
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::string& text = boxes.Shown().front().strText;
    EXPECT_NE(text.find(path.toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find("Its folder does not exist."), std::string::npos) << text;
    EXPECT_NE(text.find("kept as it was"), std::string::npos) << "the module's words: " << text;

    auto log = ReadErrorLog(GetErrorLogPath());
    ASSERT_TRUE(log.ok());
    EXPECT_NE(log.value().find("not saved: " + path.toStdString() + ": the folder does not exist"),
              std::string::npos)
        << log.value();
    EXPECT_EQ(log.value().find("not saved:", log.value().find("not saved:") + 1), std::string::npos)
        << "told once";

    // Without a window only the log hears of it.
    window.hide();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(save());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(save());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    CResourceModuleStack::Process().FreeResourceLibrary();
}
