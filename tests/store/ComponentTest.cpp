// The fax, document and text parts: their records of every version, copies with files of their
// own, printing, rendering into fax pages, and the component operations of messages.
#include "FakeStoreHost.h"
#include "platform/faxutil/FaxUtil.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CTextMsg.h"
#include "store/StoreClasses.h"
#include "tests/support/EditRecord.h"
#include "tests/support/FaxPages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The tree part of a part without children, and the part's ids and reserved text.
QByteArray ComponentPart(unsigned id, unsigned message)
{
    return W(2) + W(1) + W(0) + W(0) + DW(id) + DW(message) + S("res");
}

// Fits only the first object of a class in an archive, since a later one refers to the class by
// number. The length word counts the letters, and no terminator is written.
QByteArray ClassTag(const char* name)
{
    return W(0xFFFF) + W(1) + W(static_cast<unsigned>(qstrlen(name))) + QByteArray(name);
}

// An empty path means that a record names no file, and it counts as not existing.
bool Exists(const std::string& path)
{
    return !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

// Sets up mailbox 3 with a directory of its own and message 10 inside it. Parts added to the
// message find that directory through the mailbox id, and it starts empty, so tests can count its
// files to see what an operation created or left behind.
class ComponentTest : public StoreTest
{
protected:
    ComponentTest()
    {
        m_doc = std::make_unique<CMailboxDoc>(m_context, 3, FALSE);
        m_mailboxDir = DataPath(QStringLiteral("00000003.mbx"));
        QDir().mkpath(m_mailboxDir);
        EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
            r.idMailbox = 3;
            // The record holds the directory with a closing slash, while m_mailboxDir has none,
            // because the tests compare it with QFileInfo::path(), which gives none either.
            r.strMailboxDir = (m_mailboxDir + '/').toStdString();
            r.strUserName = "Ann";
            r.strEmailAddress = "ann@example.org";
        });
        // The host gets a plain pointer and the fixture keeps ownership. Looking up mailbox 3
        // through the host now finds this document.
        m_host->m_Open[3] = m_doc.get();
        // The ids the parts ask for in their descriptions. One page has a string of its own, so
        // the plural form serves zero and two or more.
        m_host->m_Strings[9604] = "%d pages";
        m_host->m_Strings[9690] = "1 page";
        m_host->m_Strings[1606] = "Cover page";
        m_host->m_Strings[9640] = "Text";
        m_host->m_Strings[9641] = "Text %d of %d";
        MSG_HEADER header;
        header.dwMessageId = 10;
        header.dwFolderId = 1;
        header.dwMailboxId = 3;
        m_message = std::make_unique<CMessage>(m_context, header);
    }

    std::string File(const QString& name, const QByteArray& bytes)
    {
        WriteFile(DataPath(name), bytes);
        return DataPath(name).toStdString();
    }

    // The message takes ownership. The pointer is fetched before the move, which empties the
    // unique_ptr, and is valid for as long as the message keeps the part.
    template <typename T> T* Add(std::unique_ptr<T> part)
    {
        T* raw = part.get();
        m_message->AddChild(std::move(part));
        return raw;
    }

    // Reads one record without a class tag. The file version is not part of the record, so it is
    // put into the load state first; it decides which trailing fields are expected. The check that
    // nothing remains catches a layout that reads too few of them.
    template <typename T> std::unique_ptr<T> Load(const QByteArray& bytes, WORD version)
    {
        auto part = std::make_unique<T>();
        CArchive ar(bytes, StoreClasses());
        ar.SetContext(m_context);
        ar.SetLoadState({.wTreeVersion = version});
        part->Serialize(ar);
        EXPECT_EQ(ar.error(), ArchiveError::None) << toString(ar.error());
        EXPECT_EQ(ar.Remaining(), 0);
        return part;
    }

    // A two-page fax file made the way the call handler's files are made.
    std::string FaxFile(const QString& name)
    {
        // The form feed separates the two pages. GenerateFaxImages fills in the names of the text
        // and image files it made; the text is removed and the image is moved beside the mailbox
        // directory, so it does not disturb the file counts there. QFile::rename does not
        // overwrite, so a name serves once per test.
        const std::string text = File(name + ".txt", QByteArray("page one\fpage two\n"));
        kx::FAX_IMAGE_REQUEST request{};
        request.dwSize = 30;
        kx::CopyToField(request.szDocument, text);
        request.dwFlags = 3;
        EXPECT_EQ(kx::GenerateFaxImages(0, &request), 0);
        QFile::remove(QString::fromUtf8(request.szTextFile));
        const QString tiff = DataPath(name + ".tif");
        QFile::rename(QString::fromUtf8(request.szTiffFile), tiff);
        return tiff.toStdString();
    }

    // The message is declared after the mailbox document and is therefore destroyed before it.
    std::unique_ptr<CMailboxDoc> m_doc;
    QString m_mailboxDir;
    std::unique_ptr<CMessage> m_message;
};

// Component 7 of message 10, the message that the fixture creates.
constexpr COMPONENT_IDS kIds{7, 10};

TEST_F(ComponentTest, FaxRecordsOfEveryVersion)
{
    // After the path come two words, and the last one is the cover-page flag. That flag decides
    // the description before any pages are counted, so the file need not exist.
    const QByteArray v3 = ComponentPart(7, 10) + S("/faxes/A.TIF") + W(0) + W(1);
    auto fax = Load<CFax>(v3, 3);
    EXPECT_EQ(fax->m_Ids.dwComponentId, 7u);
    EXPECT_EQ(fax->m_Ids.dwMessageId, 10u);
    EXPECT_EQ(fax->m_strReserved, "res");
    EXPECT_EQ(fax->m_strFaxFilename, "/faxes/A.TIF");
    EXPECT_TRUE(fax->m_bCoverPage);
    EXPECT_EQ(fax->GetDescription(), "Cover page");
    // 71 is 64 + 4 + 2 + 1, so it includes both bits that other tests here pass: 2 for fax and 64
    // for e-mail.
    EXPECT_EQ(fax->GetTransportMasks().can, 71u);
    EXPECT_EQ(StoredBytes(*fax), v3);

    // Version 2 holds no cover-page word.
    auto old = Load<CFax>(ComponentPart(7, 10) + S("/faxes/A.TIF") + W(9), 2);
    // The single word 9 is consumed but must not be taken for the flag, although it is not zero.
    // Without the flag the description falls back to the page count, which is 0 for a path without
    // a file.
    EXPECT_FALSE(old->m_bCoverPage);
    EXPECT_EQ(old->GetDescription(), "0 pages");
}

TEST_F(ComponentTest, AFaxPartCountsItsPagesInWords)
{
    for (const int pages : {1, 2}) {
        SCOPED_TRACE(pages);
        // Both rounds write to the same path, so the second one also shows that a replaced file is
        // counted anew.
        const std::string path = DataPath(QStringLiteral("pages.tif")).toStdString();
        ASSERT_TRUE(kx::test::writeFaxTiff(path, pages));
        auto fax = Load<CFax>(ComponentPart(7, 10) + S(path.c_str()) + W(0) + W(0), 3);
        EXPECT_EQ(fax->GetDescription(), pages == 1 ? "1 page" : "2 pages");
    }
}

TEST_F(ComponentTest, DocumentRecordsOfEveryVersion)
{
    const QByteArray v1 =
        ComponentPart(8, 10) + S("Letter") + S("/docs/letter.odt") + S("/a/B.TIF");
    struct Case
    {
        WORD version;
        QByteArray bytes;
        const char* second;
        // Each version appends one string to the one before: version 2 the second document file,
        // version 3 the text file. What a version lacks must come out empty and not be read from
        // the following bytes.
        const char* text;
    } cases[] = {
        {1, v1, "", ""},
        {2, v1 + S("/a/C.PDF"), "/a/C.PDF", ""},
        {3, v1 + S("/a/C.PDF") + S("/a/D.TXT"), "/a/C.PDF", "/a/D.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto doc = Load<CDocFile>(c.bytes, c.version);
        EXPECT_EQ(doc->m_DocRec.strName, "Letter");
        EXPECT_EQ(doc->m_DocRec.strDocFilename, "/docs/letter.odt");
        EXPECT_EQ(doc->m_DocRec.strFaxFilename, "/a/B.TIF");
        EXPECT_EQ(doc->m_DocRec.strDocFilename2, c.second);
        EXPECT_EQ(doc->m_strTextFilename, c.text);
        EXPECT_EQ(doc->GetDescription(), "Letter");
    }
    // Saving writes the version 3 layout, so only that case can give back its own bytes.
    auto doc = Load<CDocFile>(cases[2].bytes, 3);
    EXPECT_EQ(StoredBytes(*doc), cases[2].bytes);
}

TEST_F(ComponentTest, TextRecordWidensItsNumbersAndKeepsTheLayout)
{
    // The three numbers are words in the file but wider in memory. The second and third are the
    // part and the count, as in "Text 2 of 3". The first is checked only by the round trip at the
    // end.
    const QByteArray bytes =
        ComponentPart(9, 10) + W(1) + W(2) + W(3) + S("/a/E.RTF") + S("/a/E.TIF");
    auto text = Load<CTextMsg>(bytes, 3);
    EXPECT_EQ(text->m_TextRec.nPart, 2u);
    EXPECT_EQ(text->m_TextRec.nPartCount, 3u);
    EXPECT_EQ(text->m_TextRec.strRtfFilename, "/a/E.RTF");
    EXPECT_EQ(text->m_TextRec.strTifFilename, "/a/E.TIF");
    EXPECT_EQ(text->GetDescription(), "Text 2 of 3");
    EXPECT_EQ(StoredBytes(*text), bytes);
}

TEST_F(ComponentTest, MessageRecordsCreateThePartsByClassName)
{
    // A message tree with one part of each new class, read through the store's class table.
    const QByteArray bytes = W(2) + W(1) + W(1) + W(3) + ClassTag("CFax") + ComponentPart(1, 10) +
                             S("/a/F.TIF") + W(0) + W(0) + ClassTag("CDocFile") +
                             ComponentPart(2, 10) + S("") + S("/a/x.txt") + S("") + S("") + S("") +
                             ClassTag("CTextMsg") + ComponentPart(3, 10) + W(1) + W(1) + W(1) +
                             S("/a/G.RTF") + S("");
    // No load state is set here, and the parts are still read in the version 3 layout: the fax
    // with its cover-page word and the document with five strings.
    CTreeObject tree;
    CArchive ar(bytes, StoreClasses());
    ar.SetContext(m_context);
    tree.Serialize(ar);
    // The records lie directly behind one another, so a part that read one field too few or too
    // many would put the next class tag at the wrong place and end in an error.
    ASSERT_EQ(ar.error(), ArchiveError::None) << toString(ar.error());
    ASSERT_EQ(tree.GetChildList().size(), 3u);
    EXPECT_EQ(tree.GetChildList()[0]->GetType(), CFax::kType);
    EXPECT_EQ(tree.GetChildList()[1]->GetType(), CDocFile::kType);
    EXPECT_EQ(tree.GetChildList()[2]->GetType(), CTextMsg::kType);
}

TEST_F(ComponentTest, ClonedTextPartHasFilesOfItsOwn)
{
    TEXT_RECORD record;
    record.strRtfFilename = File("T.RTF", "{\\rtf1 Hello}");
    record.strTifFilename = FaxFile("T");
    auto* text = Add(std::make_unique<CTextMsg>(kIds, record));

    // The originals lie outside the mailbox directory, and the clone's files must be created
    // inside it. The page count of 2 shows that the image content was copied and not just a name
    // assigned.
    auto clone = text->Clone();
    auto* copy = dynamic_cast<CTextMsg*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_TextRec.strTifFilename, record.strTifFilename);
    EXPECT_NE(copy->m_TextRec.strRtfFilename, record.strRtfFilename);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(copy->m_TextRec.strTifFilename)).path() ==
                m_mailboxDir);
    EXPECT_EQ(copy->GetPageCount(), 2);

    // Deleting the copy's files is the real proof of separate ownership: with a shared name the
    // original would lose its files here.
    copy->DeleteFiles();
    EXPECT_TRUE(Exists(record.strTifFilename));
    EXPECT_TRUE(Exists(record.strRtfFilename));
    EXPECT_EQ(text->GetPageCount(), 2);
}

TEST_F(ComponentTest, PageCountIsReadAgainOnlyWhenTheFileChanges)
{
    const std::string path = FaxFile("P");
    QFile file(QString::fromStdString(path));
    // A whole second, which setting the time back restores exactly.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    // setFileTime works only on an open file, hence the ReadWrite open, which does not truncate.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    CFax first;
    first.m_strFaxFilename = path;
    EXPECT_EQ(first.GetPageCount(), 2);

    // Same size and time, other bytes: a part loaded again keeps the count it had.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // Writing exactly the old size from the start replaces all bytes and keeps the length. The
    // time is set back afterwards because writing changes it.
    ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    // This is a different part object, so the remembered count cannot live in the part; it goes by
    // the file's path, size and time.
    CFax reloaded;
    reloaded.m_strFaxFilename = path;
    EXPECT_EQ(reloaded.GetPageCount(), 2);

    // A new modification time: the file is read again (and is no image now).
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    // The size is still the same, so the time alone has to trigger the new read. Once the file is
    // gone, the first part must not answer with its remembered 2 either.
    EXPECT_EQ(reloaded.GetPageCount(), 0);
    ASSERT_TRUE(QFile::remove(file.fileName()));
    EXPECT_EQ(first.GetPageCount(), 0);
}

TEST_F(ComponentTest, PrintingReportsTheRealResult)
{
    TEXT_RECORD record;
    record.strRtfFilename = File("P.RTF", "{\\rtf1 Print me}");
    auto* text = Add(std::make_unique<CTextMsg>(kIds, record));
    auto* fax = Add(std::make_unique<CFax>(COMPONENT_IDS{8, 10}));
    fax->SetPath(FaxFile("P"));

    for (bool works : {true, false}) {
        SCOPED_TRACE(works);
        m_host->m_bPrintWorks = works;
        m_host->m_Printed.clear();
        EXPECT_EQ(text->Print("Office"), works);
        EXPECT_EQ(fax->Print("Office"), works);
        // Both jobs reach the host in the failing round too, so the false result is the host's
        // answer passed on and not a refusal by the part.
        ASSERT_EQ(m_host->m_Printed.size(), 2u);
        EXPECT_EQ(m_host->m_Printed[0],
                  std::make_pair(std::string("Office"), record.strRtfFilename));
    }

    // A part without its file prints nothing and says so.
    m_host->m_bPrintWorks = true;
    // The host would now succeed, so a false result can only come from the part noticing that its
    // file is gone.
    m_host->m_Printed.clear();
    QFile::remove(QString::fromStdString(record.strRtfFilename));
    EXPECT_FALSE(text->Print("Office"));
    EXPECT_TRUE(m_host->m_Printed.empty());
}

TEST_F(ComponentTest, DocumentBecomesFaxPagesAndFollowsItsDocument)
{
    DOC_RECORD record;
    record.strDocFilename = File("letter.txt", "Dear Ann,\fsecond page\n");
    auto* doc = Add(std::make_unique<CDocFile>(kIds, record));
    // Three separate questions: whether the document can go by this transport, whether it is ruled
    // out, and whether its pages are ready. Before rendering the first is true and the last is
    // not.
    EXPECT_TRUE(doc->IsTransportable(2));
    EXPECT_FALSE(doc->CannotTransport(2));
    EXPECT_FALSE(doc->IsPrepared(2));
    EXPECT_FALSE(doc->Print(nullptr)); // no image yet

    ASSERT_EQ(doc->PrepareForTransmission(2), 0);
    const std::string image = doc->m_DocRec.strFaxFilename;
    // The image belongs to the mailbox and is not placed next to the user's document. DeleteFiles
    // relies on this split below: it removes the rendered files and leaves the source.
    EXPECT_EQ(QFileInfo(QString::fromStdString(image)).path(), m_mailboxDir);
    EXPECT_TRUE(Exists(doc->m_strTextFilename));
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(m_message->GetPageCount(), 2);
    EXPECT_TRUE(doc->IsPrepared(2));
    EXPECT_FALSE(doc->m_bBusy);
    EXPECT_TRUE(doc->Print("Office"));

    // A document written after its image makes the image out of date until rendered again.
    QFile file(QString::fromStdString(record.strDocFilename));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Sixty seconds after the image's own time makes the document clearly newer, whatever the
    // resolution of file times. The image still exists, but IsPrepared and Print must refuse it
    // because it shows the old content.
    file.setFileTime(QFileInfo(QString::fromStdString(image)).lastModified().addSecs(60),
                     QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(doc->IsFaxImageOutOfDate());
    EXPECT_FALSE(doc->IsPrepared(2));
    // The successful print above was recorded, so the list is emptied before checking that the
    // refused one never reaches the host.
    m_host->m_Printed.clear();
    EXPECT_FALSE(doc->Print("Office"));
    EXPECT_TRUE(m_host->m_Printed.empty());

    // Its own files go with it; the user's document stays.
    const std::string text = doc->m_strTextFilename;
    doc->DeleteFiles();
    EXPECT_FALSE(Exists(image));
    EXPECT_FALSE(Exists(text));
    EXPECT_TRUE(Exists(record.strDocFilename));
}

TEST_F(ComponentTest, DocumentTransportByKind)
{
    DOC_RECORD binary;
    // The length is given because the data contains zero bytes, at which a plain literal would
    // end.
    binary.strDocFilename = File("blob.bin", QByteArray("\x01\x00\x02\x00", 4));
    auto* unknown = Add(std::make_unique<CDocFile>(kIds, binary));
    EXPECT_FALSE(unknown->IsTransportable(2));
    EXPECT_TRUE(unknown->CannotTransport(2));
    EXPECT_TRUE(unknown->IsTransportable(64)); // e-mail carries the file as it is
    EXPECT_EQ(unknown->PrepareForTransmission(2), CDocFile::kUnknownType);
    // A failed preparation must also remove any output file it had already reserved in the mailbox
    // directory.
    EXPECT_EQ(QDir(m_mailboxDir).entryList(QDir::Files).size(), 0) << "nothing left behind";

    // A print job has no document: its image travels by fax.
    DOC_RECORD job;
    job.strName = "Print job";
    job.strFaxFilename = FaxFile("J");
    auto* printJob = Add(std::make_unique<CDocFile>(COMPONENT_IDS{8, 10}, job));
    EXPECT_TRUE(printJob->IsTransportable(2));
    EXPECT_FALSE(printJob->CannotTransport(2));
    // With no document there is nothing the image could be older than, so it counts as ready.
    // PrepareForTransmission still returns kNoDocument, which means that there is nothing to
    // render and not that the image cannot be sent.
    EXPECT_TRUE(printJob->IsPrepared(2));
    EXPECT_EQ(printJob->PrepareForTransmission(2), CDocFile::kNoDocument);
    int result = 0;
    EXPECT_TRUE(printJob->OnCommand(ID_MESSAGE_OPEN, &result));
    ASSERT_EQ(m_host->m_Shown.size(), 1u);
    EXPECT_EQ(m_host->m_Shown[0].second, CStoreViews::ComponentView::DocumentImage);
    // Opening shows the printed pages also where the printer driver kept the job's text.
    job.strDocFilename2 = File("J.TXT", "Printed text");
    auto* printedText = Add(std::make_unique<CDocFile>(COMPONENT_IDS{9, 10}, job));
    EXPECT_TRUE(printedText->OnCommand(ID_MESSAGE_OPEN, &result));
    ASSERT_EQ(m_host->m_Shown.size(), 2u);
    EXPECT_EQ(m_host->m_Shown[1].second, CStoreViews::ComponentView::DocumentImage);
}

TEST_F(ComponentTest, TextBecomesFaxPagesAndKnowsWhenItIsEmpty)
{
    TEXT_RECORD record;
    record.strRtfFilename = File("N.RTF", "{\\rtf1\\ansi Hello\\par world}");
    auto* text = Add(std::make_unique<CTextMsg>(kIds, record));
    EXPECT_FALSE(text->IsEmpty());
    // A text that has no image yet counts as out of date, so one question covers both the first
    // rendering and a later one.
    EXPECT_TRUE(text->IsFaxImageOutOfDate());
    ASSERT_EQ(text->PrepareForTransmission(2), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(text->m_TextRec.strTifFilename)).path(),
              m_mailboxDir);
    // The number of pages depends on the layout, so only a lower bound is checked.
    EXPECT_GE(text->GetPageCount(), 1);
    EXPECT_TRUE(text->IsPrepared(2));

    struct Case
    {
        QByteArray bytes;
        // Emptiness is judged by the visible text and not by the file size. In the second case the
        // blank merely ends the control word \ansi, so no text remains.
        bool empty;
    } cases[] = {{"", true}, {"{\\rtf1\\ansi }", true}, {"{\\rtf1 x}", false}};
    for (const Case& c : cases) {
        WriteFile(QString::fromStdString(record.strRtfFilename), c.bytes);
        EXPECT_EQ(text->IsEmpty(), c.empty) << c.bytes.constData();
    }
    QFile::remove(QString::fromStdString(record.strRtfFilename));
    // A file that is gone is not reported as empty, which keeps a lost text apart from a blank
    // one; preparing it gives kNoText.
    EXPECT_FALSE(text->IsEmpty());
    EXPECT_EQ(text->PrepareForTransmission(2), CTextMsg::kNoText);
}

TEST_F(ComponentTest, TextCopySavesPlainOrRichAndNeverOntoItself)
{
    TEXT_RECORD record;
    record.strRtfFilename = File("S.RTF", "{\\rtf1 Plain words}");
    auto* text = Add(std::make_unique<CTextMsg>(kIds, record));

    // The host's answer stands in for the save dialog. The extension of the chosen name selects
    // the form: .TXT gives the bare words, .rtf the file's bytes unchanged.
    m_host->m_saveTarget = DataPath("out.TXT").toStdString();
    EXPECT_EQ(text->SaveFileAs(), 0);
    EXPECT_EQ(ReadFile(DataPath("out.TXT")).trimmed(), "Plain words");

    m_host->m_saveTarget = DataPath("out.rtf").toStdString();
    EXPECT_EQ(text->SaveFileAs(), 0);
    EXPECT_EQ(ReadFile(DataPath("out.rtf")), "{\\rtf1 Plain words}");

    // The target differs from the source S.RTF only in case and is still treated as the same file.
    // The copy is refused with result 3 and a warning, and the source stays.
    m_host->m_saveTarget = DataPath("s.rtf").toStdString();
    EXPECT_EQ(text->SaveFileAs(), 3);
    EXPECT_EQ(m_host->m_Warnings.back(), 6479u);
    EXPECT_TRUE(Exists(record.strRtfFilename));
}

TEST_F(ComponentTest, FailedCopyOfComponentsLeavesNoDanglingRecord)
{
    MSG_HEADER header;
    header.dwMessageId = 20;
    header.dwMailboxId = 3;
    CMessage source(m_context, header);
    auto sound = std::make_unique<CAudio>(COMPONENT_IDS{1, 20});
    // This file is never created, and neither is missing.tif below, so two of the four copies must
    // fail while the fax and the rich text succeed.
    sound->m_strWaveFilename = DataPath("gone.wav").toStdString();
    source.AddChild(std::move(sound));
    auto fax = std::make_unique<CFax>(COMPONENT_IDS{2, 20});
    fax->SetPath(FaxFile("C"));
    source.AddChild(std::move(fax));
    TEXT_RECORD textRecord;
    textRecord.strRtfFilename = File("C.RTF", "{\\rtf1 copy}");
    textRecord.strTifFilename = DataPath("missing.tif").toStdString();
    source.AddChild(std::make_unique<CTextMsg>(COMPONENT_IDS{3, 20}, textRecord));

    const CMessage::CopyReport report = m_message->CopyComponents(source, TRUE);
    // The failed files are reported in the order of the parts, by their source names.
    EXPECT_EQ(report.failedFiles, (std::vector<std::string>{DataPath("gone.wav").toStdString(),
                                                            textRecord.strTifFilename}));
    const auto& parts = m_message->GetChildList();
    ASSERT_EQ(parts.size(), 2u); // the sound without its file is not copied
    auto* faxCopy = dynamic_cast<CFax*>(parts[0].get());
    auto* textCopy = dynamic_cast<CTextMsg*>(parts[1].get());
    ASSERT_TRUE(faxCopy && textCopy);
    EXPECT_TRUE(Exists(faxCopy->m_strFaxFilename));
    // A copied part takes the id of its new message and a fresh component id; the source's id 2 is
    // not carried over.
    EXPECT_EQ(faxCopy->m_Ids.dwMessageId, 10u);
    EXPECT_NE(faxCopy->m_Ids.dwComponentId, 2u);
    EXPECT_TRUE(Exists(textCopy->m_TextRec.strRtfFilename));
    // The text part survives the loss of its image because its text was copied. The image name is
    // cleared, so the record names no file that does not exist.
    EXPECT_TRUE(textCopy->m_TextRec.strTifFilename.empty());
    // Both pages come from the fax; the text part without an image adds none.
    EXPECT_EQ(m_message->GetPageCount(), 2);
    EXPECT_EQ(QDir(m_mailboxDir).entryList(QDir::Files).size(), 2) << "no unused names left";

    m_message->DeleteComponentFiles();
    EXPECT_EQ(QDir(m_mailboxDir).entryList(QDir::Files).size(), 0);
}

TEST_F(ComponentTest, AttachFileAndMessageIds)
{
    // The bytes are all zero and no wave header, so the kind of part is chosen by the name, with
    // the extension matched regardless of case. For notes.wav.doc only the last extension counts,
    // which makes it a document.
    const std::string wav = File("Greeting.WAV", QByteArray(22050, '\0'));
    const std::string doc = File("notes.wav.doc", "text");
    auto* sound = dynamic_cast<CAudio*>(m_message->AttachFile(wav));
    ASSERT_NE(sound, nullptr);
    // The attached sound keeps pointing at the user's own file and is marked as external; no copy
    // is made under another name.
    EXPECT_TRUE(sound->m_bExternalFile);
    EXPECT_EQ(sound->m_strWaveFilename, wav);
    auto* document = dynamic_cast<CDocFile*>(m_message->AttachFile(doc));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_DocRec.strName, "notes.wav.doc");
    EXPECT_EQ(document->m_DocRec.strDocFilename, doc);
    EXPECT_TRUE(document->m_DocRec.strFaxFilename.empty());
    EXPECT_NE(sound->m_Ids.dwComponentId, document->m_Ids.dwComponentId);

    // The new id has to reach the parts as well as the header, since each part stores the id of
    // its message.
    m_message->SetMessageId(44);
    EXPECT_EQ(m_message->GetHeader()->dwMessageId, 44u);
    EXPECT_EQ(sound->m_Ids.dwMessageId, 44u);
    EXPECT_EQ(document->m_Ids.dwMessageId, 44u);
}

TEST_F(ComponentTest, AddressFromMailboxByType)
{
    struct Case
    {
        DWORD type;
        bool mailboxAddress;
        const char* address;
        DWORD resultType;
    } cases[] = {
        {1, true, "", 1},     {2, true, "", 2},
        {128, true, "", 128}, {64, false, "ann@example.org", 64},
        {4, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMsgAddress address;
        // Group and kind are filled beforehand to show that the call resets them and does not only
        // set name and address.
        address.m_strGroup = "g";
        address.m_dwKind = 5;
        address.SetFromMailboxId(m_context, 3, c.type);
        EXPECT_EQ(address.m_strName, "Ann");
        EXPECT_TRUE(address.m_strGroup.empty());
        EXPECT_EQ(address.m_strAddress,
                  c.mailboxAddress ? FormatMailboxAddress(m_context, 3) : c.address);
        EXPECT_EQ(address.m_dwType, c.resultType);
        EXPECT_EQ(address.m_dwKind, 0u);
    }
    CMsgAddress unknown;
    unknown.m_strName = "kept";
    // No mailbox 99 is open, so the call leaves the name as it was.
    unknown.SetFromMailboxId(m_context, 99, 1);
    EXPECT_EQ(unknown.m_strName, "kept");
}

} // namespace
