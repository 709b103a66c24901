// Stored copies of the call log, read back into a log (the log's Load). What a copy adds, stored
// again and read into an empty log, gives the same calls and activities.
#include "platform/calllog/CCallLog.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>

namespace {

CCallLog& Log()
{
    static CCallLog log(kx::fuzz::ScratchPath("").toStdString());
    return log;
}

// The log's calls, without the entry values the log gives them, in a fixed order.
std::vector<QByteArray> Calls()
{
    auto entries = Log().View();
    kx::fuzz::Expect(entries.ok(), "the log can be viewed");
    std::vector<QByteArray> calls;
    for (CCallLogEntry entry : entries.value()) {
        entry.info.dwEntry = 0;
        QByteArray call(reinterpret_cast<const char*>(&entry.info), sizeof entry.info);
        for (CLOGACTIVITYINFO activity : entry.activities) {
            activity.dwEntry = 0;
            call.append(reinterpret_cast<const char*>(&activity), sizeof activity);
        }
        calls.push_back(call);
    }
    std::sort(calls.begin(), calls.end());
    return calls;
}

void Clear()
{
    auto entries = Log().View();
    kx::fuzz::Expect(entries.ok(), "the log can be viewed");
    for (CCallLogEntry& entry : entries.value())
        kx::fuzz::Expect(Log().Delete(entry.info).ok(), "a listed call can be deleted");
}

QByteArray Stored()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    kx::fuzz::Expect(Log().Serialize(buffer, CCallLog::Direction::Store).ok(),
                     "the log can be stored");
    return buffer.data();
}

bool LoadCopy(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Log().Serialize(buffer, CCallLog::Direction::Load).ok();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartCoreApplication();
    kx::fuzz::Expect(Log().IsOpen(), "the log opens");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Clear();
    if (!LoadCopy(kx::fuzz::Bytes(data, size)))
        return 0;
    const std::vector<QByteArray> loaded = Calls();
    const QByteArray copy = Stored();
    Clear();
    kx::fuzz::Expect(LoadCopy(copy), "a stored copy loads");
    kx::fuzz::Expect(Calls() == loaded, "a loaded copy stores and loads to the same calls");
    return 0;
}
