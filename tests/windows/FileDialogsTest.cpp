// The file dialogs, answered from their nested loop as a user would: descriptions, proposed
// numbered names, and the cover-page dialog's refusal of files that are no cover page.
#include "windows/FileDialogs.h"

#include "WindowsFixture.h"
#include "platform/faxutil/CCoverPage.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "tests/support/FileDialogScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <functional>

namespace {

using kx::test::WhenFileDialogShows;

// Runs the open, save and cover-page dialogs, whose calls return only after the dialog has closed.
// A test therefore registers a script with WhenFileDialogShows before the call, and the script
// must end the dialog with accept or reject. What the script sees is copied into locals of the
// test and checked once the call is back. The files that touch writes, replacing older content,
// are what the dialogs react to by name or content.
void touch(const QString& path, const QByteArray& data = "x")
{
    // The file is flushed and closed when the object goes out of scope. A failed assertion leaves
    // only this helper, so the calling test would run on without the file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

using FileDialogsTest = WindowsTest;

} // namespace

TEST_F(FileDialogsTest, AMalformedDescriptionShowsNoDialog)
{
    // No script is registered in this test, so a dialog that did open would have nobody to answer
    // it. The path must come back exactly as it was given.
    std::string path = "kept";
    // A text without the four parts.
    EXPECT_FALSE(
        BrowseForFile(m_app->GetResources(), nullptr, {}, IDS_FOLDER_INBOX, 0, 10000, path));
    EXPECT_FALSE(SaveFileAs(m_app->GetResources(), nullptr, {}, IDS_FOLDER_INBOX, 0, 10000, path));
    EXPECT_FALSE(BrowseCoverPage(m_app->GetSettings(), m_app->GetResources(), nullptr, {},
                                 IDS_FOLDER_INBOX, 0, 10000, path));
    EXPECT_EQ(path, "kept");
}

TEST_F(FileDialogsTest, SaveFileAsProposesTheFirstFreeNumber)
{
    const QString dir = m_dir.Path("faxes");
    QDir().mkpath(dir);
    touch(dir + "/Fax1.tif");
    touch(dir + "/Fax2.tif");
    struct Case
    {
        std::string given;
        QString proposed;
    };
    // With Fax1.tif and Fax2.tif present, an empty name becomes Fax3.tif; a name the caller gives
    // is proposed unchanged.
    const Case cases[] = {{"", "Fax3.tif"}, {"Quarterly.tif", "Quarterly.tif"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        QString shownDir;
        QStringList shown;
        // Capturing by reference works because the script plays inside SaveFileAs, while these
        // locals are still alive.
        WhenFileDialogShows([&](QFileDialog& dialog) {
            shownDir = dialog.directory().absolutePath();
            shown = dialog.selectedFiles();
            dialog.reject();
        });
        std::string path = c.given;
        // A trailing separator is dropped from the start directory.
        EXPECT_TRUE(SaveFileAs(m_app->GetResources(), nullptr, dir.toStdString() + "/",
                               IDS_SAVE_FAX_FILTER, 0, 10000, path));
        // A cancelled dialog still returns true, unlike a malformed description, so the return
        // value alone does not tell a caller that a file was chosen.
        EXPECT_EQ(path, c.given); // cancelled
        EXPECT_EQ(shownDir, dir);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QFileInfo(shown.front()).fileName(), c.proposed);
    }
    // The help context 10000 passed in holds only while a dialog is up; afterwards it is 0 again.
    EXPECT_EQ(CurrentFileDialogHelpContext(), 0);
}

TEST_F(FileDialogsTest, CoverPageDialogRefusesOtherFilesAndRemembersItsDirectory)
{
    const QString dir = m_dir.Path("covers");
    QDir().mkpath(dir);
    const QString cover = dir + "/Mine.kxp";
    // One real cover page and one text file with the same extension, so a refusal can only come
    // from the content.
    ASSERT_TRUE(QFile::copy(kx::CCoverPage::DefaultDirectory() + "/Default Cover Page.kxp", cover));
    touch(dir + "/Plain.kxp", "no cover page");
    const QString before = QDir::currentPath();

    bool bRefused = false;
    bool bThumbnail = false;
    int helpContext = 0;
    WhenFileDialogShows([&](QFileDialog& dialog) {
        helpContext = CurrentFileDialogHelpContext();
        dialog.selectFile(dir + "/Plain.kxp");
        // QFileDialog makes accept() protected while QDialog has it public, hence the cast; the
        // call is virtual and still runs the dialog's own version.
        static_cast<QDialog&>(dialog).accept();
        // A dialog still visible after accept() has turned the file down, and the script can go on
        // to choose another.
        bRefused = dialog.isVisible();
        dialog.selectFile(cover);
        // Emitted by hand, so the thumbnail check does not depend on selectFile() raising the
        // signal.
        emit dialog.currentChanged(cover);
        auto* thumbnail = dialog.findChild<QLabel*>(QString::number(1633));
        bThumbnail = thumbnail && !thumbnail->pixmap().isNull();
        static_cast<QDialog&>(dialog).accept();
    });
    std::string path = "/no/such/cover.kxp";
    EXPECT_TRUE(BrowseCoverPage(m_app->GetSettings(), m_app->GetResources(), nullptr,
                                m_dir.Root().toStdString(), IDS_COVER_PAGE_DESCRIPTION,
                                IDS_COVER_PAGE_TITLE, 10000, path));
    EXPECT_TRUE(bRefused);
    EXPECT_TRUE(bThumbnail);
    EXPECT_EQ(helpContext, 10000);
    // Canonical paths resolve symbolic links, so a temporary directory reached through a link
    // still compares equal.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).canonicalFilePath(),
              QFileInfo(cover).canonicalFilePath());
    // The directory is remembered without changing the working directory of the process.
    EXPECT_EQ(QDir::currentPath(), before);

    // The next cover-page dialog starts where the last cover page came from; cancelled, a path
    // that names no file comes back empty.
    QString shownDir;
    WhenFileDialogShows([&](QFileDialog& dialog) {
        shownDir = dialog.directory().absolutePath();
        dialog.reject();
    });
    path = "/no/such/cover.kxp";
    EXPECT_TRUE(BrowseCoverPage(m_app->GetSettings(), m_app->GetResources(), nullptr, {},
                                IDS_COVER_PAGE_DESCRIPTION, 0, 10000, path));
    EXPECT_EQ(QDir(shownDir).canonicalPath(), QDir(dir).canonicalPath());
    EXPECT_EQ(path, "");

    // The cover page given shows its thumbnail as the dialog opens.
    bThumbnail = false;
    // This script neither selects a file nor emits a signal, so the thumbnail can come only from
    // the path passed in.
    WhenFileDialogShows([&](QFileDialog& dialog) {
        auto* thumbnail = dialog.findChild<QLabel*>(QString::number(1633));
        bThumbnail = thumbnail && !thumbnail->pixmap().isNull();
        dialog.reject();
    });
    path = cover.toStdString();
    EXPECT_TRUE(BrowseCoverPage(m_app->GetSettings(), m_app->GetResources(), nullptr, {},
                                IDS_COVER_PAGE_DESCRIPTION, 0, 10000, path));
    EXPECT_TRUE(bThumbnail);
}
