// kexora-bench-mailboxwindow [messages] [rounds]: what the mailbox window costs on a large Inbox
// (default 10,000 messages, nine in ten voice, one in ten a two-page fax, half of them unread),
// built through the store in a temporary data directory, against a plain QTreeView over a
// QStandardItemModel of the same rows (the same texts, icons and bold unread rows under one
// root, each message with its part under it, all expanded: the rows the window shows), in
// rounds whose order alternates:
//  - opening the window until its message pane has painted for the first time, the mailbox
//    already open, against making the model and the view and showing it until its first paint
//    (goal: within 1.5 times);
//  - the wait a user meets when the mailbox is not open yet: its load from its file, then the
//    window until its first paint, against a plain read of the same file's bytes, then the plain
//    view until its first paint (goal: within 1.5 times);
//  - one page of scrolling down the message pane and its repaint, against the same on the plain
//    view (goal: within one frame, 16 ms).
// Prints min / median of each side and of the ratios of the rounds.
// kexora-bench-mailboxwindow --grab DIR | --compare DIR: writes pictures of the window's panes on
// such an Inbox (the top of the list, further down, its end, a row selected and a message
// collapsed, the folders), or compares the pictures drawn now with those in DIR pixel for pixel,
// so that a change to the window's speed can show that it leaves what the user sees the same.
#include "app/CKexApp.h"
#include "platform/win/ui/CTreeCtrl.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "tests/support/FaxPages.h"
#include "tools/bench/PictureGrabs.h"
#include "tools/bench/RoundFigures.h"
#include "windows/CMailboxFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr DWORD kMailbox = 2;
constexpr int kPages = 20; // of scrolling

struct Figures
{
    std::vector<double> ours;
    std::vector<double> base;

    void Print(const char* what, const char* goal) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < ours.size(); ++i)
            ratios.push_back(ours[i] / base[i]);
        const RoundFigures mine = FiguresOf(ours);
        const RoundFigures plain = FiguresOf(base);
        const RoundFigures ratio = FiguresOf(ratios);
        std::printf("%s\n", what);
        std::printf("  mailbox window   min %8.2f ms  median %8.2f ms\n", mine.min, mine.median);
        std::printf("  plain tree view  min %8.2f ms  median %8.2f ms\n", plain.min, plain.median);
        std::printf("  ratio            min %8.2f     median %8.2f     (goal: %s)\n", ratio.min,
                    ratio.median, goal);
    }
};

// Counts the paint events of every widget, from the start, so that a paint that comes before
// the code being timed returns is counted too.
class PaintCounter : public QObject
{
public:
    PaintCounter() { qApp->installEventFilter(this); }
    int Count(const QWidget* widget) const { return m_counts.value(widget); }
    // Before a widget is made: one that went may leave its address to it.
    void Reset() { m_counts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }

private:
    QHash<const QObject*, int> m_counts;
};

PaintCounter* g_painted = nullptr;

// Runs the event loop until the widget has painted more than `before` times; the paint is over
// when the events that brought it have been handled. A widget that never paints ends the run.
void RunUntilPainted(const QWidget* widget, int before)
{
    QElapsedTimer deadline;
    deadline.start();
    while (g_painted->Count(widget) <= before) {
        if (deadline.elapsed() > 20000) {
            std::fprintf(stderr, "kexora-bench-mailboxwindow: the list does not paint\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

void FillInbox(CMailboxDoc& doc, int count, const QString& tiff)
{
    CFolder* inbox = doc.GetFolder(CFolder::kInbox);
    for (int i = 0; i < count; ++i) {
        MSG_HEADER header;
        header.dwMessageId = static_cast<DWORD>(i + 10);
        header.dwFolderId = CFolder::kInbox;
        header.dwMailboxId = doc.GetMailboxId();
        INCOMING_RECORD record;
        record.bUnread = i % 2 == 0 ? TRUE : FALSE;
        record.timeReceived = CTime(1700000000 + i * 60);
        record.strCallerName = "Caller " + std::to_string(i);
        record.strCallerNumber = "555" + std::to_string(1000000 + i);
        auto message = std::make_unique<CIncoming>(doc.Context(), header, record);
        if (i % 10 == 0) {
            const QString path = QString::fromStdString(doc.GetRecordPtr()->strMailboxDir) +
                                 QStringLiteral("F%1.TIF").arg(i);
            QFile::copy(tiff, path);
            auto fax = std::make_unique<CFax>();
            fax->SetPath(path.toStdString());
            message->AddChild(std::move(fax));
        } else {
            message->AddChild(std::make_unique<CAudio>());
        }
        inbox->AddChild(std::move(message));
    }
    doc.SetModifiedFlag();
}

// The rows the mailbox window shows for the Inbox (the folder, each message and its part
// under it, all expanded), for the plain view to show the same.
struct Row
{
    QString text;
    QIcon icon;
    bool bBold = false;
    std::vector<Row> children;
};

Row RowOf(const CTreeCtrl& tree, HTREEITEM item)
{
    Row row{
        QString::fromStdString(tree.GetItemText(item)), item->icon(0), tree.IsItemBold(item), {}};
    row.children.reserve(static_cast<std::size_t>(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i)
        row.children.push_back(RowOf(tree, item->child(i)));
    return row;
}

QStandardItem* ItemOf(const Row& row, const QFont& bold)
{
    auto* item = new QStandardItem(row.icon, row.text);
    if (row.bBold)
        item->setFont(bold);
    if (!row.children.empty()) {
        QList<QStandardItem*> children;
        children.reserve(static_cast<qsizetype>(row.children.size()));
        for (const Row& child : row.children)
            children.push_back(ItemOf(child, bold));
        item->appendRows(children);
    }
    return item;
}

// The plain view: a model of the same rows, expanded as in the window, shown in a window of the
// same size; until its first paint.
std::unique_ptr<QTreeView> OpenPlainView(const Row& root, QSize size)
{
    auto view = std::make_unique<QTreeView>();
    auto* model = new QStandardItemModel(view.get());
    QFont bold = view->font();
    bold.setBold(true);
    model->appendRow(ItemOf(root, bold));
    view->setHeaderHidden(true);
    view->setModel(model);
    view->expandAll();
    view->resize(size);
    view->show();
    RunUntilPainted(view->viewport(), 0);
    return view;
}

// One page down and its repaint, in milliseconds.
double ScrollOnePage(QAbstractItemView& view)
{
    const int before = g_painted->Count(view.viewport());
    QElapsedTimer timer;
    timer.start();
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    RunUntilPainted(view.viewport(), before);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The pictures of the window's panes, from the top of the message list down.
PictureGrabs Grabs(CMailboxFrame& frame)
{
    CTreeCtrl& tree = *frame.GetMessageTree();
    QTreeWidget* pane = tree.GetWidget();
    auto shot = [](QWidget* widget) {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    PictureGrabs grabs;
    grabs.emplace_back(QStringLiteral("folders"), shot(frame.GetFolderTree()->GetWidget()));
    grabs.emplace_back(QStringLiteral("messages-top"), shot(pane));
    HTREEITEM third = tree.GetNextSiblingItem(
        tree.GetNextSiblingItem(tree.GetChildItem(tree.GetChildItem(nullptr))));
    tree.SelectItem(third);
    grabs.emplace_back(QStringLiteral("messages-selected"), shot(pane));
    tree.Expand(tree.GetChildItem(tree.GetChildItem(nullptr)), TVE_COLLAPSE);
    grabs.emplace_back(QStringLiteral("messages-collapsed"), shot(pane));
    for (int page = 0; page < 3; ++page)
        pane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    grabs.emplace_back(QStringLiteral("messages-page-3"), shot(pane));
    pane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    grabs.emplace_back(QStringLiteral("messages-end"), shot(pane));
    return grabs;
}

double Milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    PaintCounter painted;
    g_painted = &painted;
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool bGrab = mode == QStringLiteral("--grab") || mode == QStringLiteral("--compare");
    const int messages = argc > 1 && !bGrab ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 && !bGrab ? std::max(1, std::atoi(argv[2])) : 7;

    QTemporaryDir dir;
    qputenv("KEXORA_DATA_DIR", dir.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    QDir().mkpath(dir.filePath("run"));
    const QString tiff = dir.filePath("page.tif");
    kx::test::writeFaxTiff(tiff.toStdString(), 2);

    CKexApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "kexora-bench-mailboxwindow: the application does not start\n");
        return 1;
    }
    app.LoadImageLists();
    if (!app.OpenMessageStore()) {
        std::fprintf(stderr, "kexora-bench-mailboxwindow: the application does not start\n");
        return 1;
    }
    MAILBOX_RECORD record;
    record.idMailbox = kMailbox;
    record.strUserName = "Bench";
    CMailboxDoc* doc = nullptr;
    if (app.CreateMailbox(record, TRUE) != 0 || app.AddMailbox(record) != 0 ||
        (doc = app.OpenMailbox(kMailbox, FALSE)) == nullptr) {
        std::fprintf(stderr, "kexora-bench-mailboxwindow: no mailbox\n");
        return 1;
    }
    FillInbox(*doc, messages, tiff);
    doc->SetCurrentFolder(static_cast<int>(CFolder::kInbox));
    if (bGrab) {
        CMailboxFrame* frame = CMailboxFrame::Open(*doc, app, app, app.GetResources());
        if (frame == nullptr) {
            std::fprintf(stderr, "kexora-bench-mailboxwindow: the window does not open\n");
            return 1;
        }
        RunUntilPainted(frame->GetMessageTree()->GetWidget()->viewport(), 0);
        const int status = WriteOrComparePictures(
            "kexora-bench-mailboxwindow", Grabs(*frame),
            mode == QStringLiteral("--compare") ? GrabMode::Compare : GrabMode::Write,
            QString::fromLocal8Bit(argv[2]));
        frame->DestroyWindow();
        app.CloseMailbox(kMailbox);
        app.CloseMessageStore();
        return status;
    }

    const QString file =
        QString::fromStdString(app.GetMailboxIndex()->GetMailboxFilename(kMailbox));
    app.CloseMailbox(kMailbox); // on its file, for the loads to read
    doc = app.OpenMailbox(kMailbox, FALSE);
    if (doc == nullptr) {
        std::fprintf(stderr, "kexora-bench-mailboxwindow: the mailbox does not open again\n");
        return 1;
    }
    doc->SetCurrentFolder(static_cast<int>(CFolder::kInbox));

    // The window on the open mailbox, once its list has painted.
    const auto openWindow = [&]() -> CMailboxFrame* {
        g_painted->Reset();
        CMailboxFrame* frame = CMailboxFrame::Open(*doc, app, app, app.GetResources());
        if (frame == nullptr) {
            std::fprintf(stderr, "kexora-bench-mailboxwindow: the window does not open\n");
            std::exit(1);
        }
        RunUntilPainted(frame->GetMessageTree()->GetWidget()->viewport(), 0);
        return frame;
    };
    const auto closeWindow = [](CMailboxFrame* frame) {
        frame->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto scrollPages = [](QAbstractItemView& view) {
        double worst = 0;
        for (int page = 0; page < kPages; ++page)
            worst = std::max(worst, ScrollOnePage(view));
        return worst;
    };

    // A first window, not counted, reads the rows the window shows and its pane's size.
    Row rows;
    QSize paneSize;
    {
        CMailboxFrame* frame = openWindow();
        CTreeCtrl& tree = *frame->GetMessageTree();
        rows = RowOf(tree, tree.GetRootItem());
        paneSize = tree.GetWidget()->size();
        closeWindow(frame);
    }

    Figures open, load, scroll;
    // The window, the mailbox open: the time to its first paint, then the scrolling.
    const auto window = [&] {
        QElapsedTimer timer;
        timer.start();
        CMailboxFrame* frame = openWindow();
        open.ours.push_back(Milliseconds(timer));
        scroll.ours.push_back(scrollPages(*frame->GetMessageTree()->GetWidget()));
        closeWindow(frame);
    };
    // The mailbox closed first: its load from the file, then the window.
    const auto loadAndWindow = [&] {
        app.CloseMailbox(kMailbox);
        QElapsedTimer timer;
        timer.start();
        doc = app.OpenMailbox(kMailbox, FALSE);
        if (doc == nullptr) {
            std::fprintf(stderr, "kexora-bench-mailboxwindow: the mailbox does not load\n");
            std::exit(1);
        }
        doc->SetCurrentFolder(static_cast<int>(CFolder::kInbox));
        CMailboxFrame* frame = openWindow();
        load.ours.push_back(Milliseconds(timer));
        closeWindow(frame);
    };
    const auto plainView = [&] {
        g_painted->Reset();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QTreeView> view = OpenPlainView(rows, paneSize);
        open.base.push_back(Milliseconds(timer));
        scroll.base.push_back(scrollPages(*view));
    };
    // A plain read of the mailbox's file into a buffer of its size, then the plain view.
    const auto readAndPlainView = [&] {
        g_painted->Reset();
        QElapsedTimer timer;
        timer.start();
        QFile in(file);
        QByteArray bytes;
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
        std::unique_ptr<QTreeView> view = OpenPlainView(rows, paneSize);
        load.base.push_back(Milliseconds(timer));
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "kexora-bench-mailboxwindow: the mailbox's file is empty\n");
            std::exit(1);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternated: the window first in one round, the plain view first in the next.
        if (round % 2 == 0) {
            window();
            loadAndWindow();
            plainView();
            readAndPlainView();
        } else {
            readAndPlainView();
            plainView();
            loadAndWindow();
            window();
        }
    }
    std::printf("Inbox of %d messages, %d rounds, the pane %dx%d\n", messages, rounds,
                paneSize.width(), paneSize.height());
    open.Print("open to the first paint of the messages, the mailbox open", "within 1.5");
    load.Print("the mailbox's load from its file and the window to its first paint, against a "
               "plain read of the file and the plain view",
               "within 1.5");
    scroll.Print("one page of scrolling, the slowest of 20 pages", "within 16 ms");
    app.CloseMailbox(kMailbox);
    app.CloseMessageStore();
    return 0;
}
