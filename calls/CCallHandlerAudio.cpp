// CCallHandler: the audio queue, the prompts it expands, and the playback and recording streams.
#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CCallServers.h"
#include "calls/CCallWatch.h"
#include "calls/PromptIds.h"
#include "platform/dsp/LineAudio.h"
#include "platform/dsp/SilenceDetector.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVPage.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/win/Wait.h"
#include "resources/module/CallIds.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CTextMsg.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Collects sound files in a queue, plays them to the caller as one stream, records what the caller
// says and waits for streams to end. The prompt methods append paths to m_strAudioQueue;
// OutputAudioQueue stops the previous playback, opens the whole queue as one stream and clears the
// text. A stream's pointer doubles as its running flag, and the waits end when it becomes null.
// Waiting dispatches messages, during which the call can move on or the handler can be destroyed,
// so a CCallWatch must be taken before a wait and asked before members are used again.
constexpr int kNoLimitSeconds = 6000;
// Recording options of a message: silence of 5 s after speech, 12 s before any, at -40 dBm0.
constexpr DWORD kMessageSilence = 5;
constexpr DWORD kMessageLeadSilence = 12;
// Counts steps of -10 dB: HoldsSound multiplies it by -10 and gets -40.
constexpr DWORD kMessageThreshold = 4;

bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

QDateTime LocalTime(CTime time)
{
    return QDateTime::fromSecsSinceEpoch(time.GetTime()).toLocalTime();
}

} // namespace

// --- The queue and its prompts ---------------------------------------------------------------

void CCallHandler::QueueAudioFile(const std::string& path)
{
    // The separator goes between entries only. QueueLength splits at the same character, so a path
    // must not contain it.
    if (!m_strAudioQueue.empty())
        m_strAudioQueue += '|';
    m_strAudioQueue += path;
}

void CCallHandler::QueuePromptFile(int id)
{
    const std::string file = m_host.GetSettings().GetPromptFilename(id);
    if (FileExists(file)) {
        QueueAudioFile(file);
        return;
    }
    // The caller hears the rest; the installation is told what is missing.
    m_host.ReportError("The voice prompt " + std::to_string(id) + " is missing: " + file);
}

// Returns -1 only when the owner's name was asked for and no recording of it is available; nothing
// is queued then. A missing prompt file still gives 0, since QueuePromptFile reports it and
// carries on.
int CCallHandler::QueuePrompt(int id)
{
    const MAILBOX_RECORD* record = m_pActiveMailbox ? m_pActiveMailbox->GetRecordPtr() : nullptr;
    switch (id) {
    case 0:
        return 0;
    case kPromptCodeSettings:
        // Without a password there is no local or remote state to announce, and the caller hears
        // the menu alone.
        if (record && !record->strPassword.empty()) {
            QueuePromptFile(record->bPasswordLocal ? kPromptLocalCodeOn : kPromptLocalCodeOff);
            QueuePromptFile(record->bPasswordPhone ? kPromptRemoteCodeOn : kPromptRemoteCodeOff);
        }
        QueuePromptFile(kPromptCodeMenu);
        return 0;
    case kPromptMainMenu:
        // Its pound chooses another mailbox, as its own words say: no "to go back" after them.
        QueuePromptFile(kPromptMainOptions);
        return 0;
    case kPromptSettings:
        QueuePromptFile(kPromptSettingsMenu);
        if (m_host.GetSettings().IsTextToSpeechEnabled()) {
            // With no active mailbox, speech is announced as off.
            const bool speech = m_pActiveMailbox && m_pActiveMailbox->GetTextToSpeech();
            QueuePromptFile(speech ? kPromptSpeechOn : kPromptSpeechOff);
        }
        QueuePromptFile(kPromptMenuOptions);
        return 0;
    case kPromptOwnerName: {
        std::string path;
        if (!m_pActiveMailbox || !m_pActiveMailbox->GetNameRecordingPath(path))
            return -1;
        QueueAudioFile(path);
        return 0;
    }
    default:
        QueuePromptFile(id);
        if (id == 353 || id == 356 || id == 369 || id == 404 || id == 502)
            QueuePromptFile(kPromptMenuOptions);
        return 0;
    }
}

int CCallHandler::QueueDatePrompts(CTime time)
{
    const QDate date = LocalTime(time).date();
    // The day is an offset from its base, while the month counts from January's own prompt. For 3
    // March that gives kPromptDayBase + 3 and kPromptJanuary + 2. The year is not spoken.
    const int day = kPromptDayBase + date.day();
    const int month = kPromptJanuary + date.month() - 1;
    // The mere presence of the string in the current resource module sets the order; its text is
    // not read.
    const bool dayFirst = HasString(IDS_ORDER_DAY_BEFORE_MONTH);
    QueuePromptFile(dayFirst ? day : month);
    QueuePromptFile(dayFirst ? month : day);
    return 0;
}

int CCallHandler::QueueTimePrompts(CTime time)
{
    const QTime clock = LocalTime(time).time();
    const std::optional<std::string> format = m_host.GetSettings().GetRegistryString(
        HKEY_CURRENT_USER, "Control Panel\\International", "iTime");
    // An absent value, or one other than "1", selects the 12-hour clock.
    const bool hours24 = format && *format == "1";
    int hour = clock.hour();
    int suffix = 0;
    if (!hours24) {
        // The suffix has to be chosen before the hour is reduced. 00:05 becomes AM with hour 12,
        // 12:05 keeps hour 12 with PM, and 15:30 becomes 3 with PM.
        suffix = hour < 12 ? kPromptAm : kPromptPm;
        if (hour == 0)
            hour = 12;
        else if (hour > 12)
            hour -= 12;
    }
    const bool suffixFirst = HasString(IDS_ORDER_SUFFIX_BEFORE_TIME);
    if (suffix && suffixFirst)
        QueuePromptFile(suffix);
    QueuePromptFile(kPromptNumberBase + hour);
    QueuePromptFile(kPromptTimeStart);
    const int minute = clock.minute();
    // Minutes 1 to 9 have prompts of their own, and from 10 on the plain numbers serve. On the
    // full hour nothing is queued between the start and end prompts.
    if (minute >= 1 && minute <= 9)
        QueuePromptFile(kPromptMinuteBase + minute);
    else if (minute >= 10)
        QueuePromptFile(kPromptNumberBase + minute);
    QueuePromptFile(kPromptTimeEnd);
    if (suffix && !suffixFirst)
        QueuePromptFile(suffix);
    return 0;
}

int CCallHandler::QueueMessageStamp(CMessage& message, BOOL first)
{
    const CMailboxDoc* mailbox = m_pActiveMailbox;
    CTime time;
    if (auto* incoming = dynamic_cast<CIncoming*>(&message))
        time = incoming->GetIncomingRecord()->timeReceived;
    else if (auto* outgoing = dynamic_cast<COutgoing*>(&message))
        time = outgoing->GetOutgoingRecord()->timeMessage;
    QueuePromptFile(first ? kPromptFirstMessage : kPromptNextMessage);

    if (mailbox && mailbox->GetAnnounceSender()) {
        const CMsgAddress& from = message.GetHeader()->originator;
        std::string sender = from.m_strAddress;
        // Three kinds of sender are left unannounced: an empty address, the text that stands for
        // no caller, and an address without readable characters.
        if (!sender.empty() && sender != LoadString(IDS_NO_CALLER) &&
            kxhelpCountReadableCharacters(sender) > 0) {
            QueuePromptFile(kPromptFrom);
            if (from.m_dwType == CMsgAddress::kTypeMailbox) {
                QueuePromptFile(kPromptMailbox);
                // A mailbox is announced by its number. If the lookup gives -1, the digits in the
                // address text are spoken instead.
                if (const LONG id = from.GetMailboxId(GetStoreContext()); id != -1)
                    sender = std::to_string(id);
            }
            // The address is read digit by digit and everything else is dropped, so "12-34" is
            // spoken as 1, 2, 3, 4.
            for (char c : sender)
                if (c >= '0' && c <= '9')
                    QueuePromptFile(kPromptNumberBase + (c - '0'));
        }
    }

    const WORD language = LanguageId();
    auto queuePages = [this](CMsgComponent& component) {
        if (component.GetType() == CFax::kType) {
            QueuePromptFile(kPromptFax);
            const int pages = component.GetPageCount();
            // The bound keeps the index between kPromptNumberBase and kPromptNumberBase + 59, the
            // range the minutes use as well. For a count outside it the fax is still announced,
            // but without its pages.
            if (pages >= 0 && pages <= 59) {
                QueuePromptFile(kPromptPages);
                QueuePromptFile(kPromptNumberBase + pages);
            }
        } else if (component.GetType() == CTextMsg::kType) {
            QueuePromptFile(kPromptText);
            QueueTextFile();
        }
    };
    auto components = [&message](auto&& visit) {
        for (const auto& child : message.GetChildList())
            if (auto* component = dynamic_cast<CMsgComponent*>(child.get()))
                visit(*component);
    };
    // In language 1041 the fax and text parts are named here, ahead of the time, and the later
    // pass over the components adds only the audio. In other languages that later pass names them
    // in their order among the recordings. The two language tests must stay opposites, or parts
    // would be named twice or not at all.
    if (language == 1041)
        components(queuePages);

    if (mailbox && mailbox->GetAnnounceTime()) {
        // These languages put the time before the date with no kPromptOn between them, whatever
        // IDS_ORDER_DATE_BEFORE_TIME says.
        if (language == 1041 || language == 1042 || language == 2052) {
            QueuePromptFile(kPromptReceived);
            QueueTimePrompts(time);
            QueueDatePrompts(time);
        } else if (!HasString(IDS_ORDER_DATE_BEFORE_TIME)) {
            QueuePromptFile(kPromptReceived);
            QueueTimePrompts(time);
            QueuePromptFile(kPromptOn);
            QueueDatePrompts(time);
        } else {
            QueuePromptFile(kPromptOn);
            QueueDatePrompts(time);
            QueuePromptFile(kPromptReceived);
            QueueTimePrompts(time);
        }
    }

    components([&](CMsgComponent& component) {
        if (auto* audio = dynamic_cast<CAudio*>(&component))
            QueueAudioFile(audio->m_strWaveFilename);
        else if (language != 1041)
            queuePages(component);
    });
    // The short ending needs a mailbox that has its closing prompt turned off; without a mailbox
    // the full one is used.
    QueuePromptFile(mailbox && !mailbox->GetClosingPrompt() ? kPromptEndOfMessageShort
                                                            : kPromptEndOfMessage);
    return 0;
}

int CCallHandler::QueueTextFile()
{
    return 0; // text parts are not spoken
}

// --- Playback --------------------------------------------------------------------------------

int CCallHandler::OutputAudioQueue(BOOL synchronous)
{
    // The queue is emptied although nothing plays, so that these files do not turn up in a later
    // playback. The caller sees success.
    if (m_bIgnoreStreamRequests) {
        m_strAudioQueue.clear();
        return 0;
    }
    // Must exist before StopAudioOutput, which waits and lets messages through. If the handler is
    // gone afterwards, not even the queue may be touched.
    CCallWatch watch(*this);
    StopAudioOutput(TRUE);
    if (!watch.GoesOn()) {
        // The call went elsewhere while the last playback stopped: what was queued is not for
        // the state it is in now.
        if (watch.HandlerLives())
            m_strAudioQueue.clear();
        return -1;
    }
    // By now the previous playback has been stopped, so a call with an empty queue works as a
    // plain stop.
    if (m_strAudioQueue.empty())
        return 0;
    m_pStreamAudioOut.reset();
    QRVLine* line = m_host.GetKexoraLine();
    if (m_bCallScreening && !m_host.TestModemCap200000() && line) {
        // The user does not hear the prompts the caller hears.
        DWORD level = 0;
        // A level of 0 is not remembered, because an earlier prompt may have set it. From level 5,
        // the first prompt saves 5 and mutes; a second one reads 0 and leaves the 5, which
        // InputAudioFile then restores.
        if (line->GetDeviceLevel(QRVAUDIO_SPEAKER, &level) == QRV_OK && level != 0)
            m_dwScreenedSpeakerLevel = level;
        (void)line->SetDeviceLevel(QRVAUDIO_SPEAKER, 0);
        DWORD mode = 0;
        if (line->GetAudioMode(&mode) == QRV_OK)
            (void)line->SetAudioMode(mode & ~QRVAUDIO_SPEAKER);
    }
    m_pStreamAudioOut = QRVWave::New(line);
    if (!m_pStreamAudioOut)
        return -1;
    if (m_pStreamAudioOut->OpenPlayback(line, m_strAudioQueue, 0, GetSafeHwnd()) != QRV_OK ||
        m_pStreamAudioOut->Play() != QRV_OK) {
        m_pStreamAudioOut.reset();
        m_strAudioQueue.clear();
        return -1;
    }
    // Measured before the queue is cleared, since the deadline of a synchronous playback is
    // derived from it.
    const std::chrono::milliseconds length = QueueLength(m_strAudioQueue);
    m_strAudioQueue.clear();
    if (synchronous) {
        m_bIgnoreDtmf = TRUE;
        // Set before the wait, which lasts until this flag falls. WaitForSynchronousAudio returns
        // at once if it is not set.
        m_bSynchronousAudio = TRUE;
        m_synchronousLength = length;
        const BOOL ended = WaitForSynchronousAudio();
        if (!watch.HandlerLives())
            return -1;
        m_bIgnoreDtmf = FALSE;
        // Digits pressed meanwhile follow now, in order, unless a handler drains them anyway.
        if (!m_aDtmfQueue.empty() && !m_bHandlingDtmf)
            PostMessage(kMsgDrainDtmf);
        // Judged only after keys are accepted again and the drain is posted, so that a playback
        // that timed out does not leave the keypad dead.
        if (!ended)
            return -1;
    }
    return 0;
}

BOOL CCallHandler::WaitForSynchronousAudio()
{
    if (!m_bSynchronousAudio)
        return TRUE;
    CCallWatch watch(*this);
    // All messages are dispatched here, so the rest of the program keeps running during the
    // prompt. Without a window there is no wait at all, and the stream is abandoned as if its time
    // had run out.
    const bool ended =
        IsWindow() && WaitInCall(
                          WaitScope::AllMessages, [this] { return !m_bSynchronousAudio; },
                          DeadlineFor(m_synchronousLength)) == kx::WaitResult::Satisfied;
    if (!watch.HandlerLives())
        return FALSE;
    if (ended)
        return TRUE;
    // The end was never reported, so the flag is lowered here; otherwise a later wait would take
    // this playback for one still running.
    m_bSynchronousAudio = FALSE;
    AbandonStream(m_pStreamAudioOut);
    return FALSE;
}

int CCallHandler::StopAudioOutput(BOOL wait)
{
    if (!m_pStreamAudioOut)
        return 0;
    (void)m_pStreamAudioOut->Stop();
    // Without the wait the pointer stays set after the stop. With it, the handler may be gone on
    // return, so a caller that goes on to use members needs a watch of its own.
    if (wait)
        (void)WaitForStreamEnd(m_pStreamAudioOut);
    return 0;
}

int CCallHandler::OutputHoldFile()
{
    QueueHoldAudio();
    return OutputAudioQueue(FALSE);
}

void CCallHandler::QueueHoldAudio()
{
    const int line = LineIndex();
    std::string courtesy =
        m_host.GetSettings().GetConfigLineString(line, "HoldCourtesyFilename", "");
    if (courtesy.empty())
        courtesy = m_host.GetSettings().GetDefaultDirectory() + "/On-Hold Courtesy Message.wav";
    // 1 puts the courtesy message before the music, and 2, the default, puts it after. With other
    // values, or when its file is missing, it is left out.
    int when = GetLineSetting(line, "HoldCourtesyWhen", 2);
    if (!FileExists(courtesy))
        when = 0;
    const std::string music = GetHoldFilename();
    int play = GetLineSetting(line, "HoldPlayAudio", 1);
    if (!FileExists(music))
        play = 0;
    // The courtesy message only accompanies music: if the music is turned off or its file is
    // missing, nothing is queued.
    if (!play)
        return;
    if (when == 1)
        QueueAudioFile(courtesy);
    QueueAudioFile(music);
    if (when == 2)
        QueueAudioFile(courtesy);
}

std::string CCallHandler::GetHoldFilename() const
{
    std::string music = m_host.GetSettings().GetConfigLineString(LineIndex(), "HoldFilename", "");
    if (music.empty())
        music = m_host.GetSettings().GetDefaultDirectory() + "/On-Hold Music.wav";
    return music;
}

void CCallHandler::KillHoldTimer()
{
    if (m_nHoldTimer) {
        m_pClock->StopTick(*this, m_nHoldTimer);
        m_nHoldTimer = 0;
    }
    // Reset even when no timer was running, so the return state and the countdown do not carry
    // over to the next hold.
    m_nHoldReturnState = -1;
    m_wHoldRepeatCountdown = 0xFFFF;
}

// --- Recording -------------------------------------------------------------------------------

int CCallHandler::InputAudioFile(const std::string& path, BOOL playBeep)
{
    if (m_pServers && m_pServers->HasOemServer()) {
        m_pServers->SetIRStatus(CCallServers::kIRRecording);
        m_pServers->DisplayIRInformation();
    }
    if (m_bIgnoreStreamRequests) {
        DeleteAudioFile();
        return 0;
    }
    // Kept in the member so that DeleteAudioFile can remove the file if the recording does not
    // start.
    m_strAudioFilename = path;
    DWORD maxSeconds = kNoLimitSeconds;
    std::string quality = m_host.GetSettings().GetDefaultRecordQuality();
    if (m_pActiveMailbox) {
        const MAILBOX_RECORD* record = m_pActiveMailbox->GetRecordPtr();
        // A limit counts only if it is turned on and is not zero; otherwise the recording may run
        // for 6000 seconds, which is 100 minutes. The mailbox's quality likewise replaces the
        // default only if it is not empty.
        if (record->bLimitMessageLength && record->wMaxMessageLength != 0)
            maxSeconds = record->wMaxMessageLength;
        if (!m_pActiveMailbox->GetRecordQuality().empty())
            quality = m_pActiveMailbox->GetRecordQuality();
    }
    QRVLine* line = m_host.GetKexoraLine();
    if (m_bCallScreening && !m_host.TestModemCap200000() && line) {
        // The user hears the caller again, at the level the prompts were silenced from.
        DWORD mode = 0;
        if (line->GetAudioMode(&mode) == QRV_OK && !(mode & QRVAUDIO_SPEAKER))
            (void)line->SetAudioMode(mode | QRVAUDIO_SPEAKER);
        (void)line->SetDeviceLevel(QRVAUDIO_SPEAKER, m_dwScreenedSpeakerLevel);
    }
    m_pStreamAudioIn = QRVWave::New(line);
    bool started = false;
    if (m_pStreamAudioIn && m_pStreamAudioIn->OpenRecord(
                                line, path, quality, maxSeconds, playBeep, kMessageSilence,
                                kMessageLeadSilence, kMessageThreshold, GetSafeHwnd()) == QRV_OK) {
        // A key the caller presses while speaking is not played back to whoever hears it.
        m_pStreamAudioIn->SetKeyTones(QRVWave::KeyTones::Cut);
        // Keys are ignored only while StartRecord runs. Afterwards they count again, because a
        // digit may end the recording, as StopAudioInput expects.
        m_bIgnoreDtmf = TRUE;
        started = m_pStreamAudioIn->StartRecord() == QRV_OK;
        m_bIgnoreDtmf = FALSE;
    }
    // Reached by each way of failing: no stream, a refused open or a refused start. The stream is
    // dropped, so IsStreamInProgress does not count it, and the file is removed.
    if (!started) {
        m_pStreamAudioIn.reset();
        DeleteAudioFile();
        return -1;
    }
    return 0;
}

int CCallHandler::StopAudioInput(BOOL wait)
{
    if (!m_pStreamAudioIn)
        return 0;
    // A recording that a digit ends keeps nothing of the digit's tone.
    if (m_bHandlingDtmf)
        (void)m_pStreamAudioIn->StopBeforeTone();
    else
        (void)m_pStreamAudioIn->Stop();
    if (wait)
        (void)WaitForStreamEnd(m_pStreamAudioIn);
    return 0;
}

BOOL CCallHandler::HoldsSound(const std::string& path)
{
    auto reader = kx::sound::SoundFileReader::open(path);
    // A file that cannot be opened counts as silent.
    if (!reader.ok())
        return FALSE;
    // Silent as the recorder hears silence: no frame rose above its threshold.
    kx::dsp::SilenceDetector detector(-10.0f * static_cast<float>(kMessageThreshold), 0, 0);
    kx::dsp::Frame frame{};
    // The last frame may be only partly filled, so just the n samples read are examined. Reading
    // stops at the first sound, and a silent file is read to its end.
    while (const std::size_t n = reader.value().read(frame)) {
        detector.process(std::span<const std::int16_t>(frame).first(n));
        if (detector.heardSound())
            return TRUE;
    }
    return FALSE;
}

void CCallHandler::DeleteAudioFile()
{
    if (!m_strAudioFilename.empty()) {
        QFile::remove(QString::fromStdString(m_strAudioFilename));
        DropIncomingNote(m_strAudioFilename);
    }
    // With the name cleared, a second call removes nothing.
    m_strAudioFilename.clear();
}

void CCallHandler::StopStreams()
{
    CCallWatch watch(*this);
    (void)StopFaxing(TRUE);
    // StopPaging works on this object, so it may run only if the handler is still there after the
    // fax was stopped.
    if (watch.HandlerLives())
        (void)StopPaging();
}

// Follows StopAudioOutput: having no stream is a success, and with the wait the handler may be
// gone on return. StopFaxOutput does the same for the sending side.
int CCallHandler::StopFaxInput(BOOL wait)
{
    if (!m_pStreamFaxIn)
        return 0;
    (void)m_pStreamFaxIn->Stop();
    if (wait)
        (void)WaitForStreamEnd(m_pStreamFaxIn);
    return 0;
}

int CCallHandler::StopFaxOutput(BOOL wait)
{
    if (!m_pStreamFaxOut)
        return 0;
    (void)m_pStreamFaxOut->Stop();
    if (wait)
        (void)WaitForStreamEnd(m_pStreamFaxOut);
    return 0;
}

BOOL CCallHandler::IsStreamInProgress() const
{
    // A stream that was stopped but has not yet reported its end still counts, because its pointer
    // is still set.
    return m_pStreamAudioIn || m_pStreamAudioOut || m_pStreamFaxIn || m_pStreamFaxOut ||
           m_pStreamPager;
}

BOOL CCallHandler::IsCallerOnLine() const
{
    const QRVLine* line = m_host.GetKexoraLine();
    return line && !line->IsOnHook();
}

// --- Waits -----------------------------------------------------------------------------------

template <class Stream> BOOL CCallHandler::WaitForStreamEnd(std::unique_ptr<Stream>& stream)
{
    // Only this window's messages: the stopped notice of a stream that was stopped arrives at
    // once, so the deadline is short.
    CCallWatch watch(*this);
    const bool ended =
        IsWindow() && WaitInCall(
                          WaitScope::OwnMessages, [&stream] { return !stream; },
                          DeadlineFor(std::chrono::milliseconds(0))) == kx::WaitResult::Satisfied;
    // The reference points into the handler, so it must not be read or abandoned once the handler
    // is gone.
    if (!watch.HandlerLives())
        return FALSE;
    if (ended)
        return TRUE;
    AbandonStream(stream);
    return FALSE;
}

kx::WaitResult CCallHandler::WaitInCall(WaitScope scope, const std::function<bool()>& condition,
                                        std::chrono::milliseconds deadline)
{
    // Taken before the wait's mark, so that it sees the handler go; the condition is not asked
    // once it has.
    CCallWatch self(*this);
    // The mark separates the watches that existed before this wait from those taken by code
    // running inside it. If watches 7 and 8 exist and the next serial is 9, the mark is 9: a move
    // flags 7 and 8, but not a watch 9 created during the wait.
    m_aWaitMarks.push_back(m_nNextWatchSerial);
    // A vanished handler ends the wait too, so Satisfied can also mean that it is gone. That is
    // why callers ask their watch before they believe the result.
    const auto holds = [&] { return !self.HandlerLives() || condition(); };
    const kx::WaitResult result = scope == WaitScope::OwnMessages
                                      ? kx::WaitUntilForWindow(GetSafeHwnd(), holds, deadline)
                                      : kx::WaitUntil(holds, deadline);
    // The marks belong to the handler and go with it. While it lives, nested waits end in reverse
    // order, so the last mark is this wait's own.
    if (self.HandlerLives())
        m_aWaitMarks.pop_back();
    return result;
}

void CCallHandler::NoteCallMoved()
{
    if (m_aWaitMarks.empty())
        return; // asked for by the code that runs, not by an event inside a wait
    // The innermost wait has the highest mark, so the code suspended in outer waits is flagged
    // along with it.
    const std::uint64_t mark = m_aWaitMarks.back();
    for (CCallWatch* watch : m_aWatches)
        if (watch->m_nSerial < mark)
            watch->m_bMoved = true;
}

template <class Stream> void CCallHandler::AbandonStream(std::unique_ptr<Stream>& stream)
{
    if (!stream)
        return;
    // Stopped and forgotten: its notice, should it come late, names a handle nobody owns.
    m_host.ReportError("A stream on the line did not report its end in time; it was stopped.");
    (void)stream->Stop();
    stream.reset();
}

std::chrono::milliseconds CCallHandler::DeadlineFor(std::chrono::milliseconds length) const
{
    return m_streamDeadline(length);
}

std::chrono::milliseconds CCallHandler::QueueLength(const std::string& queue) const
{
    std::chrono::milliseconds total{0};
    std::size_t start = 0;
    // For "a|b", of size 3, the passes start at 0 and 2, and the next start of 4 ends the loop. An
    // empty queue makes one pass with an empty path.
    while (start <= queue.size()) {
        std::size_t end = queue.find('|', start);
        if (end == std::string::npos)
            end = queue.size();
        // A file that cannot be opened, or has no rate, adds nothing; the rate test also prevents
        // a division by zero. 16000 frames at a rate of 8000 add 2000 ms.
        if (auto reader = kx::sound::SoundFileReader::open(queue.substr(start, end - start));
            reader.ok() && reader.value().fileRate() > 0)
            total += std::chrono::milliseconds(reader.value().fileFrames() * 1000 /
                                               reader.value().fileRate());
        start = end + 1;
    }
    return total;
}

// --- Settings --------------------------------------------------------------------------------

int CCallHandler::LineIndex() const
{
    // A direction other than kIncoming uses the outgoing line. The hold music and courtesy
    // settings follow this choice.
    return m_wCallDirection == kIncoming ? m_nIncomingLine : m_nOutgoingLine;
}

WORD CCallHandler::LanguageId() const
{
    return m_host.GetLanguageId();
}

bool CCallHandler::HasString(UINT id) const
{
    return m_host.GetResources().Current().HasString(id);
}

std::string CCallHandler::LoadString(UINT id) const
{
    // A missing string becomes empty text. QueueMessageStamp can still compare against it, since
    // it has ruled out an empty sender first.
    return m_host.GetResources().Current().LoadString(id).value_or(std::string());
}
