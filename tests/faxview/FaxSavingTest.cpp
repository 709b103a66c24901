// Saving a fax document, read back with libtiff: Apply, Save As, the close question, a failed
// write, and exporting a page.
#include "FaxViewerFixture.h"
#include "resources/module/FaxViewIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/FileSizeLimit.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using kx::CFaxImage;
using kx::FaxResolution;

namespace {

const std::vector<FaxResolution> kThreeFine(3, FaxResolution::Fine);

// Content hash and modification time are compared together, so a file rewritten with the very same
// bytes still counts as changed as long as its time moved.
struct FileState
{
    QByteArray hash;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return {QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
            QFileInfo(file).lastModified()};
}

// Backdates a file so that a rewrite would show in its modification time.
void Backdate(const std::string& path)
{
    // QFile sets a file's time only while the file is open, hence the open before setFileTime. A
    // failed ASSERT here ends only this helper; the test that called it goes on.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                 QFileDevice::FileModificationTime));
}

// Answers the next file dialog as a user would: types the name and presses Save, and, when the
// dialog asks whether to replace a file that is there, answers Yes.
void AnswerFileDialog(const std::string& path)
{
    // Only arms a callback, so it has to be called before the command that opens the dialog: that
    // command blocks inside the modal dialog until the callback answers it. The path is captured
    // by value because the callback runs after this function has returned.
    kx::test::WhenFileDialogShows([path](QFileDialog& dialog) {
        // The answer to the replace question is armed before accept(), since accept() itself
        // raises that question and waits for it. It is armed only when the file exists, so no
        // unused answer is left waiting for a later message box.
        if (QFileInfo::exists(QString::fromStdString(path))) {
            kx::test::WhenModalDialogShows<QMessageBox>(
                [](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); });
        }
        dialog.selectFile(QString::fromStdString(path));
        // QFileDialog::accept is protected while QDialog::accept is public; the cast makes the
        // call legal, and virtual dispatch still runs the file dialog's own accept.
        static_cast<QDialog&>(dialog).accept();
    });
}

} // namespace

// The markers tell which original page is which after renumbering. Pages 1, 2, 3 lose page 2, so
// the saved fax holds markers 1 and 3, and what was page 3 becomes page 2 of 2.
TEST_F(FaxViewerTest, ApplyLeavesDeletedPagesOutAndPagesTheSavedFax)
{
    const std::string fax = WriteFax("fax.tif", kThreeFine);
    ASSERT_TRUE(Open(fax));
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    ASSERT_EQ(CurrentMarker(), 3);
    Doc().OnCommand(ID_FAX_APPLY);
    const std::vector<QImage> saved = ReadPages(fax);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(Marker(saved[0]), 1);
    EXPECT_EQ(Marker(saved[1]), 3);
    // The document now addresses the saved file: position 2 is its page 2, the old page 3.
    EXPECT_FALSE(Doc().OnUpdateCommand(ID_FAX_APPLY).bEnabled);
    EXPECT_EQ(CurrentMarker(), 3);
    // The annotations' page number has to follow the saved file as well: the page with marker 3 is
    // now number 2, and a leftover 3 would point past the end of the two-page file.
    EXPECT_EQ(Doc().GetCurrentMarkup()->m_nPage, 2);
    Doc().OnCommand(ID_FAX_PREV_PAGE);
    EXPECT_EQ(CurrentMarker(), 1);
    EXPECT_EQ(Doc().GetMarkupPages().size(), 2u);
    EXPECT_EQ(Doc().GetTitle(), "Fax -1 - Page 1 of 2");
}

// The page is 1728 by 600 pels in the file and 600 by 1728 as shown after the quarter turn. The
// block is given in unturned page coordinates, so it must come out at the same coordinates in the
// saved image, and the saved image must not be turned.
TEST_F(FaxViewerTest, RotatedAnnotatedPageIsSavedInTheFilesOrientationWithBlackMarks)
{
    const std::string fax = WriteFax("fax.tif", {FaxResolution::Fine});
    ASSERT_TRUE(Open(fax));
    Doc().OnCommand(ID_FAX_ROTATE_90);
    // A filled block near the page's bottom right, in page coordinates.
    CMarkupObject& block = AddObject(MarkupKind::Rectangle, {1500, 400}, {1700, 560});
    block.kind = MarkupKind::Block;
    block.nHatch = Qt::SolidPattern;
    Doc().OnCommand(ID_FAX_APPLY);
    const std::vector<QImage> saved = ReadPages(fax);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].size(), QSize(1728, 600));
    // One point at the block's middle, one a single pel inside its top left corner (1500, 400),
    // and one 100 lines above its top edge. Together they show that the block is filled, sits
    // where it was put and was not turned with the view.
    EXPECT_TRUE(IsBlack(saved[0], {1600, 480}));
    EXPECT_TRUE(IsBlack(saved[0], {1501, 401}));
    EXPECT_FALSE(IsBlack(saved[0], {1600, 300}));
    EXPECT_EQ(Marker(saved[0]), 1);
    // Shown again from the saved file, still turned, the mark now part of the page.
    EXPECT_EQ(Doc().GetCurrentPage()->m_image.size(), QSize(600, 1728));
    EXPECT_FALSE(Doc().GetCurrentMarkup()->HasObjects());
}

// Annotation coordinates count fine lines even on a normal page, whose lines are twice as high.
// The line drawn at y = 700 therefore lands on row 350 of the 500 saved rows, and the page keeps
// 98 dpi instead of being stretched to fine.
TEST_F(FaxViewerTest, NormalPageIsSavedWithItsHeightAndResolution)
{
    const std::string fax = WriteFax("fax.tif", {FaxResolution::Normal, FaxResolution::Fine}, 500);
    ASSERT_TRUE(Open(fax));
    AddObject(MarkupKind::Line, {100, 700}, {1600, 700});
    Doc().OnCommand(ID_FAX_APPLY);
    const std::vector<QImage> saved = ReadPages(fax);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].height(), 500);
    EXPECT_EQ(CFaxImage::DpiY(saved[0]), 98);
    EXPECT_EQ(CFaxImage::DpiX(saved[0]), 204);
    EXPECT_TRUE(IsBlack(saved[0], {800, 350}));
    EXPECT_EQ(saved[1].height(), 500);
    EXPECT_EQ(CFaxImage::DpiY(saved[1]), 196);
}

// Save As runs twice on one document, first cancelled and then accepted, so the second run also
// shows that the cancelled one lost nothing.
TEST_F(FaxViewerTest, SaveAsWritesOnlyTheChosenFile)
{
    const std::string fax = WriteFax("fax.tif", kThreeFine);
    Backdate(fax);
    const FileState before = StateOf(fax);
    ASSERT_TRUE(Open(fax));
    AddObject(MarkupKind::Rectangle, {500, 100}, {700, 300});
    const std::string copy = Path("copy.tif");
    // Cancelled: nothing is written and the annotation is still there to save.
    kx::test::WhenFileDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    Doc().OnCommand(ID_FAX_SAVE_AS);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy)));
    EXPECT_TRUE(Doc().GetCurrentMarkup()->HasObjects());
    AnswerFileDialog(copy);
    Doc().OnCommand(ID_FAX_SAVE_AS);
    EXPECT_EQ(StateOf(fax), before);
    const std::vector<QImage> saved = ReadPages(copy);
    ASSERT_EQ(saved.size(), 3u);
    // The point (500, 200) lies on the left edge of the rectangle from (500, 100) to (700, 300),
    // so it is black in the copy and stays white in the fax itself.
    EXPECT_TRUE(IsBlack(saved[0], {500, 200}));
    EXPECT_FALSE(IsBlack(ReadPages(fax)[0], {500, 200}));
    // The annotation stays to be edited.
    EXPECT_TRUE(Doc().GetCurrentMarkup()->HasObjects());
    // Apply stays enabled because the opened fax still lacks the annotation; writing a copy does
    // not count as saving the document.
    EXPECT_TRUE(Doc().OnUpdateCommand(ID_FAX_APPLY).bEnabled);
}

// Each round starts from a fresh three-page fax with one page deleted, so the file's page count
// tells whether a save took place: 2 after Yes, 3 after No or Cancel.
TEST_F(FaxViewerTest, TheCloseQuestionSavesOnYesOnlyAndCancelKeepsTheWindow)
{
    const struct
    {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string fax = WriteFax("fax.tif", kThreeFine);
        Backdate(fax);
        const FileState before = StateOf(fax);
        ASSERT_TRUE(Open(fax));
        Doc().OnCommand(ID_FAX_DELETE_PAGE);
        CScriptedMessageBoxes boxes;
        boxes.Answer({c.answer});
        // QuerySave answers TRUE when the window may close, which holds for No as well as for Yes;
        // only Cancel gives FALSE.
        EXPECT_EQ(Doc().QuerySave() == TRUE, c.closes);
        EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_FAX_SAVE_QUESTION});
        EXPECT_EQ(ReadPages(fax).size(), c.saved ? 2u : 3u);
        if (!c.saved) {
            EXPECT_EQ(StateOf(fax), before);
        }
        // After Cancel the document goes on with its unsaved change: the deleted page stays
        // deleted in the view, while the file still has it.
        if (!c.closes) {
            EXPECT_EQ(Doc().GetVisiblePages(), 2);
        }
        // Drops the document before the next round writes fax.tif again under the same name.
        Close();
    }
}

// Turning pages and rotating the view are not changes to save. No answer is scripted, and the list
// of shown boxes has to stay empty.
TEST_F(FaxViewerTest, AFaxOnlyViewedClosesWithoutQuestionAndUntouched)
{
    const std::string fax = WriteFax("fax.tif", kThreeFine);
    Backdate(fax);
    const FileState before = StateOf(fax);
    ASSERT_TRUE(Open(fax));
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    Doc().OnCommand(ID_FAX_ROTATE_90);
    CScriptedMessageBoxes boxes;
    EXPECT_TRUE(Doc().QuerySave());
    EXPECT_TRUE(boxes.Shown().empty());
    Close();
    EXPECT_EQ(StateOf(fax), before);
}

TEST_F(FaxViewerTest, TheWorkingCopyIsTheUsersOnlyAndKeepsTheFaxsTimes)
{
    const std::string fax = WriteFax("fax.tif", kThreeFine);
    Backdate(fax);
    ASSERT_TRUE(Open(fax));
    const QFileInfo work(QString::fromStdString(Doc().GetWorkFile()));
    EXPECT_EQ(work.lastModified(), QFileInfo(QString::fromStdString(fax)).lastModified());
    // Masks out the owner's bits and requires that no read or write bit for group or others is
    // left.
    EXPECT_EQ(work.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The name is taken while the document exists, since Close destroys it; the working copy has
    // to disappear along with it.
    const std::string name = Doc().GetWorkFile();
    Close();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(name)));
}

// Three ways of saving are tried while writes fail: Apply, Yes to the close question, and Save As.
// Each has to report the failure, leave the fax as it was and keep the document's changes.
TEST_F(FaxViewerTest, AFailedWriteLeavesTheFaxWholeAndIsReported)
{
    const std::string fax = WriteFax("fax.tif", kThreeFine, 2000);
    Backdate(fax);
    const FileState before = StateOf(fax);
    ASSERT_TRUE(Open(fax));
    Doc().OnCommand(ID_FAX_DELETE_PAGE);
    AddObject(MarkupKind::Ellipse, {100, 100}, {900, 900});
    CScriptedMessageBoxes boxes;
    {
        // The limit holds only inside this block, so the Apply at the end of the test can write
        // again.
        kx::FileSizeLimit full(300);
        Doc().OnCommand(ID_FAX_APPLY);
        boxes.Answer({IDYES});
        // A failed save after Yes must keep the window open, as Cancel does, or the changes would
        // be gone with it.
        EXPECT_FALSE(Doc().QuerySave());
        AnswerFileDialog(Path("copy.tif"));
        Doc().OnCommand(ID_FAX_SAVE_AS);
    }
    // In order: Apply's failure, the close question, the failure of the save it led to, and Save
    // As's failure.
    EXPECT_EQ(boxes.ShownIds(), (std::vector<UINT>{IDS_FAX_SAVE_FAILED, IDS_FAX_SAVE_QUESTION,
                                                   IDS_FAX_SAVE_FAILED, IDS_FAX_SAVE_FAILED}));
    EXPECT_EQ(StateOf(fax), before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("copy.tif"))));
    // Nothing of the document's changes is lost: saving again, with room, writes them.
    EXPECT_EQ(Doc().GetVisiblePages(), 2);
    EXPECT_TRUE(Doc().GetCurrentMarkup()->HasObjects());
    Doc().OnCommand(ID_FAX_APPLY);
    EXPECT_EQ(ReadPages(fax).size(), 2u);
}

// The target exists beforehand, so the export goes through the replace question that
// AnswerFileDialog answers with Yes. Page 2 is the one shown, so marker 2 proves that the current
// page was exported and not the first.
TEST_F(FaxViewerTest, ExportWritesThePageShownAndReplacesAFileWhole)
{
    ASSERT_TRUE(Open(WriteFax("fax.tif", kThreeFine)));
    Doc().OnCommand(ID_FAX_NEXT_PAGE);
    const std::string bitmap = Path("page.bmp");
    {
        QFile old(QString::fromStdString(bitmap));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    AnswerFileDialog(bitmap);
    View().OnCommand(ID_FAX_EXPORT_PAGE);
    QImage exported(QString::fromStdString(bitmap));
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(exported.size(), QSize(1728, 600));
    EXPECT_EQ(Marker(exported), 2);
    EXPECT_EQ(CurrentMarker(), 2);
    // A folder that does not exist: reported, nothing written.
    CScriptedMessageBoxes boxes;
    AnswerFileDialog(Path("missing/page.bmp"));
    View().OnCommand(ID_FAX_EXPORT_PAGE);
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_FAX_EXPORT_FAILED});
}
