// The error-log viewer on a small log: deleting, keeping what is reported meanwhile, saving a
// copy, and leaving alone a log it cannot read.
#include "SettingsFixture.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/OptionsIds.h"
#include "settings/CErrorLogDlg.h"
#include "tests/support/WaitFor.h"
#include "uisupport/ErrorLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ErrorLogDlgTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_log = m_app->GetErrorLogPath();
    }

    // Three entries, each one line ending in its name.
    void WriteThreeEntries()
    {
        for (const char* text : {"entry one", "entry two", "entry three"})
            ASSERT_TRUE(AppendErrorLog(text));
    }
    QByteArray Content() const
    {
        // The marker tells a missing log from an empty one.
        QFile file(QString::fromStdString(m_log));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Runs the viewer; the script gets its window once it is up, and Cancel ends what the script
    // left open.
    void RunViewer(const std::function<void(QWidget&)>& script)
    {
        // Queued before Show, which returns only after the viewer has closed. Waiting for the OK
        // button as well as the window makes sure the controls exist before the script uses them.
        WhenModal([&] {
            QWidget* window = nullptr;
            ASSERT_TRUE(kx::test::waitFor([&] {
                window = QApplication::activeModalWidget();
                return window && Control<QAbstractButton>(*window, IDOK);
            }));
            script(*window);
            // A script that closed the viewer itself leaves another active modal window or none,
            // so its window is not touched again.
            if (QApplication::activeModalWidget() == window)
                Click(*window, IDCANCEL);
        });
        CErrorLogDlg::Show(nullptr, &m_host, m_app->GetResources(), m_log);
    }

    // Gives null when the id is missing or the control is of another type, so T must match the
    // real class.
    template <class T> static T* Control(QWidget& window, int id)
    {
        return qobject_cast<T*>(CDialogControls::FindControl(&window, static_cast<WORD>(id)));
    }
    static void Click(QWidget& window, int id) { Control<QAbstractButton>(window, id)->click(); }
    // Selects the first occurrence of the text. The first setPosition drops the anchor at its
    // start, the second drags the selection to its end. textCursor() hands out a copy, so nothing
    // shows in the editor until it is set back.
    static void Select(QWidget& window, const QString& what)
    {
        auto* edit = Control<QPlainTextEdit>(window, IDC_ERRORLOG_TEXT);
        const int at = static_cast<int>(edit->toPlainText().indexOf(what));
        ASSERT_GE(at, 0) << what.toStdString();
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(what.size()), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }

    std::string m_log;
};

// Splitting removes the newline, so it is put back for the result to match the whole line in the
// log. Empty when no line contains the text.
QByteArray LineOf(const QByteArray& content, const char* text)
{
    for (const QByteArray& line : content.split('\n'))
        if (line.contains(text))
            return line + '\n';
    return {};
}

} // namespace

// OK must merge rather than write the viewer's text over the log: an entry is appended while the
// viewer is open, and it has to follow the two entries that were kept.
TEST_F(ErrorLogDlgTest, DeletingOneEntryKeepsTheOthersAndWhatWasReportedMeanwhile)
{
    WriteThreeEntries();
    const QByteArray before = Content();
    const QByteArray two = LineOf(before, "entry two");
    ASSERT_FALSE(two.isEmpty());

    RunViewer([&](QWidget& window) {
        // Opening a log with entries already clears the error state, before anything is deleted;
        // for an empty log the count stays 0.
        EXPECT_EQ(m_host.m_nErrorsCleared, 1);
        Select(window, QString::fromUtf8(two));
        Click(window, IDC_ERRORLOG_DELETE);
        EXPECT_TRUE(AppendErrorLog("reported meanwhile"));
        Click(window, IDOK);
    });

    QByteArray expected = before;
    // The log ends in a single zero byte. It has to move behind the newest entry, so it is taken
    // off the expected beginning, and a count of exactly 1 shows that no old one stayed in the
    // middle.
    expected.chop(1);
    expected.replace(two, "");
    const QByteArray after = Content();
    EXPECT_TRUE(after.startsWith(expected)) << after.toStdString();
    EXPECT_TRUE(after.endsWith(QByteArray("reported meanwhile") + '\0'));
    EXPECT_EQ(after.count('\0'), 1);
    EXPECT_FALSE(after.contains("entry two"));
}

// With nothing selected, Delete empties the whole text, but only in the viewer. Cancel therefore
// leaves the file byte for byte as it was, and OK on an empty text removes the file instead of
// leaving an empty one.
TEST_F(ErrorLogDlgTest, DeletingEverythingRemovesTheLogOnOkOnly)
{
    WriteThreeEntries();
    const QByteArray before = Content();
    RunViewer([&](QWidget& window) {
        Click(window, IDC_ERRORLOG_DELETE);
        // The empty viewer says so and offers nothing to delete or save.
        EXPECT_FALSE(Control<QWidget>(window, IDC_ERRORLOG_DELETE)->isEnabled());
        EXPECT_FALSE(Control<QWidget>(window, IDC_ERRORLOG_SAVEAS)->isEnabled());
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(Content(), before);

    RunViewer([&](QWidget& window) {
        Click(window, IDC_ERRORLOG_DELETE);
        Click(window, IDOK);
    });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_log)));
}

TEST_F(ErrorLogDlgTest, AnEmptyLogGoesEvenWhenTheViewerIsCancelled)
{
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement. The next line catches a failed open.
    QFile(QString::fromStdString(m_log)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(m_log)));
    RunViewer([&](QWidget& window) {
        EXPECT_EQ(Control<QPlainTextEdit>(window, IDC_ERRORLOG_TEXT)->toPlainText().toStdString(),
                  CResourceModuleStack::Process().Current().LoadString(IDS_ERRORLOG_EMPTY));
        EXPECT_EQ(m_host.m_nErrorsCleared, 0);
    });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_log)));
}

TEST_F(ErrorLogDlgTest, SaveAsWritesTheSelectionOrTheWholeTextWithoutTheZeroByte)
{
    WriteThreeEntries();
    QByteArray text = Content();
    text.chop(1);
    // Trimmed of its newline, so that both the selection and the saved part hold the bare entry.
    const QByteArray two = LineOf(text, "entry two").trimmed();
    const QString whole = QString::fromStdString(DataPath("whole.txt"));
    const QString part = QString::fromStdString(DataPath("part.txt"));

    auto saveAs = [&](QWidget& window, const QString& path) {
        // The answer is queued before the click, since the file dialog runs its own loop inside
        // it. The path is captured by value because the lambda runs later.
        WhenModal([path] {
            ASSERT_TRUE(kx::test::waitFor(
                [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        Click(window, IDC_ERRORLOG_SAVEAS);
    };
    // The first save happens with nothing selected and takes the whole text, the second after
    // Select and takes only that entry. Swapping them would leave a selection in place for the
    // whole-text case.
    RunViewer([&](QWidget& window) {
        saveAs(window, whole);
        Select(window, QString::fromUtf8(two));
        saveAs(window, part);
    });
    QFile wholeFile(whole), partFile(part);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(partFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(wholeFile.readAll(), text);
    EXPECT_EQ(partFile.readAll(), two);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(ErrorLogDlgTest, AnUnreadableLogIsReportedAndLeftAlone)
{
    // A directory where the log should be cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_log)));
    // Called directly and not through RunViewer, which would wait for a viewer window, while here
    // only the message box appears.
    CErrorLogDlg::Show(nullptr, &m_host, m_app->GetResources(), m_log);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_ERRORLOG_UNREADABLE});
    EXPECT_TRUE(QFileInfo(QString::fromStdString(m_log)).isDir());
}
