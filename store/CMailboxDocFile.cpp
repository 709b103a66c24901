// The mailbox record file: CMailboxDoc::Serialize. Schema 7 is written; schemas 1 to 6 are read
// and brought up to date in memory, and the next save writes them as schema 7 (the load keeps the
// old file beside it first). Whatever the format cannot hold fails the load as damage: a first
// word that is neither the mark of the later schemas nor the mailbox's id, versions and types no
// schema writes, a record that ends early, bytes after the last one.
#include "platform/kxhelp/CSettings.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/MailboxPassword.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

// Both the file's name in the default directory and the name it gets in an upgraded mailbox's
// directory.
constexpr const char* kDefaultGreeting = "Default Mailbox Greeting.wav";

// Writes width before height; ReadSize must keep the same order.
void WriteSize(CArchive& ar, const CMailboxDoc::Size& size)
{
    ar.WriteLong(size.cx);
    ar.WriteLong(size.cy);
}

CMailboxDoc::Size ReadSize(CArchive& ar)
{
    CMailboxDoc::Size size;
    size.cx = ar.ReadLong();
    size.cy = ar.ReadLong();
    return size;
}

// Reads a block whose length the file gives into a fixed block: the surplus of a longer one is
// skipped, a shorter one leaves the rest zero. Never reads past the file's end.
template <std::size_t N> bool ReadBlock(CArchive& ar, std::size_t length, std::array<BYTE, N>& out)
{
    out.fill(0);
    // The length comes from the file, so it is checked against what remains before anything is
    // read. A damaged length sets the error and leaves the block all zero.
    if (length > static_cast<std::size_t>(ar.Remaining())) {
        ar.SetError(ArchiveError::EndOfFile);
        return false;
    }
    // For a block of 4 bytes, a length of 6 reads 4 and skips 2, while a length of 2 reads 2 and
    // leaves two zeros. Either way the archive ends up just past the stored block, ready for the
    // next field.
    const std::size_t kept = std::min(length, N);
    ar.Read(out.data(), kept);
    ar.Skip(length - kept);
    return !ar.failed();
}

// The placement block opens with its own size in bytes. It is copied in bytewise because the block
// is a plain byte array.
void SetPlacementLength(CMailboxDoc::WindowPlacement& placement)
{
    const DWORD length = CMailboxDoc::kPlacementSize;
    std::memcpy(placement.data(), &length, sizeof length);
}

} // namespace

// The file has no field tags: only order and width tell the fields apart. A change to StoreFile
// therefore needs the same change in LoadFile, and a new schema number if older files are still to
// be read.
void CMailboxDoc::Serialize(CArchive& ar)
{
    ar.SetContext(m_context);
    if (ar.IsStoring())
        StoreFile(ar);
    else
        LoadFile(ar);
}

void CMailboxDoc::StoreFile(CArchive& ar)
{
    // Set before the header is written, so that the version word there matches the folders written
    // at the end.
    m_wTreeVersion = kTreeVersion;
    ar.WriteDword(kMagic);
    ar.WriteWord(kSchema);
    ar.WriteWord(m_wTreeVersion);
    ar.WriteDword(m_Rec.idMailbox);
    ar.WriteString(m_Rec.strUserName);
    // A copy, because SerializePath takes its argument by reference and may rewrite it for
    // storage.
    std::string dir = m_Rec.strMailboxDir;
    SerializePath(ar, dir);

    SetPlacementLength(m_Placement);
    // The length goes ahead of the block so that a reader with another block size can still step
    // over it correctly. The font below does the same, but with a WORD for its length.
    ar.WriteDword(kPlacementSize);
    ar.Write(m_Placement.data(), m_Placement.size());
    WriteSize(ar, m_FolderPaneSize);
    WriteSize(ar, m_MessagePaneSize);
    ar.WriteLong(m_xInfoWindow);
    ar.WriteLong(m_yInfoWindow);
    // Flags take one WORD each in the file, and the loader reads them back as WORDs.
    ar.WriteWordOf(m_bInfoWindowShown);
    ar.WriteWordOf(m_bToolBarShown);
    ar.WriteWordOf(m_bStatusBarShown);
    ar.WriteString(m_strRecordQuality);
    ar.WriteWordOf(m_Rec.bLimitMessageLength);
    ar.WriteWord(m_Rec.wMaxMessageLength);
    ar.WriteWordOf(m_bFaxBack);
    ar.WriteWordOf(m_bFaxBackOption);
    ar.WriteWord(m_wFaxBackNumber);
    // File paths under the data directory are stored with the macro, so the mailbox survives a
    // move of the directory; the members keep their values.
    for (std::string path : {m_strFaxBackCoverPage, m_Rec.strGreetingFilename})
        SerializePath(ar, path);
    ar.WriteWordOf(m_Rec.bAutoForward);
    m_Rec.addrForward.Serialize(ar);
    ar.WriteWordOf(m_Rec.bDeleteAfterForward);
    ar.WriteWordOf(m_Rec.bAutoPrint);
    ar.WriteString(m_Rec.strReserved1);
    ar.WriteString(m_Rec.strPrinter);
    ar.WriteString(m_Rec.strReserved2);
    ar.WriteWordOf(m_Rec.bDeleteAfterPrint);
    ar.WriteWordOf(m_Rec.bReserved);
    ar.WriteWord(m_Rec.wReserved);
    ar.WriteString(m_Rec.strEmailAddress);
    ar.WriteWord(m_Rec.wReserved2);
    ar.WriteString(m_Rec.strReserved3);
    // The format keeps this string scrambled; the scramble works on a copy.
    ar.WriteString(ScramblePassword(m_Rec.strReserved4));
    ar.WriteWordOf(m_Rec.bReserved2);
    ar.WriteWordOf(m_Rec.bFaxRetry);
    ar.WriteWord(m_Rec.wFaxRetries);
    ar.WriteWord(m_Rec.wFaxRetryInterval);
    ar.WriteWordOf(m_Rec.bStoreSentMail);
    ar.WriteString(m_Rec.strPagerNumber);
    ar.WriteString(m_Rec.strPagerText);
    ar.WriteDword(m_Rec.dwPagerAddressFlags);
    ar.WriteWordOf(m_Rec.bPagerNotifyEmail);
    ar.WriteWordOf(m_Rec.bPagerNotifyFax);
    ar.WriteWordOf(m_Rec.bPagerNotifyVoice);
    ar.WriteWordOf(m_Rec.bPagerNotifyWithCallerId);
    ar.WriteWordOf(m_Rec.bPagerReminder);
    ar.WriteWord(m_Rec.wPagerReminderInterval);
    ar.WriteWord(m_Rec.wPagerTiming);
    ar.WriteWord(m_Rec.wPagerTiming2);
    ar.WriteWordOf(m_Rec.bPasswordLocal);
    ar.WriteWordOf(m_Rec.bPasswordPhone);
    // The salted hash, as it is: nothing of the password itself is stored.
    ar.WriteString(m_Rec.strPassword);
    ar.WriteWord(kFontSize);
    ar.Write(m_Font.data(), m_Font.size());
    std::string coverPage = m_strDefaultCoverPage;
    SerializePath(ar, coverPage);
    for (BOOL flag : {m_bClosingPrompt, m_bAnnounceSender, m_bAnnounceTime, m_bTextToSpeech})
        ar.WriteWordOf(flag);
    // The order of the members in this list is the file order, and LoadFile repeats it. The e-mail
    // confirmation flag sits between the two groups of owner texts and must stay there.
    for (const std::string* text :
         {&m_Owner.strName, &m_Owner.strTitle, &m_Owner.strCompany, &m_Owner.strFax,
          &m_Owner.strVoice, &m_Owner.strAddress, &m_Owner.strEmail})
        ar.WriteString(*text);
    ar.WriteWordOf(m_bEmailConfirmed);
    for (const std::string* text :
         {&m_Owner.strFirstName, &m_Owner.strLastName, &m_Owner.strStreet, &m_Owner.strCity,
          &m_Owner.strZipCode, &m_Owner.strApartment, &m_Owner.strState, &m_Owner.strCountry})
        ar.WriteString(*text);
    ar.WriteList(m_Folders);
    m_wTreeVersion = kTreeVersion;
}

// Reads the fields in file order, with a branch wherever a schema added or changed some. After the
// header, short reads are not tested one by one; the check ahead of the folders catches them all.
void CMailboxDoc::LoadFile(CArchive& ar)
{
    // These values describe the first layout, which has neither a schema word nor a tree version
    // word.
    WORD schema = 1;
    m_wTreeVersion = 1;
    // The caller must have put the expected id into the record before loading. It is saved here
    // because the record's id is overwritten from the file.
    const DWORD expectedId = m_Rec.idMailbox;
    const DWORD first = ar.ReadDword();
    if (first == kMagic) {
        schema = ar.ReadWord();
        // Zero and anything above the current schema are refused, since the branches below could
        // not tell which fields such a file holds.
        if (schema == 0 || schema > kSchema) {
            ar.SetError(ArchiveError::BadSchema);
            return;
        }
        // The tree version word exists from schema 4 on; a file of schema 2 or 3 keeps the 1 set
        // above.
        if (schema >= 4)
            m_wTreeVersion = ar.ReadWord();
        if (m_wTreeVersion == 0 || m_wTreeVersion > kTreeVersion) {
            ar.SetError(ArchiveError::BadSchema);
            return;
        }
        m_Rec.idMailbox = ar.ReadDword();
    } else if (first == expectedId) {
        // The first layout opens with the mailbox's id, with no mark of its own: only the id
        // its index entry gives tells it from a file whose first bytes are damaged.
        m_Rec.idMailbox = first;
    } else {
        ar.SetError(ArchiveError::BadData);
        return;
    }
    m_wLoadedSchema = schema;
    m_Rec.strUserName = ar.ReadString();
    SerializePath(ar, m_Rec.strMailboxDir);
    LoadWindowState(ar, schema);

    if (schema >= 7) {
        m_strRecordQuality = ar.ReadString();
    } else {
        // Older schemas have a WORD in this place. It is read and dropped so that the next field
        // lines up, and the quality comes from the settings instead.
        ar.ReadWord();
        m_strRecordQuality = m_context.Settings().GetDefaultRecordQuality();
    }
    m_Rec.bLimitMessageLength = ar.ReadWord();
    m_Rec.wMaxMessageLength = ar.ReadWord();
    if (schema >= 7) {
        m_bFaxBack = ar.ReadWord();
        m_bFaxBackOption = ar.ReadWord();
        m_wFaxBackNumber = ar.ReadWord();
        SerializePath(ar, m_strFaxBackCoverPage);
    } else {
        // Schemas before 7 store no fax-back fields, so nothing is read here and fixed defaults
        // apply.
        m_bFaxBack = TRUE;
        m_bFaxBackOption = FALSE;
        m_wFaxBackNumber = 10;
        m_strFaxBackCoverPage =
            DefaultCoverPagePath(m_context.Settings(), "FaxBack Cover Page.kxp");
    }
    SerializePath(ar, m_Rec.strGreetingFilename);
    m_Rec.bAutoForward = ar.ReadWord();
    if (schema >= 3) {
        m_Rec.addrForward.Serialize(ar);
    } else {
        // Before schema 3 the forward address was only an address, a kind and the name of a
        // transport, from which the type is looked up.
        CMsgAddress& forward = m_Rec.addrForward;
        forward.m_strAddress = ar.ReadString();
        forward.m_dwKind = ar.ReadDword();
        const std::string transport = ar.ReadString();
        // After a failed read the name means nothing, so no type is derived from it.
        if (!ar.failed())
            forward.m_dwType = static_cast<DWORD>(TransportTypeFromName(m_context, transport));
    }
    m_Rec.bDeleteAfterForward = ar.ReadWord();
    m_Rec.bAutoPrint = ar.ReadWord();
    m_Rec.strReserved1 = ar.ReadString();
    m_Rec.strPrinter = ar.ReadString();
    m_Rec.strReserved2 = ar.ReadString();
    m_Rec.bDeleteAfterPrint = ar.ReadWord();
    m_Rec.bReserved = ar.ReadWord();
    m_Rec.wReserved = ar.ReadWord();
    if (schema >= 4) {
        m_Rec.strEmailAddress = ar.ReadString();
        m_Rec.wReserved2 = ar.ReadWord();
    } else {
        m_Rec.strEmailAddress.clear();
        m_Rec.wReserved2 = 15;
    }
    if (schema >= 2) {
        m_Rec.strReserved3 = ar.ReadString();
        // Held in clear in memory and scrambled in the file; StoreFile scrambles it again on
        // saving.
        m_Rec.strReserved4 = UnscramblePassword(ar.ReadString());
        m_Rec.bReserved2 = ar.ReadWord();
    } else {
        m_Rec.strReserved3.clear();
        m_Rec.strReserved4.clear();
        m_Rec.bReserved2 = FALSE;
    }
    m_Rec.bFaxRetry = ar.ReadWord();
    m_Rec.wFaxRetries = ar.ReadWord();
    m_Rec.wFaxRetryInterval = ar.ReadWord();
    // The word is read only when the schema has it; for schema 1 the archive does not move.
    m_Rec.bStoreSentMail = schema >= 2 ? ar.ReadWord() : TRUE;
    if (schema >= 3) {
        m_Rec.strPagerNumber = ar.ReadString();
        // The pager text came with schema 6. In schemas 3 to 5 the address flags follow the number
        // directly, so reading a string here would shift everything after it.
        m_Rec.strPagerText = schema >= 6 ? ar.ReadString() : std::string();
        m_Rec.dwPagerAddressFlags = ar.ReadDword();
        m_Rec.bPagerNotifyEmail = ar.ReadWord();
        m_Rec.bPagerNotifyFax = ar.ReadWord();
        m_Rec.bPagerNotifyVoice = ar.ReadWord();
        m_Rec.bPagerNotifyWithCallerId = ar.ReadWord();
        m_Rec.bPagerReminder = ar.ReadWord();
        m_Rec.wPagerReminderInterval = ar.ReadWord();
        m_Rec.wPagerTiming = ar.ReadWord();
        m_Rec.wPagerTiming2 = ar.ReadWord();
    } else {
        m_Rec.strPagerNumber.clear();
        m_Rec.strPagerText.clear();
        m_Rec.dwPagerAddressFlags = 0;
        m_Rec.bPagerNotifyEmail = m_Rec.bPagerNotifyFax = m_Rec.bPagerNotifyVoice = FALSE;
        m_Rec.bPagerNotifyWithCallerId = m_Rec.bPagerReminder = FALSE;
        m_Rec.wPagerReminderInterval = 60;
        m_Rec.wPagerTiming = 5;
        m_Rec.wPagerTiming2 = 10;
    }
    LoadPassword(ar, schema);

    const CStoreHost::ScreenArea screen = m_context.Host().GetScreenArea();
    // Keeps the info window's corner within reach on the present screen, which may be smaller than
    // the one it was saved on. With a width of 1024 and a caption height of 20, a saved 1500
    // becomes 1004 and a saved -50 becomes 0. The outer limit of 0 wins if the screen is smaller
    // than the caption.
    m_xInfoWindow = std::max(0, std::min(m_xInfoWindow, screen.width - screen.captionHeight));
    m_yInfoWindow = std::max(0, std::min(m_yInfoWindow, screen.height - screen.captionHeight));

    m_Font.fill(0);
    if (schema >= 5) {
        const WORD length = ar.ReadWord();
        WindowFont font{};
        // A font of any other length is consumed but not used, which leaves the stored font all
        // zero while the following fields still line up.
        if (ReadBlock(ar, length, font) && length == kFontSize)
            m_Font = font;
    }
    // For older schemas these members keep whatever values they had before the load.
    if (schema >= 7) {
        SerializePath(ar, m_strDefaultCoverPage);
        for (BOOL* flag :
             {&m_bClosingPrompt, &m_bAnnounceSender, &m_bAnnounceTime, &m_bTextToSpeech})
            *flag = ar.ReadWord();
        for (std::string* text :
             {&m_Owner.strName, &m_Owner.strTitle, &m_Owner.strCompany, &m_Owner.strFax,
              &m_Owner.strVoice, &m_Owner.strAddress, &m_Owner.strEmail})
            *text = ar.ReadString();
        m_bEmailConfirmed = ar.ReadWord();
        for (std::string* text :
             {&m_Owner.strFirstName, &m_Owner.strLastName, &m_Owner.strStreet, &m_Owner.strCity,
              &m_Owner.strZipCode, &m_Owner.strApartment, &m_Owner.strState, &m_Owner.strCountry})
            *text = ar.ReadString();
    }
    // The folders are not attempted after a failure, as the archive's position could no longer be
    // relied on.
    if (ar.failed())
        return;
    const bool upgrading = m_context.Host().IsUpgradingMailboxes();
    // The files are not touched during the load; the flag leaves that work to
    // ConvertUpgradedFiles.
    m_bUpgradeFilesPending = upgrading;
    // Must be in place before ReadList, because the folders are read through the archive and this
    // is how the file's own tree version travels with it.
    CArchive::LoadState state = ar.GetLoadState();
    state.wTreeVersion = m_wTreeVersion;
    state.bUpgrading = upgrading;
    ar.SetLoadState(state);
    ar.ReadList(m_Folders);
    // Once read, the tree in memory counts as current, whatever version the file had.
    m_wTreeVersion = kTreeVersion;
}

void CMailboxDoc::LoadWindowState(CArchive& ar, WORD schema)
{
    if (schema >= 7) {
        const DWORD length = ar.ReadDword();
        ReadBlock(ar, length, m_Placement);
        // Overwrites the length that came from the file, since a longer, shorter or unreadable
        // block would leave a wrong one.
        SetPlacementLength(m_Placement);
        m_FolderPaneSize = ReadSize(ar);
        m_MessagePaneSize = ReadSize(ar);
        m_xInfoWindow = ar.ReadLong();
        m_yInfoWindow = ar.ReadLong();
    } else {
        // The defaults come first because old files give only the rectangle; the loop then lays
        // its four values over them.
        SetDefaultPlacement();
        // The normal rectangle, as four WORDs, at its place in the placement block.
        for (std::size_t i = 0; i < 4; ++i) {
            const LONG value = ar.ReadWord();
            // The rectangle starts at byte 28, after the length, flags, show command (4 bytes
            // each) and two points (8 each). The third value, with i = 2, thus lands at byte 36.
            // The WORD is widened first because each slot holds a LONG.
            std::memcpy(m_Placement.data() + 28 + 4 * i, &value, sizeof value);
        }
        m_FolderPaneSize = {};
        m_MessagePaneSize = {};
        m_xInfoWindow = ar.ReadWord();
        m_yInfoWindow = ar.ReadWord();
    }
    m_bInfoWindowShown = ar.ReadWord();
    m_bToolBarShown = ar.ReadWord();
    m_bStatusBarShown = ar.ReadWord();
}

// Leaves either an empty string or a hash in the record, whichever form the file held.
void CMailboxDoc::LoadPassword(CArchive& ar, WORD schema)
{
    m_Rec.bPasswordLocal = ar.ReadWord();
    m_Rec.bPasswordPhone = ar.ReadWord();
    const std::string stored = ar.ReadString();
    // An empty string has to pass unchanged: hashing it would turn a mailbox without a password
    // into one that has one.
    if (stored.empty() || IsPasswordHash(stored)) {
        m_Rec.strPassword = stored;
        return;
    }
    // An old form (scrambled from schema 2 on, plain before): replaced by its hash in memory,
    // and in the file at the next save.
    const std::string oldForm = schema >= 2 ? UnscramblePassword(stored) : stored;
    m_Rec.strPassword = PasswordHashFromOldForm(oldForm);
    // Raised only when an old form was replaced, not when the file already held a hash.
    m_bPasswordUpgraded = TRUE;
}

void CMailboxDoc::ConvertUpgradedFiles()
{
    if (!m_bUpgradeFilesPending)
        return;
    // Cleared before the work starts, so a further call does nothing.
    m_bUpgradeFilesPending = FALSE;
    // Comes before the folders, so that they convert with the mailbox's directory already pointing
    // to its new place.
    ReRootForUpgrade();
    for (const auto& folder : m_Folders)
        folder->ConvertUpgradedFiles();
}

// Points the record to the directory the host now gives for this mailbox and replaces its greeting
// with the default one. Sent mail is switched to being stored, whatever the file said.
void CMailboxDoc::ReRootForUpgrade()
{
    CStoreHost& host = m_context.Host();
    const std::string dir = host.GetMailboxPath(m_Rec.idMailbox);
    m_Rec.strMailboxDir = dir + '/';
    m_Rec.bStoreSentMail = TRUE;
    // Only the name part of the old path is used: a greeting recorded as "/old/3/Hello.wav" is
    // looked for as "Hello.wav" in the new directory, and the old location is left alone.
    const std::string old =
        storefiles::AppendPath(dir, storefiles::FileNamePart(m_Rec.strGreetingFilename));
    // Removal has to come before the copy: if the old greeting bears the default name, the reverse
    // order would delete the file just copied. A file that does not exist is no obstacle, as the
    // result is not used.
    QFile::remove(QString::fromStdString(old));
    const std::string greeting = storefiles::AppendPath(dir, kDefaultGreeting);
    storefiles::CopyFileWithTimes(
        storefiles::AppendPath(host.GetDefaultDirectory(), kDefaultGreeting), greeting);
    m_Rec.strGreetingFilename = greeting;
}
