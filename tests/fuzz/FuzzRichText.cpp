// Rich text (RTF) as the text parts and the editor read it. What is read saves as rich text that
// reads again to the same text, and saving what was read from a save is stable.
#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument doc;
    if (!kx::CRtfReader::Read(kx::fuzz::Bytes(data, size), doc))
        return 0;
    const QByteArray saved = kx::CRtfWriter::Write(doc);
    QTextDocument again;
    kx::fuzz::Expect(kx::CRtfReader::Read(saved, again).ok(), "saved rich text reads");
    kx::fuzz::Expect(again.toPlainText() == doc.toPlainText(),
                     "rich text saves and reads to the same text");
    // The first save drops what the writer does not keep (runs split by properties it never
    // writes); from then on saving is stable.
    const QByteArray resaved = kx::CRtfWriter::Write(again);
    QTextDocument third;
    kx::fuzz::Expect(kx::CRtfReader::Read(resaved, third).ok() &&
                         kx::CRtfWriter::Write(third) == resaved,
                     "rich text read from a save saves to the same bytes");
    return 0;
}
