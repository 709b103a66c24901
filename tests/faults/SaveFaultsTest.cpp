// Every save path of the program under a full disk (ENOSPC) and a failing disk (EIO) at each
// write and flush the save makes: the write-fault shim fails the nth of them, for every n the
// save makes. After each, every file is the old or the new version byte for byte, no temporary
// is left, and a save that says it succeeded left the new version.
#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/CPrintSpool.h"
#include "platform/file/CDurableFile.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "platform/registry/CProfileFile.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/rtf/CRtfWriter.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "store/StoreFile.h"
#include "store/StoreFiles.h"
#include "tests/faults/WriteFaults.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/FileUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using Snapshot = std::map<QString, QByteArray>; // relative path: bytes

// Every file under the folder, hidden ones included; a print job's random folder name is
// replaced by "job-*" so that two versions compare.
Snapshot Take(const QString& root)
{
    // Static, so the pattern is compiled once and not for each of the many snapshots.
    static const QRegularExpression job(QStringLiteral("job-[A-Za-z0-9]+"));
    Snapshot files;
    // Hidden files matter because a temporary left behind then becomes an entry that neither the
    // old nor the new version has, and ExpectOldOrNew fails on it. Empty folders do not appear in
    // a snapshot.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString name = QDir(root).relativeFilePath(path);
        name.replace(job, QStringLiteral("job-*"));
        files[name] = file.readAll();
    }
    return files;
}

// Puts the folder back to exactly the files of the snapshot. Removing everything first also clears
// what the previous failed save left. It must run while the faults are disarmed, or its own writes
// would be counted and could be the ones to fail.
void Restore(const QString& root, const Snapshot& files)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (const auto& [name, bytes] : files) {
        const QString path = root + '/' + name;
        // Names can contain subfolders, as in "sub1/in.tif", and opening a file does not create
        // them.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
}

// Draws a diagonal mark 40 rows high that starts 10 rows lower on each page, so no two pages are
// alike: page 0 has it in rows 0 to 39, page 1 in rows 10 to 49. The 200 rows have room for 17
// pages; beyond that setPixel would fall outside the image.
std::vector<QImage> Pages(int count)
{
    std::vector<QImage> pages;
    for (int n = 0; n < count; ++n) {
        QImage page(1728, 200, QImage::Format_Mono);
        page.fill(1);
        for (int y = 10 * n; y < 10 * n + 40; ++y)
            page.setPixel(100 + y, y, 0);
        // Dots per metre: 8031 x 0.0254 is about 204 dots per inch across and 3850 x 0.0254 about
        // 98 down, the standard fax resolution.
        page.setDotsPerMeterX(8031);
        page.setDotsPerMeterY(3850);
        pages.push_back(page);
    }
    return pages;
}

// A sawtooth that climbs by 300 a sample from -6000 and falls back after each period. Period 37
// peaks at 36 x 300 - 6000 = 4800. The period must be at least 1, and above 130 the peak no longer
// fits 16 bits.
std::vector<std::int16_t> Tone(int samples, int period)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i % period) * 300 - 6000);
    return out;
}

// One save path: writes version 1 or 2 of its files under the folder; whether it says it did.
struct SavePath
{
    const char* name;
    // Must do the same thing on each call with the same version: the bytes are compared with those
    // of an earlier run, and the nth operation is chosen from that run's count. The two versions
    // must also differ in their files.
    std::function<bool(const QString& folder, int version)> save;
};

// A save path added to this list is put through each failure by the test without further code.
const std::vector<SavePath>& SavePaths()
{
    static const std::vector<SavePath> paths = {
        {"a stored file of the message store",
         [](const QString& folder, int version) {
             return SaveArchiveFile(folder + "/MAILBOX.IDX",
                                    [&](CArchive& ar) {
                                        // Version 1 stores 40 values, 0 to 39; version 2 stores 80
                                        // values, 0 to 158 in steps of 2. Length and content both
                                        // change.
                                        for (int i = 0; i < 40 * version; ++i)
                                            ar.WriteDword(static_cast<DWORD>(i * version));
                                    })
                 .ok();
         }},
        {"the profile file",
         [](const QString& folder, int version) {
             kx::CProfileFile profile((folder + "/KXAPP.INI").toStdString());
             return profile.WriteProfileString("Kexora", "Version", std::to_string(version)).ok();
         }},
        {"a fax file",
         [](const QString& folder, int version) {
             return kx::CFaxTiffWriter::Write(folder + "/FAX.TIF", Pages(version),
                                              kx::FaxCompression::G3, "fax")
                 .ok();
         }},
        {"a rendered document's fax and text",
         [](const QString& folder, int version) {
             kx::RenderedDocument document{"title", Pages(version),
                                           QString("text %1").arg(version)};
             // Two files are written, and each is judged on its own: after a failure one may be
             // new and the other old, as long as neither is partial and the save does not claim
             // success.
             return kx::CDocumentRenderer::WriteFiles(document, folder + "/doc.tif",
                                                      folder + "/doc.txt", kx::FaxCompression::G4)
                 .ok();
         }},
        {"a print job in the spool",
         [](const QString& folder, int version) {
             // Points the spool into the watched folder. The variable belongs to the process and
             // stays set after this save.
             qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
             // A job is always a new one, so the old version is an empty folder, and a failed save
             // may leave only whole files of the job or none.
             if (version == 1)
                 return true; // no job before
             kx::RenderedDocument document{"printed", Pages(2), "printed text"};
             return kx::CPrintSpool::Create(document).ok();
         }},
        {"a recording over an existing greeting",
         [](const QString& folder, int version) {
             auto writer = kx::sound::SoundFileWriter::create(
                 (folder + "/greeting.wav").toStdString(), kx::sound::RecordFormat::Pcm16);
             // The chain stops at the first failure, so after a failed write the writer is
             // destroyed without a commit and the greeting from before has to be intact.
             return writer.ok() && writer.value()->write(Tone(3000 * version, 20 + version)).ok() &&
                    writer.value()->commit().ok();
         }},
        {"a rich-text file",
         [](const QString& folder, int version) {
             QTextDocument doc;
             doc.setPlainText(QString("note %1\nsecond line").arg(version));
             return kx::CRtfWriter::WriteFile(doc, folder + "/NOTE.RTF").ok();
         }},
        {"a resource module",
         [](const QString& folder, int version) {
             CResourceModuleWriter writer;
             EXPECT_TRUE(
                 writer.Add(CResourceName(10), CResourceName(1), QByteArray(500 * version, 'r')));
             return writer.Save((folder + "/skin.kxr").toStdString()).ok();
         }},
        {"the error log rewritten by its viewer",
         [](const QString& folder, int version) {
             const std::string path = (folder + "/KEXORA.ERR").toStdString();
             return RewriteErrorLog(path, 0, std::string(300 * version, 'e')).ok();
         }},
        {"a copied greeting",
         [](const QString& folder, int version) {
             // The source is saved inside the watched folder too, so the first failures hit this
             // save and the later ones the copy. Source and copy both change with the version.
             if (!kx::SaveFileDurably(folder + "/source.wav", QByteArray(7000 * version, 's')))
                 return false;
             return storefiles::CopyFileWithTimes((folder + "/source.wav").toStdString(),
                                                  (folder + "/copy.wav").toStdString());
         }},
        {"a file copied by the file utilities",
         [](const QString& folder, int version) {
             const std::string source = (folder + "/in.tif").toStdString();
             if (!kx::SaveFileDurably(QString::fromStdString(source), QByteArray(9000, 'f')))
                 return false;
             // The source has the same bytes in both versions; only the target folder changes,
             // sub1 and then sub2. Version 2 therefore adds a file and replaces none.
             const std::string target = (folder + "/sub" + QString::number(version)).toStdString();
             QDir().mkpath(QString::fromStdString(target));
             return CopyFileToDirectory(source, target) == kFileOk;
         }},
        {"a whole file of bytes (settings, records, lists)",
         [](const QString& folder, int version) {
             return kx::SaveFileDurably(folder + "/record", QByteArray(1000 * version, 'b')).ok();
         }},
    };
    return paths;
}

// Whether each file is its old or its new version.
void ExpectOldOrNew(const Snapshot& now, const Snapshot& old, const Snapshot& fresh)
{
    // A name found in neither snapshot fails here as well, which is how a forgotten temporary is
    // caught.
    for (const auto& [name, bytes] : now) {
        const auto o = old.find(name);
        const auto n = fresh.find(name);
        const bool isOld = o != old.end() && o->second == bytes;
        const bool isNew = n != fresh.end() && n->second == bytes;
        EXPECT_TRUE(isOld || isNew)
            << name.toStdString() << " is neither version (" << bytes.size() << " bytes)";
    }
    // A file of the old version may be gone only if the completed save removes it too.
    for (const auto& [name, bytes] : old) {
        if (!now.count(name)) {
            EXPECT_TRUE(fresh.count(name) == 0) << name.toStdString() << " was lost";
        }
    }
}

} // namespace

// For each save path: write version 1, run the save to version 2 once to count its operations and
// learn the right result, then repeat that save from version 1 with one operation failing, for
// each position and both errors. A save with 5 operations is run 10 more times.
TEST(SaveFaults, EverySaveLeavesTheOldOrTheNewFileWhole)
{
    long injected = 0;
    for (const SavePath& path : SavePaths()) {
        SCOPED_TRACE(path.name);
        QTemporaryDir dir;
        const QString root = dir.filePath("data");
        QDir().mkpath(root);
        ASSERT_TRUE(path.save(root, 1));
        const Snapshot old = Take(root);

        // With 0 as the operation to fail, the shim only counts.
        kxFaultArm(QFile::encodeName(root).constData(), 0, 0);
        ASSERT_TRUE(path.save(root, 2));
        const long operations = kxFaultCounted();
        kxFaultDisarm();
        const Snapshot fresh = Take(root);
        // With a count of 0 the loops below would not run at all, and the save would pass
        // untested.
        ASSERT_GT(operations, 0) << "the shim saw nothing of the save";
        // If both versions were equal, a save that changed nothing could not be told from one that
        // worked.
        ASSERT_NE(old, fresh);

        for (int error : {ENOSPC, EIO}) {
            for (long nth = 1; nth <= operations; ++nth) {
                SCOPED_TRACE(testing::Message() << (error == EIO ? "EIO" : "ENOSPC") << " at "
                                                << nth << " of " << operations);
                // The attempt before may have left the new version in place, so each one starts
                // from version 1 again.
                Restore(root, old);
                const long before = kxFaultInjected();
                kxFaultArm(QFile::encodeName(root).constData(), nth, error);
                const bool saved = path.save(root, 2);
                kxFaultDisarm();
                // Shows that the chosen operation was reached and failed. A save that makes fewer
                // operations than in the counting run is caught here, where it would otherwise
                // pass without a fault.
                ASSERT_EQ(kxFaultInjected(), before + 1);
                ++injected;
                const Snapshot now = Take(root);
                ExpectOldOrNew(now, old, fresh);
                // A save may report success in spite of the fault, but then each file must be the
                // new one. A reported failure is held only to the check above.
                if (saved) {
                    EXPECT_EQ(now, fresh) << "the save said it succeeded";
                }
            }
        }
    }
    RecordProperty("InjectedFailures", static_cast<int>(injected));
    std::printf("injected failures: %ld\n", injected);
}

// Here, unlike the greeting, there is no earlier file to protect, so the sound recorded up to the
// failure has to survive without a commit.
TEST(SaveFaults, NewRecordingKeepsAWholeFileOfTheSoundBeforeTheFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("0A1B2C3D.WAV");
    const std::vector<std::int16_t> sound = Tone(8000 * 4, 37); // four seconds
    auto record = [&] {
        auto writer =
            kx::sound::SoundFileWriter::create(path.toStdString(), kx::sound::RecordFormat::Pcm16);
        if (!writer.ok())
            return false;
        bool written = true;
        // Blocks of 160 samples, 20 ms at 8000 samples a second, make 200 writes. The length must
        // stay a multiple of 160, because subspan may not reach past the end: the last block
        // starts at 31840 and ends at 32000.
        for (std::size_t at = 0; at < sound.size() && written; at += 160)
            written = writer.value()->write(std::span(sound).subspan(at, 160)).ok();
        return written && writer.value()->commit().ok();
    };
    kxFaultArm(QFile::encodeName(dir.path()).constData(), 0, 0);
    ASSERT_TRUE(record());
    const long operations = kxFaultCounted();
    kxFaultDisarm();
    // More operations than the 200 blocks, so the sound goes to disk while it is recorded and is
    // not held back until the commit.
    ASSERT_GT(operations, 200);

    // Every write of the first second and a stride through the rest, each flush included.
    for (long nth = 1; nth <= operations; nth += nth < 60 ? 1 : 23) {
        SCOPED_TRACE(testing::Message() << "failing operation " << nth << " of " << operations);
        // Without this the next attempt would record over an existing file, which is a different
        // case.
        QFile::remove(path);
        kxFaultArm(QFile::encodeName(dir.path()).constData(), nth, ENOSPC);
        (void)record();
        kxFaultDisarm();
        if (!QFile::exists(path))
            continue; // not even the header: no recording
        // The file has to open even though its recording never finished, so the header must be
        // usable at each point where the writing can stop.
        auto reader = kx::sound::SoundFileReader::open(path.toStdString());
        ASSERT_TRUE(reader.ok()) << "a recording cut short must still read";
        std::vector<std::int16_t> back;
        std::int16_t block[4000];
        while (const std::size_t got = reader.value().read(block))
            back.insert(back.end(), block, block + got);
        // Must hold before the comparison below, which reads as many samples from sound as there
        // are in back.
        ASSERT_LE(back.size(), sound.size());
        // What was read back must be the beginning of the sound, sample for sample, with nothing
        // foreign at its end.
        EXPECT_TRUE(std::equal(back.begin(), back.end(), sound.begin()))
            << "the recording holds the sound before the failure";
    }
}
