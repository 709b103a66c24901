// The profile file (an INI file) as the application reads it. A file that loads takes a written
// value and saves; the saved file loads with that value, and saving it again changes nothing.
#include "platform/registry/CProfileFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    kx::fuzz::Expect(file.open(QIODevice::ReadOnly), "the saved profile can be read");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = kx::fuzz::WriteInput(kx::fuzz::Bytes(data, size), "KXAPP.INI");
    kx::CProfileFile profile(path.toStdString());
    if (!profile.Load())
        return 0;
    if (!profile.WriteProfileString("KxFuzz", "Entry", "value"))
        return 0; // a file the writer refuses to touch stays as it is
    const QByteArray saved = Contents(path);

    kx::CProfileFile again(path.toStdString());
    kx::fuzz::Expect(again.Load().ok(), "a saved profile loads");
    kx::fuzz::Expect(again.GetProfileString("KxFuzz", "Entry", "") == "value",
                     "a saved profile holds the value written");
    kx::fuzz::Expect(again.WriteProfileString("KxFuzz", "Entry", "value").ok(),
                     "a saved profile takes the same value again");
    kx::fuzz::Expect(Contents(path) == saved, "saving the same value again changes nothing");
    return 0;
}
