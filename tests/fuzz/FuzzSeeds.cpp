// kx_fuzz_seeds: writes the seed inputs of the fuzz targets whose formats the project has no
// committed files of, through the project's own writers and encoders, and the dialog templates
// of the given resource modules. tests/fuzz/make-corpus runs it.
//
//   kx_fuzz_seeds OUTPUT_DIR [MODULE.kxr]...
#include "platform/calllog/CCallLog.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/line/CLineFrame.h"
#include "platform/line/sip/CUdptl.h"
#include "platform/line/sip/SipT38.h"
#include "platform/registry/CProfileFile.h"
#include "platform/resources/CResourceModule.h"
#include "platform/rtf/CRtfWriter.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/video/CVp8Encoder.h"
#include "platform/video/CVp8Packetiser.h"
#include "platform/win/CEndpointProtocol.h"
#include "tests/store/FakeStoreHost.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// The output directory, set by main before the first seed function runs; Seed puts each path under
// it.
QString g_out;

// Makes the target's directory on the way, so the path can go straight to writers that open the
// file themselves. A directory that can't be made shows up when the caller opens the file.
QString Seed(const QString& target, const QString& name)
{
    QDir().mkpath(g_out + "/" + target);
    return g_out + "/" + target + "/" + name;
}

// Replaces the seed of an earlier run, and counts a short write as a failure.
bool WriteSeed(const QString& target, const QString& name, const QByteArray& bytes)
{
    QFile file(Seed(target, name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The two requests lie back to back in one seed, so the target's TakeFrame loop has a boundary to
// find; the reply gets a seed of its own.
bool EndpointFrames()
{
    EndpointRequest post;
    post.sequence = 1;
    post.messageName = "KxNote";
    post.wParam = 5;
    post.lParam = -7;
    // Starts as a copy, so the message name and both parameters carry over; kind, sequence and
    // text are what differ.
    EndpointRequest send = post;
    send.kind = EndpointRequest::Kind::Send;
    send.sequence = 2;
    send.text = "hello there";
    EndpointReply reply;
    // The same sequence as the Send request above, which this reply answers.
    reply.sequence = 2;
    reply.result = 11;
    return WriteSeed("endpoint_frames", "requests",
                     CEndpointProtocol::EncodeRequest(post) +
                         CEndpointProtocol::EncodeRequest(send)) &&
           WriteSeed("endpoint_frames", "reply", CEndpointProtocol::EncodeReply(reply));
}

// Between them the two seeds hold each frame type that the line frame target can encode again,
// with the handset both off and on the hook.
bool LineFrames()
{
    LineAudioFrame audio{};
    // A 1000 Hz tone at 8000 samples a second repeats every 8 samples: sample 0 is 0, sample 2 is
    // at the peak of 8000 and sample 6 near -8000, well inside 16 bits.
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 1000 * i / 8000.0));
    return WriteSeed("line_frames", "call",
                     CLineFrame::ring(1, kLineMediaInteractiveVoice) +
                         CLineFrame::callerId("5550142", "Far End") + CLineFrame::ringAck(1) +
                         CLineFrame::answer() + CLineFrame::audio(audio) +
                         CLineFrame::hangup(LineDisconnectMode::Busy)) &&
           WriteSeed("line_frames", "dial",
                     CLineFrame::handset(true) + CLineFrame::dial("555 0199") +
                         CLineFrame::flash() + CLineFrame::standby() + CLineFrame::handset(false));
}

// A run of UDPTL datagrams (each after its length byte) with redundancy, and an SDP body that
// offers T.38 as this side does.
bool Udptl()
{
    // One sender encodes the whole run, because redundancy repeats earlier packets in later
    // datagrams and so needs the sender's memory of them.
    CUdptl sender(CUdptl::ErrorCorrection::Redundancy, 512);
    QByteArray run;
    for (const std::vector<std::uint8_t>& ifp :
         {std::vector<std::uint8_t>{0x00}, {0x02, 0x01, 0x40, 0xFF}, {0x0C, 0x03, 0x00, 0x13}}) {
        const std::vector<std::uint8_t> datagram = sender.encode(ifp);
        // The length is a single byte, so this record form holds datagrams of at most 255 bytes;
        // the packets here are 1 or 4 bytes before redundancy is added.
        run.append(static_cast<char>(datagram.size()));
        run.append(reinterpret_cast<const char*>(datagram.data()),
                   static_cast<qsizetype>(datagram.size()));
    }
    const std::string sdp = withT38Media("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\n"
                                         "c=IN IP4 127.0.0.1\r\nt=0 0\r\n",
                                         offeredT38Media(), 40000);
    return WriteSeed("udptl", "datagrams", run) &&
           WriteSeed("udptl", "image-media", QByteArray::fromStdString(sdp));
}

// A key frame and two frames after it of a picture in three colours, as the video stack sends
// them (payloads of at most 200 bytes), in the fuzz target's packet records; and the same with
// the key frame's second packet missing.
bool Vp8Rtp()
{
    // A new QImage has undefined pixels. The three bars are 118, 117 and 117 wide, 352 together,
    // so they cover the picture and leave none of it undefined.
    QImage picture(352, 288, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 118, 288, Qt::red);
    painter.fillRect(118, 0, 117, 288, Qt::green);
    painter.fillRect(235, 0, 117, 288, Qt::blue);
    painter.end();
    auto encoder = CVp8Encoder::Create(352, 288, 15, 384);
    if (!encoder)
        return false;
    CVp8Packetiser packetiser(200);
    // The same frame is encoded three times, so the two frames after the key frame show no change
    // in the picture.
    const I420Frame frame = I420FromImage(picture, 352, 288);
    QByteArray whole, lossy;
    for (int i = 0; i < 3; ++i) {
        const auto payloads = packetiser.Packetise(encoder->Encode(frame));
        for (std::size_t p = 0; p < payloads.size(); ++p) {
            QByteArray record;
            // Packet 1 of the key frame is the one left out of the lossy run, so packet 2 is the
            // first after the gap and carries the mark for it.
            const bool skipped = i == 0 && p == 2;
            // Bit 0 marks the last packet of a frame, bit 1 a packet that follows a lost one. If
            // the key frame has three packets, packet 2 gets 1 | 2 = 3 in the lossy run and 1 in
            // the whole one.
            record.append(
                static_cast<char>((p + 1 == payloads.size() ? 1 : 0) | (skipped ? 2 : 0)));
            // The payload length goes high byte first: 200 is stored as 0x00 0xC8.
            record.append(static_cast<char>(payloads[p].size() >> 8));
            record.append(static_cast<char>(payloads[p].size() & 0xFF));
            record.append(reinterpret_cast<const char*>(payloads[p].data()),
                          static_cast<qsizetype>(payloads[p].size()));
            if (!(i == 0 && p == 1))
                lossy.append(record);
            // The whole run has no gap, so the loss bit is cleared. This must come after the lossy
            // run has taken its copy of the record.
            record[0] = static_cast<char>(record[0] & 1);
            whole.append(record);
        }
    }
    return WriteSeed("vp8_rtp", "call", whole) && WriteSeed("vp8_rtp", "lost-packet", lossy);
}

bool CallLog()
{
    // Declared before the log, so the directory is removed after the log is destroyed.
    QTemporaryDir dir;
    CCallLog log(dir.path().toStdString() + "/");
    CLOGINFO call;
    call.tStart = 1000;
    call.tEnd = 1060;
    call.dwDuration = 60;
    call.dwResult = 4;
    // The limit leaves each array's last byte as CLOGINFO starts it, since strncpy adds no
    // terminator when the text fills the limit.
    std::strncpy(call.szNumber, "+1 (425) 5551212", sizeof call.szNumber - 1);
    std::strncpy(call.szName, "Far End", sizeof call.szName - 1);
    std::strncpy(call.szLineName, "Kexora Line 1", sizeof call.szLineName - 1);
    // The times agree with the call's: 1010 to 1050 is 40 and lies within 1000 to 1060.
    CLOGACTIVITYINFO fax{4, 1010, 1050, 40, 0, 0};
    call.dwActivities = fax.dwActivity;
    // A second call with little more than a start time and no activity, so the stored log has a
    // call of each sort.
    CLOGINFO other;
    other.tStart = 2000;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return log.Update(call, &fax).ok() && log.Update(other).ok() &&
           log.Serialize(buffer, CCallLog::Direction::Store).ok() &&
           WriteSeed("call_log", "two-calls", buffer.data());
}

// Written in place by the profile writer instead of through WriteSeed, so the seed has the layout
// the application itself gives a file it edits.
bool ProfileFile()
{
    const QString path = Seed("profile_file", "KXAPP.INI");
    QFile::remove(path);
    {
        // The inner scope closes the file, which flushes the text to disk before the profile opens
        // the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("; the application's profile\n[Settings]\n");
    }
    kx::CProfileFile profile(path.toStdString());
    // The values cover a quoted string, a negative number and a section that the starting text
    // lacks.
    return profile.WriteProfileString("Settings", "Skin", "\"Default Skin\"").ok() &&
           profile.WriteProfileInt("Settings", "Volume", -3).ok() &&
           profile.WriteProfileString("Balloon Help", "Shown", "1").ok();
}

bool RichText()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("Dear caller,", bold);
    cursor.insertBlock();
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(Qt::darkBlue);
    cursor.insertText(QString::fromUtf8("caf\u00e9 \u20ac 10\tdue"), italic);
    // insertList starts a new block as the first item, so "first" needs no insertBlock before it.
    // The plain insertBlock after it keeps the block format and with it the list, which makes
    // "second" the next item.
    cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText("first");
    cursor.insertBlock();
    cursor.insertText("second");
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Passing a format of its own takes this paragraph out of the list.
    cursor.insertBlock(centred);
    cursor.insertText("\u65e5\u672c");
    return WriteSeed("rich_text", "letter.rtf", kx::CRtfWriter::Write(doc));
}

// Draws a one-bit page where index 0 is white and 1 is black, so fill(0) clears it to white and
// Qt::color1 paints black. The block is a third of the page high from row 5: 16 rows of 48, 8 of
// 24 or 5 of 16, so it ends inside each page made below.
QImage FaxPage(int width, kx::FaxResolution resolution, int lines)
{
    QImage page(width, lines, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    QPainter painter(&page);
    painter.fillRect(100, 5, 300, lines / 3, Qt::color1);
    painter.drawLine(0, 0, width - 1, lines - 1);
    painter.end();
    kx::CFaxImage::SetResolution(page, kx::CFaxImage::kDpiX,
                                 kx::CFaxImage::LinesPerInch(resolution));
    return page;
}

// The G3 file mixes fine and normal pages in one document and has a name; the G4 file holds a
// single page of another width and no name.
bool FaxFiles()
{
    const QImage fine = FaxPage(kx::CFaxImage::kWidth, kx::FaxResolution::Fine, 48);
    const QImage normal = FaxPage(kx::CFaxImage::kWidth, kx::FaxResolution::Normal, 24);
    const QImage wide = FaxPage(2048, kx::FaxResolution::Fine, 16);
    return kx::CFaxTiffWriter::Write(Seed("fax_tiff", "g3.tif"), {fine, normal},
                                     kx::FaxCompression::G3, "Letter")
               .ok() &&
           kx::CFaxTiffWriter::Write(Seed("fax_tiff", "g4.tif"), {wide}, kx::FaxCompression::G4)
               .ok();
}

bool SoundFiles()
{
    // 400 samples at 8000 a second last 50 ms, which is 22 full cycles of 440 Hz.
    std::vector<std::int16_t> tone(400);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * i / 8000.0));
    const std::pair<kx::sound::RecordFormat, const char*> formats[] = {
        {kx::sound::RecordFormat::Pcm16, "pcm.wav"},
        {kx::sound::RecordFormat::ALaw, "alaw.wav"},
        {kx::sound::RecordFormat::MuLaw, "mulaw.wav"},
        {kx::sound::RecordFormat::Gsm610, "gsm.wav"},
    };
    for (const auto& [format, name] : formats) {
        auto writer =
            kx::sound::SoundFileWriter::create(Seed("sound_file", name).toStdString(), format);
        // The order matters: the writer is tested before its value is used, and a file counts as
        // made once commit succeeds.
        if (!writer || !writer.value()->write(tone) || !writer.value()->commit())
            return false;
    }
    return true;
}

// A file that can't be opened gives the same empty array as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mailbox with its standard folders, the index that lists it and the global data, each with
// the store fuzz target's selector byte in front.
bool StoreFiles()
{
    QTemporaryDir dir;
    // Set before the store objects are made, so that their files land in the temporary directory,
    // where they are read back below.
    qputenv("KEXORA_DATA_DIR", dir.path().toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    FakeStoreHost host;
    UnexpectedStoreServices services;
    CStoreClock clock;
    CKxHelpSettings settings;
    CStoreContext context(host, services, host, host, clock, settings);
    // The host and the context refer to each other. The context is built from the host, so the
    // host gets its pointer afterwards, before any of its calls below.
    host.m_pContext = &context;
    host.m_pData = std::make_unique<CMailboxData>(context, QStringLiteral("MAILBOX"), FALSE);
    host.m_pIndex = std::make_unique<CMailboxIndex>(context, QStringLiteral("MAILBOX"), FALSE);
    MAILBOX_RECORD record;
    record.idMailbox = 7;
    record.strUserName = "Fuzz";
    bool ok = host.CreateMailbox(record, TRUE, CStoreHost::CreateMode::KeepFiles) == 0 &&
              host.AddMailbox(record) == 0;
    host.m_pIndex->SetModified();
    ok = ok && host.m_pIndex->Save().ok() && host.m_pData->Save().ok();
    const QString mailbox = QString::fromStdString(host.m_pIndex->GetMailboxFilename(7));
    // The files are read only after both saves have succeeded. The selectors are 0 for a mailbox,
    // 1 for the index and 2 for the data; the count-and-character constructor is needed because a
    // QByteArray made from the literal "\0" would be empty.
    ok = ok && WriteSeed("store_file", "mailbox", QByteArray(1, '\0') + FileBytes(mailbox)) &&
         WriteSeed("store_file", "index",
                   QByteArray(1, '\1') + FileBytes(dir.filePath("MAILBOX.IDX"))) &&
         WriteSeed("store_file", "data",
                   QByteArray(1, '\2') + FileBytes(dir.filePath("MAILBOX.DAT")));
    // The context is declared after the host and so is destroyed first. Letting go of the index
    // and data here ends them while the context they were given still exists, on failure as well
    // as on success.
    host.m_pIndex.reset();
    host.m_pData.reset();
    return ok;
}

// Copies each dialog payload unchanged, since the dialog template target hands its input straight
// to Parse. The module's base name goes in front, so equal resource names from differently named
// modules don't overwrite each other.
bool DialogTemplates(const QString& modulePath)
{
    auto module = CResourceModule::Open(modulePath.toStdString());
    if (!module)
        return false;
    for (const auto& [type, name] : module.value()->Resources()) {
        if (!type.IsOrdinal() || type.Ordinal() != RT_DIALOG)
            continue;
        const QString seed =
            QFileInfo(modulePath).baseName() + "-" + QString::fromStdString(name.ToString());
        if (!WriteSeed("dialog_template", seed, module.value()->Find(type, name).value()))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // QGuiApplication picks its platform when it is constructed, so this has to come first; the
    // tool then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kx_fuzz_seeds OUTPUT_DIR [MODULE.kxr]...\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    // The chain stops at the first failure, leaving the seeds already written in place; no module
    // is read after that.
    bool ok = EndpointFrames() && LineFrames() && Udptl() && CallLog() && ProfileFile() &&
              RichText() && FaxFiles() && SoundFiles() && StoreFiles() && Vp8Rtp();
    for (int i = 2; ok && i < argc; ++i)
        ok = DialogTemplates(QString::fromLocal8Bit(argv[i]));
    if (!ok)
        std::fprintf(stderr, "kx_fuzz_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}
