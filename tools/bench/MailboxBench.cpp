// A mailbox of 1,000, 10,000 and 50,000 messages (voice messages, one in ten a fax) built through
// the store, against its own bytes: the load against a plain read of the record file, the save
// against a durable write of the same bytes (temporary file, fdatasync, rename), and what adding
// one message, marking one read and deleting one cost, each with its save.
#include "app/CKexApp.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "tests/support/FaxPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD kMailbox = 2;

// The median of runs, in milliseconds.
double Median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool DurableWrite(const QString& path, const QByteArray& bytes)
{
    const QByteArray temp = (path + ".tmp").toLocal8Bit();
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temp.constData(), path.toLocal8Bit().constData()) == 0;
}

std::unique_ptr<CIncoming> NewMessage(CMailboxDoc& doc, int i, const std::string& tiff)
{
    MSG_HEADER header;
    header.dwMessageId = static_cast<DWORD>(i + 1);
    header.dwFolderId = CFolder::kInbox;
    header.dwMailboxId = doc.GetMailboxId();
    INCOMING_RECORD record;
    record.bUnread = TRUE;
    record.timeReceived = CTime(1700000000 + i * 60);
    record.strCallerName = "Caller " + std::to_string(i);
    record.strCallerNumber = "555" + std::to_string(1000000 + i);
    auto message = std::make_unique<CIncoming>(doc.Context(), header, record);
    auto sound = std::make_unique<CAudio>();
    message->AddChild(std::move(sound));
    if (i % 10 == 0) {
        const std::string path =
            doc.GetRecordPtr()->strMailboxDir + "F" + std::to_string(i) + ".TIF";
        QFile::copy(QString::fromStdString(tiff), QString::fromStdString(path));
        auto fax = std::make_unique<CFax>();
        fax->m_strFaxFilename = path;
        message->AddChild(std::move(fax));
    }
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    qputenv("KEXORA_DATA_DIR", dir.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    QDir().mkpath(dir.filePath("run"));
    const std::string tiff = dir.filePath("page.tif").toStdString();
    kx::test::writeFaxTiff(tiff, 2);

    CKexApp app;
    if (!app.InitInstance() || !app.OpenMessageStore())
        return 1;
    MAILBOX_RECORD rec;
    rec.idMailbox = kMailbox;
    if (app.CreateMailbox(rec, TRUE) != 0 || app.AddMailbox(rec) != 0)
        return 1;

    std::printf("%8s %9s %9s %9s %6s %9s %9s %6s %9s %9s %9s %9s\n", "messages", "bytes", "load ms",
                "read ms", "ratio", "save ms", "write ms", "ratio", "add ms", "read ms",
                "delete ms", "us/msg");
    int built = 0;
    for (int target : {1000, 10000, 50000}) {
        CMailboxDoc* doc = app.OpenMailbox(kMailbox, FALSE);
        if (doc == nullptr)
            return 1;
        CFolder* inbox = doc->GetFolder(CFolder::kInbox);
        for (; built < target; ++built)
            inbox->AddChild(NewMessage(*doc, built, tiff));
        doc->SetModifiedFlag();
        if (!doc->SaveModified())
            return 1;
        const QString file = QString::fromStdString(doc->GetFilePath());
        const int runs = target >= 50000 ? 3 : 5;

        const double save = Median(runs, [&] {
            doc->SetModifiedFlag();
            (void)doc->SaveModified();
        });
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        in.close();
        const QString copy = file + ".copy";
        const double write = Median(runs, [&] { DurableWrite(copy, bytes); });
        const double load = Median(runs, [&] {
            CMailboxDoc loaded(app.GetStoreContext(), kMailbox, FALSE);
            (void)loaded.Load(FALSE);
        });
        const double read = Median(runs, [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            (void)f.readAll();
        });

        // One user action each, with its save.
        const double add = Median(runs, [&] {
            doc->AddNewMessage(NewMessage(*doc, built++, tiff));
            (void)doc->SaveModified();
        });
        const double markRead = Median(runs, [&] {
            auto* message = dynamic_cast<CIncoming*>(inbox->GetChildList()[0].get());
            message->SetRead(!message->GetIncomingRecord()->bUnread ? FALSE : TRUE);
            (void)doc->SaveModified();
        });
        const double remove = Median(runs, [&] {
            auto* message = dynamic_cast<CMessage*>(inbox->GetChildList().back().get());
            doc->DeleteMessage(message);
            (void)doc->SaveModified();
            --built;
        });
        std::printf("%8d %9lld %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %9.1f %9.1f %9.1f %9.2f\n",
                    target, static_cast<long long>(bytes.size()), load, read, load / read, save,
                    write, save / write, add, markRead, remove, save * 1000.0 / target);
        std::fflush(stdout);
        app.CloseMailbox(kMailbox);
    }
    app.CloseMessageStore();
    return 0;
}
