// CCallHandler: answering a ringing call by itself, and the ring sound and greeting it plays for
// the caller.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/StoreFiles.h"

namespace {

// Decides whether a ringing call is answered without the user, takes it off the hook, and chooses
// the sound files for the ring and the greeting. AutoAnswer first goes through its grounds for
// declining, then notifies the servers, updates the panel, picks up the line and last switches the
// call state. Ring counts, line settings and file names depend on m_nIncomingLine, so the incoming
// line has to be set beforehand. The caller's address record, reached through the panel, takes
// precedence over those settings.
constexpr DWORD kMediaG3Fax = 0x20;

} // namespace

int CCallHandler::GetLineSetting(int line, const char* key, int fallback) const
{
    return m_host.GetSettings().GetConfigLineInt(line, key, fallback);
}

// AutoAnswer declines in mode 3 and enters CH_STATE_SOFT in mode 1. In mode 2, the fallback,
// GetGreetingFilename tries the TamGreeting file before the line's own greeting.
int CCallHandler::GetOperationMode() const
{
    return m_host.GetSettings().GetConfigInt("OperationMode", 2);
}

void CCallHandler::SetIncomingLineIndex(int line)
{
    // Line numbers count from 1: 0 becomes 1 and 7 becomes 4. GetAnswerRings subtracts 1 to get
    // the line's address, which this clamp keeps within 0 to 3.
    m_nIncomingLine = std::clamp(line, 1, 4);
    if (m_pPanel)
        m_pPanel->ShowLocalNumber(m_nIncomingLine);
}

void CCallHandler::SetOutgoingLineIndex(int line)
{
    m_nOutgoingLine = std::clamp(line, 1, 4);
}

BOOL CCallHandler::EnableAutoAnswer(BOOL on)
{
    m_bAutoAnswerEnabled = on;
    return TRUE;
}

BOOL CCallHandler::IsSingleMailbox() const
{
    // Exactly one mailbox is enough, whatever the setting says. With none or several the setting
    // decides, and an absent setting means yes.
    return GetStoreContext().Host().GetMailboxIndex().GetCount() == 1 ||
           m_host.GetSettings().GetConfigInt("SingleMailbox", 1) != 0;
}

WORD CCallHandler::GetAnswerRings()
{
    const bool unread = GetStoreContext().Host().GetMailboxIndex().AnyUnreadMail();
    // Unread mail selects the TollSaverRings count, by default 2 rings instead of 4.
    const int count = unread ? GetLineSetting(m_nIncomingLine, "TollSaverRings", 2)
                             : GetLineSetting(m_nIncomingLine, "AnswerRings", 4);
    QRVLine* line = m_host.GetKexoraLine();
    if (!line)
        return static_cast<WORD>(count);
    const DWORD address = static_cast<DWORD>(m_nIncomingLine - 1);
    (void)line->lineSetNumRings(address, static_cast<DWORD>(count));
    // The count the line reports back wins over the configured one. Starting from count keeps the
    // configured value if the call writes nothing.
    DWORD rings = static_cast<DWORD>(count);
    (void)line->lineGetNumRings(address, &rings);
    return static_cast<WORD>(rings);
}

// A result of 0 covers both a declined call and an answered one, so it doesn't tell the caller
// that the line was picked up. 1 means that NotifyClients returned false or that the line could
// not be set up or picked up.
int CCallHandler::AutoAnswer(DWORD media)
{
    if (!m_bAutoAnswerEnabled)
        return 0;
    const std::optional<std::string> answers =
        m_host.GetSettings().GetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS);
    if (!answers || *answers == "0")
        return 0;
    const int operation = GetOperationMode();
    if (operation == 3)
        return 0;
    ADDR_RECORD person;
    const bool known = GetCallerPersonRecord(person);
    if (known && person.GetDword(AddrRecordLayout::kNoAutoAnswer) != 0)
        return 0;
    if (m_pServers && !m_pServers->NotifyClients(CCallServers::kNotifyAutoAnswer))
        return 1;

    const int line = m_nIncomingLine;
    if (m_pPanel) {
        if (!m_bCallScreening && GetLineSetting(line, "PAFOnRing", 1) &&
            GetLineSetting(line, "PAFWhen", 2) == 3)
            m_pPanel->Ring();
        if (GetLineSetting(line, "FCPOnRing", 1) && GetLineSetting(line, "FCPWhen", 1) == 2)
            m_pPanel->BringToFront();
    }
    m_bPulseAssumed = GetLineSetting(line, "PulseAssumption", 1) != 0;

    QRVLine* qrv = m_host.GetKexoraLine();
    const DWORD mode = m_bCallScreening ? QRVAUDIO_SPEAKER : 0;
    // The audio mode is set before the pickup, and a failure of either leaves before the direction
    // or the state has changed.
    if (!qrv || qrv->SetAudioMode(mode) != QRV_OK || qrv->Pickup(0) != QRV_OK)
        return 1;
    if (mode == QRVAUDIO_SPEAKER) {
        (void)qrv->SetAudioMode(0);
        (void)qrv->SetAudioMode(mode);
    }
    // Set before any state switch, because LineIndex reads the direction to choose between the
    // incoming and the outgoing line.
    SetCallDirection(kIncoming);
    m_bOwnerMenus = FALSE;

    // This comes before the media test, so a fax call from such a person also gets only the
    // greeting.
    if (known && person.GetDword(AddrRecordLayout::kGreetingAndHangup) != 0) {
        SwitchStates(CH_MENU_GREETING_ONLY);
        return 0;
    }
    if (m_pServers && m_pServers->HasOemServer() &&
        QString::fromStdString(m_pServers->GetCallerIdText())
                .compare(QLatin1String("RINGING"), Qt::CaseInsensitive) == 0) {
        m_pServers->SetCallerIdText(std::string());
        m_pServers->DisplayIRInformation();
    }
    if (m_pPanel)
        m_pPanel->ShowCallButton(TRUE, FALSE);
    if (media == kMediaG3Fax)
        return GoReceiveFax();
    SwitchStates(operation == 1 ? CH_STATE_SOFT : CH_MENU_ANSWERING_MACHINE);
    return 0;
}

BOOL CCallHandler::GetCallerPersonRecord(ADDR_RECORD& record) const
{
    return m_pPanel && m_pPanel->GetCallerPersonRecord(record);
}

void CCallHandler::ReportPersonalFileMissing(UINT id, const std::string& path) const
{
    if (!m_pPanel)
        return;
    const std::string title = storefiles::FileNamePart(path);
    m_pPanel->ReportError(
        FormatString(id, {FormatArg(title), FormatArg(m_pPanel->GetCallerIdName())}));
}

// An empty result means that this caller rings silently. Otherwise the personal ring comes first,
// then the line's file, then the default; only the personal file is checked for existence, and a
// missing one is reported before the search goes on.
std::string CCallHandler::GetRingFilename() const
{
    ADDR_RECORD person;
    if (GetCallerPersonRecord(person)) {
        if (person.GetDword(AddrRecordLayout::kSilentRing) != 0)
            return std::string();
        if (person.GetDword(AddrRecordLayout::kUsePersonalRing) != 0) {
            const std::string path =
                person.GetText(AddrRecordLayout::kPersonalRing, AddrRecordLayout::kPathWidth);
            if (storefiles::FileExists(path))
                return path;
            ReportPersonalFileMissing(IDS_ERR_PERSONAL_RING, path);
        }
    }
    std::string ring =
        m_host.GetSettings().GetConfigLineString(m_nIncomingLine, "RingFilename", "");
    if (ring.empty())
        ring = m_host.GetSettings().GetDefaultDirectory() + "/ModRing.wav";
    return ring;
}

std::string CCallHandler::GetGreetingFilename() const
{
    ADDR_RECORD person;
    if (GetCallerPersonRecord(person) &&
        person.GetDword(AddrRecordLayout::kUsePersonalGreeting) != 0) {
        const std::string path =
            person.GetText(AddrRecordLayout::kPersonalGreeting, AddrRecordLayout::kPathWidth);
        if (storefiles::FileExists(path))
            return path;
        ReportPersonalFileMissing(IDS_ERR_PERSONAL_GREETING, path);
    }
    if (GetOperationMode() == 2) {
        // The registry folds the case of value names: this reads what the greeting recording
        // writes as "TAMGreeting".
        std::string greeting = m_host.GetSettings().GetConfigString("TamGreeting", "");
        if (greeting.empty())
            greeting =
                m_host.GetSettings().GetDefaultDirectory() + "/Answering Machine Greeting.wav";
        // A missing file is passed over without a report, and the line's greeting is used instead.
        if (storefiles::FileExists(greeting))
            return greeting;
    }
    std::string greeting =
        m_host.GetSettings().GetConfigLineString(m_nIncomingLine, "Greeting", "");
    if (greeting.empty())
        greeting = m_host.GetSettings().GetDefaultDirectory() + "/Default System Greeting.wav";
    return greeting;
}
