// CCallHandler: fax and pager calls. The streams that receive or send a fax and call a pager,
// the preparation of the line for them, and the reports of their failures.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallWatch.h"
#include "calls/PagerTransport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVPage.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"
#include "resources/module/PanelCommandIds.h"
#include "resources/module/StoreIds.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QFile>
#include <cstring>

namespace {

constexpr std::size_t kLocalNumberLength = 64;
constexpr std::size_t kSystemNameLength = 256;

// Text at or under the limit comes back unchanged. The limit counts bytes: with
// kLocalNumberLength, a number of 70 characters keeps its first 64.
std::string Cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

} // namespace

// When the resource cannot be formatted with these arguments, the caller still gets what
// LoadString gives for the same id, so a message is shown without its values rather than lost.
std::string CCallHandler::FormatString(UINT id, std::initializer_list<FormatArg> args) const
{
    auto text = m_host.GetResources().Current().FormatString(id, args);
    return text ? text.value() : LoadString(id);
}

// The direction decides whom the message names: the dialled party on an outgoing call, otherwise
// the caller, whose name comes from the panel when there is one and from m_strCallerName when
// there is none.
void CCallHandler::ReportCallError(UINT named, UINT plain)
{
    const bool outgoing = m_wCallDirection == kOutgoing;
    const std::string name = outgoing ? m_host.GetDialedName()
                                      : (m_pPanel ? m_pPanel->GetCallerIdName() : m_strCallerName);
    const std::string number = outgoing ? m_host.GetDialedNumber() : m_strCallerNumber;
    std::string text;
    // The named text has places for both values, so one missing value is enough to fall back to
    // the plain text. With plain 0 the named text is loaded without its arguments.
    if (named != 0 && !name.empty() && !number.empty())
        text = FormatString(named, {name, number});
    else
        text = LoadString(plain != 0 ? plain : named);
    ReportCallErrorText(text);
}

void CCallHandler::ReportCallErrorText(const std::string& text)
{
    if (m_pPanel)
        m_pPanel->ReportError(text);
    else
        m_host.ReportError(text);
}

std::string CCallHandler::LocalPhoneNumber() const
{
    return Cut(m_host.GetSettings().GetConfigLineString(LineIndex(), "LocalPhoneNumber", ""),
               kLocalNumberLength);
}

// SetCallScreening refuses to change anything in these three states.
BOOL CCallHandler::IsFaxOrPagerCall() const
{
    return IsCurrentState(CH_STATE_RECEIVE_FAX) || IsCurrentState(CH_STATE_SEND_FAX) ||
           IsCurrentState(CH_STATE_SEND_PAGER);
}

// Returns 0 once the receiving state has been entered and 1 when the line or the mailbox could not
// be had. On a failure the state is unchanged, though the line's audio mode and the direction may
// already have been set.
int CCallHandler::GoReceiveFax()
{
    if (!PrepareFaxInput())
        return 1;
    // CreateFaxFilename takes the file name from the active mailbox and fails without one, so a
    // call that has not reached a mailbox gets the default one before the state changes.
    if (!m_pActiveMailbox &&
        !SetActiveMailbox(CMailboxDoc::GetDefaultMailboxId(m_host.GetSettings())))
        return 1;
    SwitchStates(CH_STATE_RECEIVE_FAX);
    PerformStateTransition();
    return 0;
}

// The direction is touched only after the line has accepted audio mode 0, so a refusal leaves it
// as it was.
BOOL CCallHandler::PrepareFaxInput()
{
    QRVLine* line = m_host.GetKexoraLine();
    if (!line || line->SetAudioMode(0) != QRV_OK)
        return FALSE;
    // A fax received on a call keeps the call's direction; only an unknown one becomes ours.
    if (m_wCallDirection == kNoDirection)
        m_wCallDirection = kOutgoing;
    return TRUE;
}

BOOL CCallHandler::PrepareFaxOutput()
{
    QRVLine* line = m_host.GetKexoraLine();
    // The fax goes out on a call of its own: not on one that is up.
    if (!line || !line->IsOnHook() || line->GetNumCalls() != 0 || line->SetAudioMode(0) != QRV_OK)
        return FALSE;
    // Unlike PrepareFaxInput, this overwrites whatever direction was set, because the line was
    // just found on hook with no calls.
    m_wCallDirection = kOutgoing;
    return TRUE;
}

// A pager call makes the same demands as an outgoing fax: a line on hook, no calls on it, audio
// mode 0, and the direction set to outgoing.
BOOL CCallHandler::PreparePagerOutput()
{
    return PrepareFaxOutput();
}

// The structure is copied, so the caller's may go away afterwards; null resets the stored one to
// its defaults.
void CCallHandler::SetPagerInfo(const PAGER_INFO* info)
{
    if (info)
        m_PagerInfo = *info;
    else
        m_PagerInfo = PAGER_INFO{};
}

// Returns 0 with m_strFaxFilename set, or -1 without an active mailbox or a unique name; on -1 the
// old members are unchanged.
int CCallHandler::CreateFaxFilename()
{
    if (!m_pActiveMailbox)
        return -1;
    auto name = m_pActiveMailbox->GetUniqueFilename(LoadString(IDS_FAX_IMAGE_EXTENSION));
    if (!name)
        return -1;
    m_strFaxFilename = *name;
    // The remote id belongs to the previous fax and must not be carried over to the new file.
    m_strFaxRemoteId.clear();
    // The note is the counterpart of DropIncomingNote in DeleteFaxFile: a file given up has to
    // lose its note too.
    NoteIncoming(*name, CIncomingJournal::Kind::Fax);
    return 0;
}

void CCallHandler::DeleteFaxFile()
{
    if (!m_strFaxFilename.empty()) {
        QFile::remove(QString::fromStdString(m_strFaxFilename));
        DropIncomingNote(m_strFaxFilename);
    }
    // With the name cleared, a second call finds nothing to remove.
    m_strFaxFilename.clear();
}

int CCallHandler::InputFaxFile()
{
    // TakeOverCall sets this flag while it stops the old streams. The request is then dropped and
    // answered with 0, so that it does not count as a failed fax.
    if (m_bIgnoreStreamRequests) {
        DeleteFaxFile();
        return 0;
    }
    if (m_pPanel)
        m_pPanel->ShowFaxStatus(IDS_FAX_STATUS_RECEIVING);
    const std::string local = LocalPhoneNumber();
    m_pStreamFaxIn = QRVFax::New(m_host.GetKexoraLine());
    // The order of the conditions matters: CreateFaxFilename sets the name that OpenReceive writes
    // to, and Start needs an opened stream. The first failure skips the rest.
    if (!m_pStreamFaxIn || CreateFaxFilename() != 0 ||
        m_pStreamFaxIn->OpenReceive(m_strFaxFilename, local, GetSafeHwnd()) != QRV_OK ||
        m_pStreamFaxIn->Start() != QRV_OK) {
        // The stream is released before its file is deleted, so that no receiver is left for a
        // file that is gone.
        m_pStreamFaxIn.reset();
        DeleteFaxFile();
        return -1;
    }
    return 0;
}

// Sends the file named by m_strFaxFilename to m_strDialNumber. A failure releases the stream but
// keeps the file, unlike InputFaxFile, which deletes what it was to receive.
int CCallHandler::OutputFaxFile()
{
    if (m_pPanel)
        m_pPanel->ShowFaxStatus(IDS_FAX_STATUS_SENDING);
    const std::string local = LocalPhoneNumber();
    const std::string system =
        Cut(m_host.GetSettings().GetConfigString("LocalSystemName", ""), kSystemNameLength);
    // Where the location has a city code, the station id is the number written with it.
    const std::string city = GetStoreContext().Host().GetCurrentCityCode();
    const std::string station =
        city.empty() ? local : FormatString(IDS_PANEL_LOCAL_NUMBER, {city, local});
    m_pStreamFaxOut = QRVFax::New(m_host.GetKexoraLine());
    if (!m_pStreamFaxOut ||
        m_pStreamFaxOut->OpenSend(m_strFaxFilename, local, m_strDialNumber, "", "", system, station,
                                  GetSafeHwnd()) != QRV_OK ||
        m_pStreamFaxOut->Start() != QRV_OK) {
        m_pStreamFaxOut.reset();
        return -1;
    }
    return 0;
}

int CCallHandler::OutputPagerNotification()
{
    m_pStreamPager = QRVPage::New(m_host.GetKexoraLine());
    // The length is bounded by the field size because a field filled to its end has no terminating
    // zero; the text field is read the same way.
    const std::string number(m_PagerInfo.szNumber,
                             strnlen(m_PagerInfo.szNumber, PAGER_INFO::kFieldSize));
    const std::string text(m_PagerInfo.szText, strnlen(m_PagerInfo.szText, PAGER_INFO::kFieldSize));
    if (!m_pStreamPager ||
        m_pStreamPager->OpenSend(number, "", "", text, m_PagerInfo.dwRepeats,
                                 m_PagerInfo.wWaitSeconds, GetSafeHwnd()) != QRV_OK ||
        m_pStreamPager->Start() != QRV_OK) {
        m_pStreamPager.reset();
        return -1;
    }
    return 0;
}

// Returns 0 whether or not a fax was running; the panel hears of the end only if one was.
int CCallHandler::StopFaxing(BOOL wait)
{
    if (m_pStreamFaxIn || m_pStreamFaxOut) {
        if (m_pPanel)
            m_pPanel->ShowFaxStatus(IDS_FAX_STATUS_ENDED);
        // Stopping the input can lead to the handler's own end, so the watch is asked before
        // another member is used.
        CCallWatch watch(*this);
        (void)StopFaxInput(wait);
        if (watch.HandlerLives())
            (void)StopFaxOutput(wait);
    }
    return 0;
}

// A pager stream still present here was stopped before it finished, so the transport is told that
// the attempt failed. Without a stream nothing is reported.
int CCallHandler::StopPaging()
{
    if (!m_pStreamPager)
        return 0;
    (void)m_pStreamPager->Stop();
    m_pStreamPager.reset();
    (void)m_pPagerTransport->AttemptFailed();
    return 0;
}
