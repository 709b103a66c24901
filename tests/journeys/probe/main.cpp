// kexora-journey-probe: the journeys' way into what the program keeps, with the program's own
// code. It sets configuration values before a journey starts the program, and it reads the
// mailboxes a program left (over a copy of its directories, so that the running program is not
// disturbed) and prints them as JSON. The directories come from the same environment variables
// as the program's (KEXORA_DATA_DIR, KEXORA_CONFIG_DIR, XDG_RUNTIME_DIR).
//
//   kexora-journey-probe config-int KEY VALUE           current configuration
//   kexora-journey-probe config-line-int LINE KEY VALUE
//   kexora-journey-probe config-string KEY TEXT
//   kexora-journey-probe local-dword SUBKEY NAME VALUE   machine hive, under the product key
//   kexora-journey-probe local-string SUBKEY NAME TEXT
//   kexora-journey-probe machine-string KEY NAME TEXT   machine hive, any key (an installer's)
//   kexora-journey-probe user-string SUBKEY NAME TEXT
//   kexora-journey-probe user-dword SUBKEY NAME VALUE    user hive, under the product key
//   kexora-journey-probe read-user-dword SUBKEY NAME     prints it, or fails when absent
//   kexora-journey-probe mailbox-code ID CODE            a mailbox's password, as its owner sets
//                                                        it (while the program is not running)
//   kexora-journey-probe person FIRST LAST KIND LABEL TEXT [KIND LABEL TEXT]...
//                                                        a person in the phone book (while the
//                                                        program is not running), KIND "phone"
//                                                        (TEXT its number) or "email"
//   kexora-journey-probe mailboxes                       every mailbox as JSON (a sound part
//                                                        with its seconds)
//   kexora-journey-probe sip-password ACCOUNT            prints the SIP account's password as
//                                                        the program reads it (a locked keyring
//                                                        asks to be unlocked), or fails
//   kexora-journey-probe video-users                     the stored video users as JSON, or
//                                                        fails when there is no list to read
#include "app/CKexApp.h"
#include "panel/CVPUserList.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/line/sip/CSipLineKind.h"
#include "platform/line/sip/CSipPasswordStore.h"
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// The fax pages a part holds (a received fax, a document's rendition), written as "<<DefDir>>/..."
// so that a journey reads them in the program's own directory, not in the probe's passing copy.
QString FaxImageOf(const CKexApp& app, const CMsgComponent& part)
{
    std::string path;
    if (const auto* fax = dynamic_cast<const CFax*>(&part)) {
        path = fax->m_strFaxFilename;
    } else if (const auto* document = dynamic_cast<const CDocFile*>(&part)) {
        DOC_RECORD record;
        document->GetDocRecordCopy(record);
        path = record.strFaxFilename;
    }
    if (path.empty())
        return {};
    app.CollapseDefDir(path);
    return Text(path);
}

QJsonObject Describe(const CKexApp& app, CMessage& message)
{
    QJsonObject json;
    json["id"] = static_cast<qint64>(message.GetHeader()->dwMessageId);
    json["type"] = static_cast<qint64>(message.GetType());
    json["subject"] = Text(message.GetSubject());
    json["description"] = Text(message.GetDescription());
    json["originator"] = Text(message.GetOriginatorText());
    if (const auto* incoming = dynamic_cast<const CIncoming*>(&message))
        json["unread"] = static_cast<bool>(incoming->GetIncomingRecord().bUnread);
    if (const auto* outgoing = dynamic_cast<const COutgoing*>(&message)) {
        json["cover_page"] = static_cast<bool>(outgoing->m_bUseCoverPage);
        json["text"] = Text(outgoing->GetOutgoingRecord().strText);
        QJsonArray recipients;
        for (const auto& address : outgoing->GetRecipients())
            recipients.append(Text(address->m_strName));
        json["recipients"] = recipients;
    }
    QJsonArray parts;
    for (const auto& child : message.GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (!part)
            continue;
        QJsonObject partJson;
        partJson["type"] = static_cast<qint64>(part->GetType());
        partJson["description"] = Text(part->GetDescription());
        if (const auto* audio = dynamic_cast<const CAudio*>(part))
            partJson["seconds"] = static_cast<qint64>(audio->m_nDuration);
        if (const QString image = FaxImageOf(app, *part); !image.isEmpty())
            partJson["fax_image"] = image;
        parts.append(partJson);
    }
    json["parts"] = parts;
    return json;
}

int DumpMailboxes()
{
    CKexApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "kexora-journey-probe: the program's directories cannot be read\n");
        app.ExitInstance();
        return 1;
    }
    QJsonArray mailboxes;
    const CMailboxIndex* index = app.GetMailboxIndex();
    for (const auto& entry : index->GetEntries()) {
        const DWORD id = entry->m_dwMailboxId;
        QJsonObject mailboxJson;
        mailboxJson["id"] = static_cast<qint64>(id);
        mailboxJson["name"] = Text(entry->m_strName);
        CMailboxDoc* mailbox = app.OpenMailbox(id, FALSE);
        if (!mailbox) {
            mailboxJson["damaged"] = true;
            mailboxes.append(mailboxJson);
            continue;
        }
        QJsonArray folders;
        for (const auto& folder : mailbox->GetFolders()) {
            QJsonObject folderJson;
            folderJson["type"] = static_cast<qint64>(folder->GetRecord().dwFolderType);
            folderJson["name"] = Text(folder->GetRecord().strName);
            QJsonArray messages;
            for (auto position = folder->GetFirstMessagePosition(); position != CFolder::kEnd;) {
                if (CMessage* message = folder->GetNextMessage(position))
                    messages.append(Describe(app, *message));
            }
            folderJson["messages"] = messages;
            folders.append(folderJson);
        }
        mailboxJson["folders"] = folders;
        mailboxes.append(mailboxJson);
        app.CloseMailbox(id);
    }
    app.ExitInstance();
    std::fputs(QJsonDocument(mailboxes).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

int PrintUserDword(const std::string& subkey, const std::string& name)
{
    const auto bytes = kxhelpGetRegistryUserBinary(subkey, name);
    if (!bytes || bytes->size() != 4)
        return 1;
    quint32 value = 0;
    std::memcpy(&value, bytes->data(), 4);
    std::printf("%u\n", value);
    return 0;
}

int SetMailboxCode(DWORD id, const std::string& code)
{
    CKexApp app;
    bool done = false;
    if (app.InitInstance()) {
        if (CMailboxDoc* mailbox = app.OpenMailbox(id, FALSE)) {
            mailbox->SetPassword(code);
            done = mailbox->SaveModified().ok();
            app.CloseMailbox(id);
        }
    }
    app.ExitInstance();
    if (!done)
        std::fputs("kexora-journey-probe: the mailbox's code could not be stored\n", stderr);
    return done ? 0 : 1;
}

int Usage()
{
    std::fputs("usage: kexora-journey-probe config-int KEY VALUE | config-line-int LINE KEY VALUE"
               " | config-string KEY TEXT | local-dword SUBKEY NAME VALUE"
               " | local-string SUBKEY NAME TEXT | machine-string KEY NAME TEXT"
               " | user-string SUBKEY NAME TEXT"
               " | user-dword SUBKEY NAME VALUE | read-user-dword SUBKEY NAME"
               " | mailbox-code ID CODE | person FIRST LAST KIND LABEL TEXT..."
               " | mailboxes | sip-password ACCOUNT | video-users\n",
               stderr);
    return 2;
}

// The person of that name with its entries, each a (kind, label, text) triple, as the person
// dialog stores one.
int AddPerson(const QStringList& args)
{
    namespace L = AddrRecordLayout;
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, args[1].toStdString());
    SetRecordText(record, L::kNamePart2, L::kNameWidth, args[2].toStdString());
    std::size_t phones = 0;
    std::size_t emails = 0;
    for (qsizetype i = 3; i + 2 < args.size(); i += 3) {
        const std::string label = args[i + 1].toStdString();
        const std::string text = args[i + 2].toStdString();
        if (args[i] == "phone" && phones < L::kPhoneCount) {
            const std::size_t at = L::kPhoneEntries + phones++ * L::kPhoneEntrySize;
            SetRecordText(record, at + L::kPhoneNumber, L::kPhoneNumberWidth, text);
            SetRecordText(record, at + L::kPhoneText, L::kPhoneTextWidth, label);
        } else if (args[i] == "email" && emails < L::kEmailCount) {
            const std::size_t at = L::kEmailEntries + emails++ * L::kEmailEntrySize;
            SetRecordText(record, at, L::kEmailTextWidth, text);
            SetRecordText(record, at + L::kEmailTextWidth, L::kEmailEntrySize - L::kEmailTextWidth,
                          label);
        } else {
            return Usage();
        }
    }
    CKexApp app;
    const bool done = app.InitInstance() && CAddressBook::Process().AddToPhoneBook({}, record).ok();
    app.ExitInstance();
    if (!done)
        std::fputs("kexora-journey-probe: the person could not be stored\n", stderr);
    return done ? 0 : 1;
}

int PrintSipPassword(const QString& account)
{
    const auto password = CSipPasswordStore(CSipLineKind::PasswordDirectory()).lookup(account);
    if (!password || !password.value()) {
        std::fprintf(stderr, "kexora-journey-probe: no password: %s\n",
                     password ? "none is stored" : CSipPasswordStore::toString(password.error()));
        return 1;
    }
    std::printf("%s\n", password.value()->c_str());
    return 0;
}

int DumpVideoUsers()
{
    static constexpr const char* kNames[CVPUserDetail::kFieldCount] = {
        "first", "last", "country", "area", "number", "suffix", "email"};
    CVPUserList list(kxhelpGetDefaultDirectory() + "/VPuser.log");
    if (const auto loaded = list.Load(); !loaded) {
        std::fprintf(stderr, "kexora-journey-probe: %s\n", loaded.error().toString().c_str());
        return 1;
    }
    QJsonArray users;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        QJsonObject user;
        for (int field = 0; field < CVPUserDetail::kFieldCount; ++field)
            user[kNames[field]] =
                Text(list.GetAt(i)->Get(static_cast<CVPUserDetail::Field>(field)));
        users.append(user);
    }
    std::fputs(QJsonDocument(users).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

int Set(BOOL done)
{
    if (!done)
        std::fputs("kexora-journey-probe: the value could not be stored\n", stderr);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    const std::string command = args[0].toStdString();
    auto arg = [&](int i) { return args.value(i).toStdString(); };
    const std::string configuration = kxhelpGetCurrentConfigurationName();
    if (command == "mailboxes" && args.size() == 1)
        return DumpMailboxes();
    if (command == "config-int" && args.size() == 3)
        return Set(kxhelpSetConfigInt(configuration, arg(1), args[2].toInt()));
    if (command == "config-line-int" && args.size() == 4)
        return Set(kxhelpSetConfigLineInt(configuration, args[1].toInt(), arg(2), args[3].toInt()));
    if (command == "config-string" && args.size() == 3)
        return Set(kxhelpSetConfigString(configuration, arg(1), arg(2)));
    if (command == "local-dword" && args.size() == 4) {
        const quint32 value = args[3].toUInt();
        std::array<BYTE, 4> bytes{};
        std::memcpy(bytes.data(), &value, 4); // stored little-endian, as a DWORD
        return Set(kxhelpSetRegistryLocalBinary(arg(1), arg(2), bytes));
    }
    if (command == "local-string" && args.size() == 4)
        return Set(kxhelpSetRegistryLocalString(arg(1), arg(2), arg(3)));
    if (command == "machine-string" && args.size() == 4)
        return Set(kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, arg(1), arg(2), arg(3)));
    if (command == "user-string" && args.size() == 4)
        return Set(kxhelpSetRegistryUserString(arg(1), arg(2), arg(3)));
    if (command == "user-dword" && args.size() == 4) {
        const quint32 value = args[3].toUInt();
        std::array<BYTE, 4> bytes{};
        std::memcpy(bytes.data(), &value, 4);
        return Set(kxhelpSetRegistryUserBinary(arg(1), arg(2), bytes));
    }
    if (command == "read-user-dword" && args.size() == 3)
        return PrintUserDword(arg(1), arg(2));
    if (command == "mailbox-code" && args.size() == 3)
        return SetMailboxCode(args[1].toUInt(), arg(2));
    if (command == "person" && args.size() >= 6 && args.size() % 3 == 0)
        return AddPerson(args);
    if (command == "sip-password" && args.size() == 2)
        return PrintSipPassword(args[1]);
    if (command == "video-users" && args.size() == 1)
        return DumpVideoUsers();
    return Usage();
}
