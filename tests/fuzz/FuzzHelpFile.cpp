// The program's help file, read into its index page and topics. A file that loads has a topic
// for every "@topic" line in it, under that line's title.
#include "tests/fuzz/FuzzSupport.h"
#include "uisupport/CHelpFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = kx::fuzz::Bytes(data, size);
    const QString path = kx::fuzz::WriteInput(input, "kexora.help");
    auto help = CHelpFile::Load(path.toStdString());
    if (!help)
        return 0;
    // A text read drops every carriage return before the bytes are decoded, so a return inside
    // a multi-byte character joins its halves.
    const QString text = QString::fromUtf8(QByteArray(input).replace('\r', QByteArray()));
    for (const QString& line : text.split('\n')) {
        if (!line.startsWith("@topic"))
            continue;
        const QString rest = line.mid(6).trimmed();
        bool ok = false;
        const DWORD id = rest.section(' ', 0, 0).toUInt(&ok, 0);
        kx::fuzz::Expect(ok, "a file that loads has no topic without an id");
        const CHelpFile::Page* topic = help.value().Topic(id);
        kx::fuzz::Expect(topic && topic->strTitle == rest.section(' ', 1).trimmed(),
                         "every topic line gives a topic of its title");
    }
    return 0;
}
