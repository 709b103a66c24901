// The text-message editor on real RTF files: saving at close, the modification stamp, import,
// export, paste and printing.
#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"
#include "platform/win/WinMessages.h"
#include "resources/module/DialogIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FileDialogScript.h"
#include "tests/uisupport/UiTestFixture.h"
#include "windows/CFontDialog.h"
#include "windows/CRichTextEdit.h"
#include "windows/CWordPadView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QMimeData>
#include <QPdfWriter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Answers the next font dialog from inside its nested loop, as soon as it shows.
void WhenFontDialogShows(std::function<void(CFontDialog&)> answer)
{
    kx::test::WhenModalDialogShows<CFontDialog>(std::move(answer));
}

// Far enough back that any write or stamp during a test shows as a later modification time.
const QDateTime kOld(QDate(2001, 1, 1), QTime(12, 0));

// Every test starts from a new text.rtf that reads "Bold Hello world". The positions used below
// count in that text: 0 to 4 is the bold word, 5 to 10 is "Hello".
class WordPadViewTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no view is made without
        // its resources.
        ASSERT_TRUE(m_module.Loaded());
        m_strPath = QString::fromStdString(path("text.rtf"));
        WriteRtf(m_strPath, "Hello world");
    }

    // A small rich-text file with one bold word; its modification time is set far back.
    static void WriteRtf(const QString& file, const QString& text)
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText("Bold", bold);
        // The empty format is passed explicitly, since insertText without one would go on in the
        // bold of the text before the cursor.
        cursor.insertText(" " + text, QTextCharFormat());
        ASSERT_TRUE(kx::CRtfWriter::WriteFile(doc, file));
        // This comes after the write, which itself moves the modification time to now.
        SetOld(file);
    }

    static void SetOld(const QString& file)
    {
        QFile f(file);
        // ReadWrite opens the file without truncating it, where WriteOnly alone would empty it.
        // The file has to be open for setFileTime to work.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(kOld, QFileDevice::FileModificationTime));
    }

    static QDateTime Modified(const QString& file) { return QFileInfo(file).lastModified(); }

    static QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened reads as an empty array, just like an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Built with the fixture, the module is loaded before SetUp checks it and outlives the views
    // that the test bodies hold as locals.
    ScopedModule m_module{"kexora.kxr"};
    QString m_strPath;
};

TEST_F(WordPadViewTest, AModifiedTextClosesIntoRtfAndAnUnmodifiedOneWritesNothing)
{
    const QByteArray before = Bytes(m_strPath);
    {
        CWordPadView view(CResourceModuleStack::Process());
        ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
        EXPECT_EQ(view.GetEdit()->toPlainText(), "Bold Hello world");
    }
    // Both are compared because a rewrite could produce the same bytes, and then only the time
    // would give it away.
    EXPECT_EQ(Bytes(m_strPath), before);
    EXPECT_EQ(Modified(m_strPath), kOld);
    {
        CWordPadView view(CResourceModuleStack::Process());
        ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
        QTextCursor cursor = view.GetEdit()->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(" again");
        // Nothing has saved the text up to here, so the words found in the file below were written
        // by the closing.
        view.DestroyWindow();
    }
    QTextDocument reread;
    ASSERT_TRUE(kx::CRtfReader::ReadFile(m_strPath, reread));
    EXPECT_EQ(reread.toPlainText(), "Bold Hello world again");
    // The first fragment of the first block is the word "Bold"; its weight shows that the
    // formatting survived the save as well as the text.
    EXPECT_EQ(QTextCursor(reread.firstBlock()).block().begin().fragment().charFormat().fontWeight(),
              QFont::Bold);
}

TEST_F(WordPadViewTest, AFailedSaveKeepsTheOldFileAndTheTextModified)
{
    CScriptedMessageBoxes boxes;
    const QByteArray before = Bytes(m_strPath);
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
    // The replaced writer fails without touching the disk, so the save error arises the same way
    // on every machine.
    view.GetDocument().SetWriter([](const QTextDocument&, const QString&) {
        return kx::Result<void, kx::RtfError>(kx::fail(kx::RtfError::CannotWrite));
    });
    view.GetEdit()->textCursor().insertText("lost? ");
    // The frame asks first and stays open with the text.
    EXPECT_FALSE(view.QueryClose());
    EXPECT_TRUE(view.IsWindow());
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(Bytes(m_strPath), before);
    // Unlike QueryClose, this closes the view even though the text cannot be saved. The old file
    // must survive that too, and the text still counts as modified.
    view.DestroyWindow();
    EXPECT_EQ(Bytes(m_strPath), before);
    EXPECT_TRUE(view.IsModified());
    // Two boxes in all across QueryClose and DestroyWindow. The check is fatal because the next
    // line indexes the first one.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].strText.find("could not be saved"), std::string::npos);
}

TEST_F(WordPadViewTest, TheFirstChangeStampsTheFileOnceAtTheLiveTimer)
{
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
    view.GetEdit()->textCursor().insertText("x");
    // A timer message of another id is none of this view's.
    view.SendMessage(WM_TIMER, CWordPadView::kChangeTimer + 1);
    EXPECT_EQ(Modified(m_strPath), kOld);
    // The timer message is sent by hand, so the test does not wait for the real interval to pass.
    view.SendMessage(WM_TIMER, CWordPadView::kChangeTimer);
    EXPECT_GT(Modified(m_strPath), kOld);
    EXPECT_FALSE(view.GetDocument().IsStampPending());

    // A second change stamps no more.
    SetOld(m_strPath);
    // The file was just set back to kOld, so a second stamp would show as a newer time after the
    // next timer message.
    view.GetEdit()->textCursor().insertText("y");
    view.SendMessage(WM_TIMER, CWordPadView::kChangeTimer);
    EXPECT_EQ(Modified(m_strPath), kOld);
}

TEST_F(WordPadViewTest, ClosingWithinTheSecondStillStampsAndReopeningStampsAgain)
{
    // The second pass opens the same file in a new view and expects a stamp to be pending again:
    // the stamp is owed once per opening, not once per file.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        SetOld(m_strPath);
        CWordPadView view(CResourceModuleStack::Process());
        ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
        EXPECT_TRUE(view.GetDocument().IsStampPending());
        view.GetEdit()->textCursor().insertText("z");
        // The writer reports success but writes nothing, so the newer time found after closing can
        // only come from the stamp and not from the save. No timer message is sent either, which
        // leaves the closing to do it.
        view.GetDocument().SetWriter(
            [](const QTextDocument&, const QString&) { return kx::Result<void, kx::RtfError>{}; });
        view.DestroyWindow();
        EXPECT_GT(Modified(m_strPath), kOld);
    }
}

TEST_F(WordPadViewTest, ImportAndExportGoByTheExtension)
{
    struct Case
    {
        const char* name;
        bool bRtf; // written or read as rich text
    };
    // "b.RTF" shows that the case of the extension does not matter, and "d" that a name without
    // one counts as plain text.
    const Case cases[] = {{"a.rtf", true}, {"b.RTF", true}, {"c.txt", false}, {"d", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromStdString(path(c.name));
        // Export: the selection only ("Bold"), as rich text or as plain text.
        {
            CWordPadView view(CResourceModuleStack::Process());
            ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
            QTextCursor cursor = view.GetEdit()->textCursor();
            cursor.setPosition(0);
            // textCursor() returns a copy, so moving it selects nothing in the editor until
            // setTextCursor hands it back. At this point there is no selection, and so nothing to
            // export.
            EXPECT_FALSE(view.CanExport());
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            view.GetEdit()->setTextCursor(cursor);
            ASSERT_TRUE(view.Export(file));
            EXPECT_EQ(Bytes(file).startsWith("{\\rtf"), c.bRtf);
            if (!c.bRtf) {
                // Exactly the four selected characters, with no markup and no line end added.
                EXPECT_EQ(Bytes(file), "Bold");
            }
        }
        // Import into a selection: rich text keeps its formatting, any other name comes in as
        // its bytes.
        WriteRtf(file, "imported");
        // The file now holds rich text whatever its name, so for "c.txt" and "d" the import has
        // RTF markup to bring in as plain characters.
        CWordPadView view(CResourceModuleStack::Process());
        ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
        QTextCursor cursor = view.GetEdit()->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(10, QTextCursor::KeepAnchor); // "Hello"
        view.GetEdit()->setTextCursor(cursor);
        ASSERT_TRUE(view.Import(file));
        const QString text = view.GetEdit()->toPlainText();
        if (c.bRtf) {
            // "Hello" is replaced by the file's whole text, "Bold imported", between the "Bold "
            // and " world" that stay.
            EXPECT_EQ(text, "Bold Bold imported world");
        } else {
            EXPECT_TRUE(text.startsWith("Bold {\\rtf")) << text.toStdString();
        }
        EXPECT_TRUE(view.IsModified());
        // The view is modified and closes at the end of this pass. Without this writer the closing
        // would save the imported text over text.rtf, and the next case would no longer start from
        // "Bold Hello world".
        view.GetDocument().SetWriter(
            [](const QTextDocument&, const QString&) { return kx::Result<void, kx::RtfError>{}; });
    }
}

TEST_F(WordPadViewTest, AReadOnlyTextTakesNoImportOrPasteButExports)
{
    CScriptedMessageBoxes boxes;
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::ReadOnly));
    QApplication::clipboard()->setText("pasted");
    EXPECT_FALSE(view.CanImport());
    EXPECT_FALSE(view.CanPaste());
    // The import is tried although CanImport said no, because the view has to refuse by itself and
    // not rely on the caller having asked.
    EXPECT_FALSE(view.Import(m_strPath));
    // The paste goes straight to the editor, past the view's CanPaste, so the editor too must
    // leave a read-only text alone.
    view.GetEdit()->paste();
    EXPECT_EQ(view.GetEdit()->toPlainText(), "Bold Hello world");
    view.GetEdit()->selectAll();
    EXPECT_TRUE(view.CanExport());
    EXPECT_TRUE(view.Export(QString::fromStdString(path("out.txt"))));
    EXPECT_FALSE(view.IsModified());
}

TEST_F(WordPadViewTest, PasteTakesRichOrPlainTextOnly)
{
    QTextDocument rich;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCursor(&rich).insertText("Rich", italic);
    const QByteArray rtf = kx::CRtfWriter::Write(rich);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    struct Case
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QString expected;
        bool bItalic;
    };
    // HTML alone and a picture alone paste nothing at all, not even as plain text. A picture
    // beside rich text does not stop the text from being taken.
    const Case cases[] = {
        {"rich text", [&](QMimeData& d) { d.setData("text/rtf", rtf); }, "Rich", true},
        {"plain text", [](QMimeData& d) { d.setText("Plain"); }, "Plain", false},
        {"HTML only", [](QMimeData& d) { d.setHtml("<b>Html</b>"); }, "", false},
        {"a picture", [&](QMimeData& d) { d.setImageData(picture); }, "", false},
        {"rich text with a picture",
         [&](QMimeData& d) {
             d.setData("text/rtf", rtf);
             d.setImageData(picture);
         },
         "Rich", true},
    };
    // Starting from an empty text, the editor holds exactly what the paste brought in.
    const QString empty = QString::fromStdString(path("empty.rtf"));
    ASSERT_TRUE(kx::CRtfWriter::WriteFile(QTextDocument(), empty));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWordPadView view(CResourceModuleStack::Process());
        ASSERT_TRUE(view.Create(empty, CWordPadView::Access::Editable));
        auto* pData = new QMimeData;
        c.fill(*pData);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(pData);
        view.GetEdit()->paste();
        EXPECT_EQ(view.GetEdit()->toPlainText(), c.expected);
        QTextCursor cursor(view.GetEdit()->document());
        // charFormat() describes the character before the cursor, so the cursor steps past the
        // first one. Where nothing was pasted it cannot move, and the format is the plain default.
        cursor.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(cursor.charFormat().fontItalic(), c.bItalic);
        // Keeps the pasted text out of empty.rtf, which the next case opens and needs empty.
        view.GetDocument().SetWriter(
            [](const QTextDocument&, const QString&) { return kx::Result<void, kx::RtfError>{}; });
    }
}

TEST_F(WordPadViewTest, CopyOffersRichAndPlainText)
{
    CWordPadView view(CResourceModuleStack::Process());
    // Read-only access is enough, since copying does not change the text.
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::ReadOnly));
    view.GetEdit()->selectAll();
    view.GetEdit()->copy();
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->text(), "Bold Hello world");
    QTextDocument copied;
    // The rich text is read back through the reader, so the check depends on its content and not
    // on the exact markup.
    ASSERT_TRUE(kx::CRtfReader::Read(pData->data("text/rtf"), copied));
    EXPECT_EQ(copied.toPlainText(), "Bold Hello world");
}

TEST_F(WordPadViewTest, ALongTextPrintsOnThePagesTheMarginsGive)
{
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
    QTextCursor cursor = view.GetEdit()->textCursor();
    // 400 lines are far more than one page holds, so the printing has to break pages.
    for (int line = 0; line < 400; ++line)
        cursor.insertText(QString("Line %1\n").arg(line));
    const QString pdf = QString::fromStdString(path("out.pdf"));
    {
        // The writer lives only in this block, so the PDF is complete and closed before its bytes
        // are read below.
        QPdfWriter writer(pdf);
        view.Print(writer);
        // The page the text is laid out on: the paper less 460 twips (23 points) on every side.
        const QRectF paint = writer.pageLayout().paintRect(QPageLayout::Point);
        // Letter paper is 612 by 792 points. With 20 twips to a point, 460 twips are 23 points,
        // and two margins take 46, which leaves 566 by 746.
        EXPECT_NEAR(paint.width(), 612 - 46, 0.5);
        EXPECT_NEAR(paint.height(), 792 - 46, 0.5);
    }
    const QByteArray bytes = Bytes(pdf);
    // Counts the page objects by their type entry. The character required after "/Page" keeps the
    // "/Pages" node of the page tree from being counted.
    const int pages = static_cast<int>(bytes.count("/Type /Page\n")) +
                      static_cast<int>(bytes.count("/Type /Page\r")) +
                      static_cast<int>(bytes.count("/Type /Page ")) +
                      static_cast<int>(bytes.count("/Type /Page>"));
    EXPECT_GT(pages, 1);
    view.GetDocument().SetWriter(
        [](const QTextDocument&, const QString&) { return kx::Result<void, kx::RtfError>{}; });
}

TEST_F(WordPadViewTest, TheFontDialogChangesWhatTheUserSetAndWhatTheSelectionShares)
{
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::Editable));
    CRichTextEdit* edit = view.GetEdit();
    // Gives the format of the character at a position. As charFormat() looks at the character
    // before the cursor, the cursor goes one further: position 0 is the "B" of "Bold", position 6
    // the "e" of "Hello".
    auto formatAt = [edit](int position) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    // "Bold Hello world": the selection is partly bold, so the style is left mixed; the user
    // sets the size and a colour.
    edit->selectAll();
    // The answer is set up first because ChooseFont blocks in the dialog until it is closed.
    WhenFontDialogShows([](CFontDialog& dialog) {
        QFont font = dialog.FontChooser()->currentFont();
        font.setPointSize(20);
        dialog.FontChooser()->setCurrentFont(font);
        dialog.SetColor(Qt::darkGreen);
        dialog.accept();
    });
    EXPECT_TRUE(view.ChooseFont());
    // The weight was mixed and not set by the user, so each part keeps its own, while the size and
    // colour below reach both parts.
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(6).fontWeight(), QFont::Bold);
    for (int position : {0, 6}) {
        EXPECT_EQ(formatAt(position).fontPointSize(), 20.0);
        EXPECT_EQ(formatAt(position).foreground().color(), QColor(Qt::darkGreen));
    }

    // Setting the style makes it the whole selection's; a cancel changes nothing.
    WhenFontDialogShows([](CFontDialog& dialog) {
        QFont font = dialog.FontChooser()->currentFont();
        font.setItalic(true);
        dialog.FontChooser()->setCurrentFont(font);
        dialog.accept();
    });
    EXPECT_TRUE(view.ChooseFont());
    EXPECT_TRUE(formatAt(0).fontItalic());
    EXPECT_TRUE(formatAt(6).fontItalic());
    WhenFontDialogShows([](CFontDialog& dialog) {
        // A face and size unlike the current ones, so that a cancel that still applied them would
        // show in the size checked below.
        dialog.FontChooser()->setCurrentFont(QFont("Monospace", 30));
        dialog.reject();
    });
    EXPECT_FALSE(view.ChooseFont());
    EXPECT_EQ(formatAt(6).fontPointSize(), 20.0);
    EXPECT_TRUE(view.IsModified());
    view.GetDocument().SetWriter(
        [](const QTextDocument&, const QString&) { return kx::Result<void, kx::RtfError>{}; });

    // A text that is only read keeps its fonts.
    CWordPadView reader(CResourceModuleStack::Process());
    ASSERT_TRUE(reader.Create(m_strPath, CWordPadView::Access::ReadOnly));
    reader.GetEdit()->selectAll();
    EXPECT_FALSE(reader.ChooseFont());
    EXPECT_FALSE(reader.IsModified());
}

TEST_F(WordPadViewTest, TheFontDialogShowsTheStyleItStartsFrom)
{
    // Whatever the face's first style is called, a plain or bold start is shown as that style
    // where the face has it, and OK untouched changes nothing.
    const QStringList families = QFontDatabase::families();
    for (qsizetype i = 0; i < std::min<qsizetype>(families.size(), 12); ++i) {
        // 400 and 700 are the normal and bold weights of a Windows LOGFONT.
        for (const int weight : {400, 700}) {
            SCOPED_TRACE(families[i].toStdString() + " " + std::to_string(weight));
            FontChoice start;
            start.lf.lfFaceName = families[i].toStdString();
            start.lf.lfWeight = weight;
            // In tenths of a point, as in the Windows CHOOSEFONT: 120 is 12 points.
            start.iPointSize = 120;
            start.Flags = CF_EFFECTS;
            CFontDialog dialog(CResourceModuleStack::Process(), start, nullptr);
            const QFont shown = dialog.FontChooser()->currentFont();
            // Qt may substitute another family, or the face may have no such weight. What is shown
            // is then not checked, but the answer below must still equal the start.
            if (shown.family() == families[i] && shown.bold() == (weight == 700)) {
                EXPECT_FALSE(shown.italic());
            }
            // Read without any input from the user, so a difference from the start would come from
            // the dialog's own conversion to a QFont and back.
            const FontChoice answer = dialog.GetChoice();
            EXPECT_EQ(answer.lf.lfItalic, 0);
            EXPECT_EQ(answer.lf.lfWeight, weight);
            EXPECT_EQ(answer.lf.lfFaceName, start.lf.lfFaceName);
            EXPECT_EQ(answer.iPointSize, 120);
            EXPECT_EQ(answer.Flags, CF_EFFECTS);
        }
    }
}

TEST_F(WordPadViewTest, WordWrapStartsAtTheWindowAndSwitches)
{
    CWordPadView view(CResourceModuleStack::Process());
    ASSERT_TRUE(view.Create(m_strPath, CWordPadView::Access::ReadOnly));
    // A wrap value of 1 goes with WidgetWidth in the editor and 0 with NoWrap; the document's
    // value and the editor's mode have to change together.
    EXPECT_EQ(view.GetDocument().GetWordWrap(), 1);
    EXPECT_EQ(view.GetEdit()->lineWrapMode(), QTextEdit::WidgetWidth);
    view.ToggleWordWrap();
    EXPECT_EQ(view.GetDocument().GetWordWrap(), 0);
    EXPECT_EQ(view.GetEdit()->lineWrapMode(), QTextEdit::NoWrap);
    view.ToggleWordWrap();
    EXPECT_TRUE(view.IsWordWrap());
    EXPECT_EQ(view.GetEdit()->lineWrapMode(), QTextEdit::WidgetWidth);
    // Wrapping concerns only how the text is shown, so switching it must not lead to a save at
    // closing.
    EXPECT_FALSE(view.IsModified());
}

TEST_F(WordPadViewTest, AnUnreadableFileIsReportedAndKept)
{
    // Set up before Create, because the error is reported while the file is being opened.
    CScriptedMessageBoxes boxes;
    const QString bad = QString::fromStdString(path("bad.rtf"));
    writeFile(bad.toStdString(), "not rich text");
    CWordPadView view(CResourceModuleStack::Process());
    EXPECT_FALSE(view.Create(bad, CWordPadView::Access::Editable));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The failed opening must leave the file byte for byte as it was, even though editable access
    // was asked for.
    EXPECT_EQ(Bytes(bad), "not rich text");
}

} // namespace
