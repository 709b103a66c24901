// The device's name list and dial by name, and the spoken summary of a message.
#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/COemServerHost.h"
#include "servers/SpeedDialList.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMessage.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "uisupport/ResourceLanguage.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace {

// The longest text kept from an atom, counted in bytes of the std::string; TakeAtomText cuts off
// whatever lies beyond it.
constexpr std::size_t kMaxAtomText = 256;

// Prompt ids of the spoken summary.
enum SummaryPrompt
{
    kPromptMorning = 105,
    kPromptAfternoon = 106,
    kPromptReceivedAt = 107,
    kPromptFrom = 108,
    // Added to a month that counts from 0, so January is prompt 110 and December 121.
    kPromptMonthBase = 110,
    // Added to a day that counts from 1, so the first is prompt 122 and the 31st is 152; the base
    // itself is December's prompt and is not used for a day.
    kPromptDayBase = 121,
    // Minutes 1 to 9 have prompts of their own, 160 to 168, apart from the plain numbers; see
    // QueueTimePrompts.
    kPromptSingleMinuteBase = 159,
    // Number n is prompt 200 + n; digits, hours, minutes from 10 up and page counts share this
    // range.
    kPromptNumberBase = 200,
    kPromptFax = 277,
    kPromptTimeEnd = 278,
    kPromptMailbox = 280,
    kPromptPages = 377,
    kPromptHourWord = 600,
    kPromptMinuteWord = 601,
};
constexpr UINT kUnknownCallerString = 1603;
constexpr UINT kDayFirstString = 900;
constexpr UINT kPeriodFirstString = 917;
constexpr WORD kJapanese = 1041;
constexpr DWORD kMailboxAddress = 1;
// The highest number prompt used is therefore 259, the same one that minute 59 needs.
constexpr int kMaxSpokenPages = 59;
// GetKXPersonID's answer for a group or an unknown entry.
constexpr DWORD kNotAPerson = 0xFFFFFFFF;

// The clock the user chose: "iTime" of the desktop's international settings when it is set,
// else the locale's time format.
bool uses24HourClock(const CSettings& settings)
{
    if (auto iTime =
            settings.GetRegistryString(kx::Hive::User, "Control Panel\\International", "iTime"))
        return *iTime == "1";
    // A 12-hour Qt format carries an AM/PM marker, as in "h:mm AP", while "HH:mm" has no letter a.
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

// The presence of the string is itself the setting: a language module switches an order on by
// defining the id, and the text is not read.
bool moduleHasString(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().HasString(id);
}

// The first person whose display name is the name, in the address book's order.
std::optional<ADDR_RECORD> findPersonWithDisplayName(const std::string& name)
{
    const CAddressBook& book = CAddressBook::Process();
    auto entries = book.Entries();
    if (!entries)
        return std::nullopt;
    for (const AB_ENTRY& entry : entries.value()) {
        // Groups can't be dialled, and the comparison is exact, including upper and lower case.
        if (entry.bGroup || entry.strDisplayName != name)
            continue;
        const DWORD person = book.GetKXPersonID(entry.dwEntryId);
        if (person == kNotAPerson)
            continue;
        // The record starts with the person's id alone and GetPerson is asked for the rest. If
        // that fails the search goes on, so a later entry with the same name can still match.
        ADDR_RECORD record;
        record.SetDword(AddrRecordLayout::kEntryId, person);
        if (book.GetPerson(record).ok())
            return record;
    }
    return std::nullopt;
}

} // namespace

// Reads the text and gives up the atom in one step, so a handler must call this once per message
// and keep the result. A value outside 1 to 0xFFFF can't be an atom and gives an empty text.
std::string CInfraredDialogServer::TakeAtomText(WPARAM wParam)
{
    if (wParam == 0 || wParam > 0xFFFF)
        return {};
    const ATOM atom = static_cast<ATOM>(wParam);
    std::string text = GlobalGetAtomName(atom).value_or(std::string());
    // Deleted after the name is read, because dropping the last reference removes the name.
    // Without this, each request would leave an atom in the system-wide table.
    GlobalDeleteAtom(atom);
    if (text.size() > kMaxAtomText)
        text.resize(kMaxAtomText);
    return text;
}

LRESULT CInfraredDialogServer::OnKXQX_Get_ListOfNames(WPARAM wParam, LPARAM)
{
    if (!IsServing())
        return 0;
    const std::string path = TakeAtomText(wParam);
    const CAddressBook& book = CAddressBook::Process();
    // Each name ends with CR LF, the last one too; an empty address list gives an empty text,
    // which is still handed on to be written.
    std::string names;
    for (DWORD person : m_host.GetAddressListPersonIds())
        names += book.GetDisplayName(person) + "\r\n";
    // Another program names the file: written whole or not at all, never by a relative path.
    return WriteDeviceListFile(path, names);
}

LRESULT CInfraredDialogServer::OnKXQX_Dial_NameOnList(WPARAM wParam, LPARAM)
{
    if (!IsServing())
        return 0;
    return DialByName(TakeAtomText(wParam));
}

// Looks the name up, turns the person into an address and tests the number before anything visible
// happens. The return codes tell the device which step failed: no such name, nothing to dial, or a
// refused call.
LRESULT CInfraredDialogServer::DialByName(const std::string& name)
{
    if (name.empty())
        return kNameNotFound;
    auto record = findPersonWithDisplayName(name);
    if (!record)
        return kNameNotFound;
    CMsgAddress address;
    address.SetPersonRecord(m_app.mailboxes.GetStoreContext(), &*record);
    std::string displayable;
    m_app.line.TranslateDisplayableAddress(address.m_strAddress.c_str(), displayable, FALSE,
                                           nullptr);
    // The test is on the translated number, as the address may hold text that leaves no dialable
    // character. It comes before SwitchLayout, so a failed request leaves the panel's layout
    // alone.
    if (kxhelpCountDialableCharacters(displayable) == 0)
        return kNoDialableNumber;
    m_host.SwitchLayout(COemServerHost::kPhoneLayout);
    return m_host.ContactAddress(address) ? kDialled : kDialRefused;
}

// --- Spoken summary ---------------------------------------------------------------------------

void CInfraredDialogServer::QueuePrompt(int nPromptId)
{
    // Id 0 means nothing to say, which lets QueueTimePrompts pass the period prompt without
    // testing for it.
    if (nPromptId != 0)
        QueueAudioFile(m_app.settings.GetPromptFilename(nPromptId));
}

void CInfraredDialogServer::QueueAudioFile(const std::string& file)
{
    // The separator goes in front of every file but the first, so a and b give "a|b" with no bar
    // at either end.
    if (!m_strPromptQueue.empty())
        m_strPromptQueue += '|';
    m_strPromptQueue += file;
}

// Gives the local time of receipt in the form the prompts need, or nothing for a message that
// isn't a CIncoming.
std::optional<CInfraredDialogServer::SummaryTime>
CInfraredDialogServer::ReceivedTime(const CMessage& message) const
{
    const auto* incoming = dynamic_cast<const CIncoming*>(&message);
    if (!incoming)
        return std::nullopt;
    const QDateTime received =
        QDateTime::fromSecsSinceEpoch(incoming->GetIncomingRecord().timeReceived.GetTime())
            .toLocalTime();
    SummaryTime time;
    time.nHour = received.time().hour();
    time.nMinute = received.time().minute();
    time.nDay = received.date().day();
    // Qt counts months from 1, kPromptMonthBase from 0.
    time.nMonth = received.date().month() - 1;
    if (!uses24HourClock(m_app.settings)) {
        // The period is chosen from the 24-hour value, before the hour is reduced: 0 becomes 12 in
        // the morning, 12 stays 12 in the afternoon and 13 becomes 1.
        time.nPeriodPrompt = time.nHour < 12 ? kPromptMorning : kPromptAfternoon;
        if (time.nHour == 0)
            time.nHour = 12;
        else if (time.nHour > 12)
            time.nHour -= 12;
    }
    return time;
}

void CInfraredDialogServer::QueueCallerPrompts(const CMessage& message)
{
    const CMsgAddress& originator = message.GetHeader()->originator;
    std::string caller = originator.m_strAddress;
    const std::string unknown =
        m_app.resources.Current().LoadString(kUnknownCallerString).value_or("");
    // With no usable caller the whole part is left out, the leading "from" prompt included.
    if (caller.empty() || caller == unknown || kxhelpCountReadableCharacters(caller) == 0)
        return;
    QueuePrompt(kPromptFrom);
    if (originator.m_dwType == kMailboxAddress) {
        QueuePrompt(kPromptMailbox);
        // A mailbox is spoken by its id when the store can resolve it; on -1 the digits of the
        // address text are used instead.
        if (originator.GetMailboxId(m_app.mailboxes.GetStoreContext()) != -1)
            caller = std::to_string(originator.GetMailboxId(m_app.mailboxes.GetStoreContext()));
    }
    // Spoken digit by digit: "12" queues prompts 201 and 202. Signs, spaces and letters are passed
    // over.
    for (char c : caller) {
        if (c >= '0' && c <= '9')
            QueuePrompt(kPromptNumberBase + (c - '0'));
    }
}

void CInfraredDialogServer::QueueFaxPagePrompts(const CMessage& message)
{
    for (const auto& child : message.GetChildList()) {
        auto* fax = dynamic_cast<CFax*>(child.get());
        if (!fax)
            continue;
        QueuePrompt(kPromptFax);
        const int pages = fax->GetPageCount();
        // Three pages queue 277, 377 and 203. Beyond 59 there is no number prompt to use, so the
        // fax is announced without its page count.
        if (pages >= 0 && pages <= kMaxSpokenPages) {
            QueuePrompt(kPromptPages);
            QueuePrompt(kPromptNumberBase + pages);
        }
    }
}

void CInfraredDialogServer::QueueTimePrompts(const SummaryTime& time, BOOL bJapaneseOrder)
{
    // Minute 5 is prompt 164, minute 30 is 230, and a full hour adds no number.
    const auto queueMinute = [this, &time] {
        if (time.nMinute >= 10)
            QueuePrompt(kPromptNumberBase + time.nMinute);
        else if (time.nMinute >= 1)
            QueuePrompt(kPromptSingleMinuteBase + time.nMinute);
    };
    QueuePrompt(kPromptReceivedAt);
    // On a 12-hour clock 14:05 queues 107, 202, 164, 106 and 278.
    if (!bJapaneseOrder) {
        QueuePrompt(kPromptNumberBase + time.nHour);
        queueMinute();
        QueuePrompt(time.nPeriodPrompt);
        QueuePrompt(kPromptTimeEnd);
        return;
    }
    const bool periodFirst = moduleHasString(m_app.resources, kPeriodFirstString);
    if (periodFirst)
        QueuePrompt(time.nPeriodPrompt);
    QueuePrompt(kPromptNumberBase + time.nHour);
    QueuePrompt(kPromptHourWord);
    queueMinute();
    QueuePrompt(kPromptMinuteWord);
    if (!periodFirst)
        QueuePrompt(time.nPeriodPrompt);
}

void CInfraredDialogServer::QueueDatePrompts(const SummaryTime& time)
{
    // For 5 March the day is prompt 126 and the month 112; the resource string decides which is
    // heard first.
    if (moduleHasString(m_app.resources, kDayFirstString)) {
        QueuePrompt(kPromptDayBase + time.nDay);
        QueuePrompt(kPromptMonthBase + time.nMonth);
    } else {
        QueuePrompt(kPromptMonthBase + time.nMonth);
        QueuePrompt(kPromptDayBase + time.nDay);
    }
}

// Builds the summary in the shared m_strPromptQueue, which the Queue methods append to in the
// order they are called here; that order is the spoken order. Each call starts the queue afresh,
// and the caller gets a copy. A message without a receipt time gives an empty string.
std::string CInfraredDialogServer::GetFaxAudioFilename(const CMessage& message)
{
    m_strPromptQueue.clear();
    const std::optional<SummaryTime> time = ReceivedTime(message);
    if (!time)
        return m_strPromptQueue;
    QueueCallerPrompts(message);
    QueueFaxPagePrompts(message);
    QueueTimePrompts(*time, CurrentResourceLanguage(m_app.resources) == kJapanese);
    QueueDatePrompts(*time);
    return m_strPromptQueue;
}
