// The application's side of the fax printer: installing it with the driver registration, the
// default-printer swap, and printing a document to it with the shipped texts.
#include "app/CKexApp.h"
#include "app/CKexFaxDocumentHost.h"
#include "platform/faxutil/CFaxDocumentPrinter.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/kxhelp.h"
#include "resources/module/FaxPrinterIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/TestIsolation.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A callback that takes no print job. Installing needs some callback, and the tests that use it do
// not depend on a job arriving.
int TakeNoJobs(kx::FAX_DRIVER_REQUEST*)
{
    return 0;
}

// Scripted boxes that also run something while a box is up, as a window could.
class CBoxesWithWork : public CScriptedMessageBoxes
{
public:
    std::function<void()> whileShown;
    int Show(const MessageBoxRequest& request) override
    {
        // Runs before the scripted answer is given, so the code that asked the question is still
        // waiting for it.
        if (whileShown)
            whileShown();
        return CScriptedMessageBoxes::Show(request);
    }
};

// Gives each test a fresh application, a known default printer and a small text document. The
// application is made in SetUp, after the isolated directories are known to be ready, and is
// destroyed before them.
class FaxPrinterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_isolation.IsReady());
        ASSERT_TRUE(m_dir.isValid());
        m_pApp = std::make_unique<CKexApp>();
        ASSERT_TRUE(m_pApp->InitInstance().ok());
        // The standard command "true" exits successfully at once without doing anything, so a
        // printed document does not turn into a fax job.
        m_pApp->GetFaxPrinter().SetPrintIntake(
            QStandardPaths::findExecutable("true").toStdString());
        ASSERT_TRUE(kxhelpSetDefaultPrinter("Office Laser"));
        m_strLetter = m_dir.filePath("letter.txt").toStdString();
        writeFile(m_strLetter, "Dear reader,\n");
    }

    static void writeFile(const std::string& path, const QByteArray& data)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    TestIsolation m_isolation; // fresh data, configuration and runtime directories
    QTemporaryDir m_dir;       // the documents
    std::unique_ptr<CKexApp> m_pApp;
    std::string m_strLetter;
};

} // namespace

// Covers what the swap remembers: the default before the first selection, a default changed in
// between, and no default at all.
TEST_F(FaxPrinterTest, SelectingTwiceThenRestoringOnceBringsBackThePrinterBeforeTheFirst)
{
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(TRUE));
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Kexora Fax"); // string 17002
    // The fax printer is the default already. This call must not remember it as the printer to go
    // back to, or the restore below would leave it selected.
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(TRUE));
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(FALSE));
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Office Laser");

    // A default the user chose in the meantime stays.
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(TRUE));
    ASSERT_TRUE(kxhelpSetDefaultPrinter("Photo Printer"));
    // Succeeds without changing anything, because the default is no longer the fax printer.
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(FALSE));
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Photo Printer");

    // Without any default printer the fax printer still becomes the default.
    ASSERT_TRUE(kxhelpSetDefaultPrinter(""));
    ASSERT_EQ(kxhelpGetDefaultPrinter(), "");
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(TRUE));
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Kexora Fax");
    EXPECT_TRUE(m_pApp->SelectFaxPrinter(FALSE));
    // An empty default is remembered like a name and comes back as empty.
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "");
}

// The handle tells whether the driver is registered: 0 before a successful install, and the same
// value after a repeated one.
TEST_F(FaxPrinterTest, InstallingRegistersTheProgramAndARefusedUnregistrationKeepsItInstalled)
{
    EXPECT_FALSE(m_pApp->InstallFaxDriver(0)); // no callback to take the jobs
    EXPECT_EQ(m_pApp->GetFaxPrinter().GetFaxDriverHandle(), 0u);
    m_pApp->GetFaxPrinter().SetFaxDriverCallback(TakeNoJobs);
    ASSERT_TRUE(m_pApp->InstallFaxDriver(0));
    const kx::HFAXDRIVER hDriver = m_pApp->GetFaxPrinter().GetFaxDriverHandle();
    ASSERT_NE(hDriver, 0u);
    EXPECT_EQ(kx::GetFaxApplicationProgram(),
              QCoreApplication::applicationFilePath().toStdString());
    EXPECT_TRUE(m_pApp->InstallFaxDriver(0)); // the registration stays
    EXPECT_EQ(m_pApp->GetFaxPrinter().GetFaxDriverHandle(), hDriver);

    // The driver no longer knows the registration: it refuses, and nothing is removed.
    ASSERT_TRUE(kx::UnregisterFaxDriver(hDriver));
    EXPECT_FALSE(m_pApp->UninstallFaxDriver());
    EXPECT_EQ(m_pApp->GetFaxPrinter().GetFaxDriverHandle(), hDriver);
    // The program's entry outlives the driver's registration; taking it out is a step of
    // UninstallFaxDriver, which stops at the refusal.
    EXPECT_FALSE(kx::GetFaxApplicationProgram().empty());
}

TEST_F(FaxPrinterTest, UninstallingUnregistersAndRemovesTheFaxApplication)
{
    m_pApp->GetFaxPrinter().SetFaxDriverCallback(TakeNoJobs);
    ASSERT_TRUE(m_pApp->InstallFaxDriver(0));
    EXPECT_TRUE(m_pApp->UninstallFaxDriver());
    EXPECT_EQ(m_pApp->GetFaxPrinter().GetFaxDriverHandle(), 0u);
    EXPECT_TRUE(kx::GetFaxApplicationProgram().empty());
}

// Runs into the time limit with a job that does not begin, tries a second document while the
// question is up and answers No. Afterwards the old default printer is back and no job is pending.
TEST_F(FaxPrinterTest, AJobThatNeverBeginsAsksWhetherToWaitWithTheFileNameAndTheTitle)
{
    m_pApp->GetFaxPrinter().SetFaxDriverCallback(TakeNoJobs);
    ASSERT_TRUE(m_pApp->InstallFaxDriver(0));
    // A limit of zero seconds brings up the question without the usual wait of twenty.
    const BYTE noSeconds[4] = {0, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "PrintTimeout", noSeconds));
    CBoxesWithWork boxes;
    int nSecond = 0;
    boxes.whileShown = [&] {
        EXPECT_EQ(kxhelpGetDefaultPrinter(), "Kexora Fax");
        // Asked for while the first document is still in progress. It is turned away as busy
        // without a box of its own, which is why one box is expected in total.
        nSecond = m_pApp->FaxDocument(m_strLetter.c_str(), TRUE, FALSE);
    };
    boxes.Answer({IDNO});
    EXPECT_EQ(m_pApp->FaxDocument(m_strLetter.c_str(), TRUE, TRUE), kx::kFaxDocumentNotStarted);
    EXPECT_EQ(nSecond, kx::kFaxDocumentBusy);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The box offers 20 seconds although the limit was set to zero, so this number does not follow
    // the PrintTimeout value. The document appears by its file name, without the directory.
    EXPECT_EQ(boxes.Shown()[0].strText,
              "The fax printer has not begun to print letter.txt yet.\n\nDo you want to wait 20 "
              "seconds more?");
    EXPECT_EQ(boxes.Shown()[0].strCaption, "Marbek Kexora"); // string 0xE000
    EXPECT_EQ(boxes.Shown()[0].Buttons(), MB_YESNO);
    EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONQUESTION);
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Office Laser");
    EXPECT_EQ(m_pApp->GetFaxPrinter().GetPendingPrintJobs(), 0);
}

TEST_F(FaxPrinterTest, RefusedDocumentsAreReportedWithTheirPath)
{
    m_pApp->GetFaxPrinter().SetFaxDriverCallback(TakeNoJobs);
    ASSERT_TRUE(m_pApp->InstallFaxDriver(0));
    const std::string strBinary = m_dir.filePath("program.bin").toStdString();
    // The length is given because the data contains zero bytes: 1 + 3 + 2 = 6. The literal is
    // split because a hex escape takes in all hex digits that follow, and the E would become part
    // of it.
    writeFile(strBinary, QByteArray("\x7f"
                                    "ELF\0\0",
                                    6));
    CScriptedMessageBoxes boxes;
    EXPECT_EQ(m_pApp->FaxDocument(strBinary.c_str(), TRUE, FALSE), kx::kFaxDocumentNoAssociation);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].strText,
              "Kexora cannot turn the document " + strBinary +
                  " into a fax: no program prints documents of its type.");
    EXPECT_EQ(boxes.Shown()[0].Icon(), MB_ICONEXCLAMATION);
    // The refusal must not leave the fax printer selected.
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Office Laser");

    // Without a fax printer driver there is no printer to print on.
    ASSERT_TRUE(m_pApp->UninstallFaxDriver());
    // The same kind of call with a printable document, so the result comes from the missing
    // printer and not from the document's type.
    EXPECT_EQ(m_pApp->FaxDocument(m_strLetter.c_str(), TRUE, FALSE), kx::kFaxDocumentNoPrinter);
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Office Laser");
}

// The same host object answers 20 and then 7, so the value is read on each call and not kept from
// its construction.
TEST_F(FaxPrinterTest, PrintTimeoutIsReadInSecondsAndIsTwentyWhenMissing)
{
    CKexFaxDocumentHost host(*m_pApp);
    EXPECT_EQ(host.PrintTimeout(), 20s);
    // Four bytes with the lowest first: {7, 0, 0, 0} is 7. Read the other way round it would be
    // 117440512.
    const BYTE seven[4] = {7, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "PrintTimeout", seven));
    EXPECT_EQ(host.PrintTimeout(), 7s);
}
