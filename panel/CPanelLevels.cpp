/*
 * Carries the panel's level controls through to stored levels, redrawn controls and device values,
 * plays one sound file at a time, and answers two binary list requests. A new microphone or
 * speaker level is stored in the panel first, read back for the controls, and sent to the line
 * last, so it is kept even when there is no line. Playback state is the wave, its component and
 * the device number: PlayMessage sets them only once the wave runs, and StopMessagePlayback clears
 * them together, whether a key, a new message or the stream's own notice ends the sound. Requests
 * pass through Parse before anything is looked up.
 */
#include "panel/CPanelLevels.h"

#include "app/CAppLine.h"
#include "app/CAppMailboxes.h"
#include "calls/CCallState.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlLEDBar.h"
#include "panel/CControlPanel.h"
#include "panel/CControlSlider.h"
#include "panel/CControlToggleButton.h"
#include "panel/CControlVUMeter.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelOemServer.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/win/CWnd.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "store/CDocFile.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/CMailboxIndexEntry.h"
#include "store/CMessage.h"
#include "store/CTreeObject.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <utility>

namespace {

constexpr DWORD kMicrophoneDevice = 1;
constexpr DWORD kSpeakerDevice = 2;
// The video stack's volume range unless it gives its own.
constexpr DWORD kStackMaximum = 65535;
constexpr UINT kSpeakerBar = 5005;
constexpr UINT kSpeakerMeter = 5065;
constexpr UINT kSpeakerSlider = 5074;
constexpr UINT kMicrophoneBar = 5008;
constexpr UINT kMicrophoneMeter = 5066;
constexpr UINT kMicrophoneSlider = 5075;
constexpr UINT kTapeWheels = 5045;
constexpr UINT kPlayKey = 5041;
constexpr UINT kGreetingKey = 5042;
constexpr UINT kMessageKeys[] = {5041, 5039, 5038};
constexpr int kSoundCard = -1;
constexpr WORD kSoundCardDevice = 1;
constexpr WORD kTelephoneDevice = 2;
constexpr DWORD kCurrentMailbox = 0xFFFFFFFF;

// Builds the value low byte first, so neither the record's alignment nor the host's byte order
// matters: 01 02 00 00 gives 0x0201. The index is not checked here; callers compare the record's
// exact size first.
DWORD readDword(std::span<const BYTE> bytes, std::size_t at)
{
    return static_cast<DWORD>(bytes[at]) | (static_cast<DWORD>(bytes[at + 1]) << 8) |
           (static_cast<DWORD>(bytes[at + 2]) << 16) | (static_cast<DWORD>(bytes[at + 3]) << 24);
}

} // namespace

CPanelLevels::CPanelLevels(CPanelCommands& commands) : m_commands(commands) {}

CPanelLevels::~CPanelLevels() = default;

DWORD CPanelLevels::DeviceValue(int nPercent)
{
    // For 50 the half is 3276750 / 100 = 32767 (0x7FFF) and the result 0x7FFF7FFF; 100 gives
    // 0xFFFFFFFF. The largest product, 6553500, fits easily in 32 bits.
    const DWORD half = static_cast<DWORD>(std::clamp(nPercent, 0, 100)) * 65535u / 100u;
    return half | (half << 16);
}

void CPanelLevels::ShowLevel(int nLevel, UINT nBar, UINT nMeter, UINT nSlider)
{
    CControlPanel& panel = m_commands.Panel();
    // The cast gives null for a missing control and for one of another class under the same
    // number, so a layout may have any mix of the three.
    if (auto* bar = dynamic_cast<CControlLEDBar*>(panel.GetControl(nBar)))
        bar->SetValue(nLevel);
    if (auto* meter = dynamic_cast<CControlVUMeter*>(panel.GetControl(nMeter)))
        meter->SetValue(nLevel);
    if (auto* slider = dynamic_cast<CControlSlider*>(panel.GetControl(nSlider)))
        slider->SetValue(nLevel);
}

void CPanelLevels::SetMicrophoneLevel(int nLevel)
{
    CControlPanel& panel = m_commands.Panel();
    // -1 has to be tested before the clamp, which would turn it into 0 and silence the microphone.
    if (nLevel != -1) {
        nLevel = std::clamp(nLevel, 0, 100);
        panel.StoreMicVolume(nLevel);
    }
    // The level is read back from the panel, so a new level and a mere redraw with -1 take the
    // same path.
    ShowLevel(panel.GetMicVolume(), kMicrophoneBar, kMicrophoneMeter, kMicrophoneSlider);
    if (nLevel == -1)
        return;
    if (QRVLine* line = m_commands.App().line.GetKexoraLine())
        line->SetDeviceLevel(kMicrophoneDevice, DeviceValue(nLevel));
}

void CPanelLevels::SetSpeakerVolume(int nLevel)
{
    CControlPanel& panel = m_commands.Panel();
    if (m_commands.IsVideoBusy()) {
        // The call's sound is the video stack's; the panel's own level stays as it was.
        if (nLevel == -1)
            return;
        DWORD dwMinimum = 0, dwMaximum = kStackMaximum;
        CVideoPhoneSupport& video = panel.GetVideo();
        video.GetMarbekVolumeRange(dwMinimum, dwMaximum);
        // An empty or inverted range gives 0, since the unsigned subtraction would wrap round.
        // With the default range of 0 to 65535 a level of 50 becomes 65535 * 50 / 100 = 32767.
        video.SetMarbekVolume(dwMaximum <= dwMinimum
                                  ? 0
                                  : (dwMaximum - dwMinimum) *
                                        static_cast<DWORD>(std::clamp(nLevel, 0, 100)) / 100);
        return;
    }
    if (nLevel != -1) {
        nLevel = std::clamp(nLevel, 0, 100);
        panel.StoreSpeakerVolume(nLevel);
    }
    ShowLevel(panel.GetSpeakerVolume(), kSpeakerBar, kSpeakerMeter, kSpeakerSlider);
    if (nLevel == -1)
        return;
    if (QRVLine* line = m_commands.App().line.GetKexoraLine())
        line->SetDeviceLevel(kSpeakerDevice, DeviceValue(nLevel));
}

int CPanelLevels::GetSpeakerVolume() const
{
    CControlPanel& panel = m_commands.Panel();
    if (!m_commands.IsVideoBusy())
        return panel.GetSpeakerVolume();
    DWORD dwMinimum = 0, dwMaximum = kStackMaximum;
    CVideoPhoneSupport& video = panel.GetVideo();
    video.GetMarbekVolumeRange(dwMinimum, dwMaximum);
    // Besides an inverted range this keeps the division below from dividing by zero.
    if (dwMaximum <= dwMinimum)
        return 0;
    // The product is taken in 64 bits, so a large stack volume cannot overflow it, and the result
    // is capped at 100. Both directions round down: a stack volume of 32767 in the default range,
    // set for level 50, reads back as 49.
    return static_cast<int>(std::min<std::uint64_t>(
        std::uint64_t{video.GetMarbekVolume()} * 100 / (dwMaximum - dwMinimum), 100));
}

int CPanelLevels::GetMicrophoneLevel() const
{
    return m_commands.Panel().GetMicVolume();
}

void CPanelLevels::SetPlaybackVolume(int nLevel)
{
    // -1 has no special meaning here: like any value below the range it is stored as 0.
    m_commands.Panel().StorePlaybackVolume(std::clamp(nLevel, 0, 100));
}

void CPanelLevels::SetRecordingLevel(int nLevel)
{
    m_commands.Panel().StoreRecordingLevel(std::clamp(nLevel, 0, 100));
}

void CPanelLevels::ApplyRestoredLevels()
{
    const CControlPanel& panel = m_commands.Panel();
    // Restored levels take the same path as a change by the user, so the stored value, the
    // controls and the line's device agree afterwards.
    SetMicrophoneLevel(panel.GetMicVolume());
    SetPlaybackVolume(panel.GetPlaybackVolume());
    SetRecordingLevel(panel.GetRecordingLevel());
    SetSpeakerVolume(panel.GetSpeakerVolume());
}

int CPanelLevels::ControlValue(UINT nBar, UINT nMeter, int nFallback) const
{
    CControlPanel& panel = m_commands.Panel();
    // When a layout has both, the bar decides and the meter is not asked.
    if (auto* bar = dynamic_cast<CControlLEDBar*>(panel.GetControl(nBar)))
        return bar->GetValue();
    if (auto* meter = dynamic_cast<CControlVUMeter*>(panel.GetControl(nMeter)))
        return meter->GetValue();
    return nFallback;
}

void CPanelLevels::OnSpeakerStep(int nDirection)
{
    // During a video call the keys step the video stack's volume.
    if (m_commands.IsVideoBusy()) {
        CVideoPhoneSupport& video = m_commands.Panel().GetVideo();
        (void)(nDirection < 0 ? video.DecMarbekVolume() : video.IncMarbekVolume());
        return;
    }
    // This test must stay below the one for a running video call, or it could keep the keys from
    // reaching the video stack.
    if (m_commands.IsVideoPhone())
        return;
    // The step starts from what the bar or meter shows, or from the stored volume when the layout
    // has neither. With 40 shown, a step size of 5 and direction -1 it sets 35.
    const int nValue = ControlValue(kSpeakerBar, kSpeakerMeter, GetSpeakerVolume());
    SetSpeakerVolume(nValue + nDirection * m_commands.Panel().GetSpeakerStep());
}

void CPanelLevels::OnSpeakerSlider()
{
    if (m_commands.IsVideoBusy() || m_commands.IsVideoPhone())
        return;
    if (auto* slider = dynamic_cast<CControlSlider*>(m_commands.Panel().GetControl(kSpeakerSlider)))
        SetSpeakerVolume(slider->GetValue());
}

void CPanelLevels::OnMicrophoneStep(int nDirection)
{
    if (m_commands.IsVideoBusy() || m_commands.IsVideoPhone())
        return;
    // Without a microphone bar or meter the keys have nothing to step from.
    const int nValue = ControlValue(kMicrophoneBar, kMicrophoneMeter, -1);
    if (nValue < 0)
        return;
    SetMicrophoneLevel(nValue + nDirection * m_commands.Panel().GetMicrophoneStep());
}

void CPanelLevels::OnMicrophoneSlider()
{
    if (m_commands.IsVideoBusy() || m_commands.IsVideoPhone())
        return;
    if (auto* slider =
            dynamic_cast<CControlSlider*>(m_commands.Panel().GetControl(kMicrophoneSlider)))
        SetMicrophoneLevel(slider->GetValue());
}

// --- Playback ---------------------------------------------------------------------------------

int CPanelLevels::PlayMessage(const std::string& file, BOOL bSpin, CTreeObject* component)
{
    // Any setting other than 2 means the sound card, so an unknown number still gives a usable
    // choice.
    const WORD wDevice =
        m_commands.App().settings.GetConfigInt("PlaybackDevice", 1) == kTelephoneDevice
            ? kTelephoneDevice
            : kSoundCardDevice;
    // The earlier sound must end before the new state is set, since the stop also clears the
    // component and the device number. It stays ended even when the new file fails to open.
    StopMessagePlayback();
    QRVLine* line = m_commands.App().line.GetKexoraLine();
    auto wave = QRVWave::New(line);
    if (!wave)
        return -1;
    const HWND hPanel = m_commands.Panel().GetSafeHwnd();
    // With the telephone chosen but no line at hand, the file is opened on the sound card instead.
    const LONG opened = wDevice == kTelephoneDevice && line
                            ? wave->OpenPlaybackPhone(line->GetWaveDeviceId(), file, 0, hPanel)
                            : wave->OpenPlaybackDevice(kSoundCard, file, 0, hPanel);
    if (opened != QRV_OK)
        return opened;
    if (const LONG played = wave->Play(); played != QRV_OK)
        return played;
    // Ownership moves to the member only now: the error returns above destroy the wave with its
    // local pointer and leave IsPlaying FALSE.
    m_pPlaybackWave = std::move(wave);
    CControlPanel& panel = m_commands.Panel();
    if (bSpin && m_commands.App().settings.GetConfigInt("SpinTapeWheels", 1) != 0) {
        if (auto* wheels = dynamic_cast<CControlAnimation*>(panel.GetControl(kTapeWheels))) {
            wheels->SetPeriod(200);
            wheels->Start(TRUE, 1);
        }
        // The stop at the start has released the play key, so it is pressed again here.
        if (auto* play = dynamic_cast<CControlToggleButton*>(panel.GetControl(kPlayKey)))
            play->Check();
    }
    m_pPlayingComponent = component;
    m_wPlaybackDevice = wDevice;
    return 0;
}

std::optional<DWORD> CPanelLevels::GetPlaybackPosition(const CTreeObject* component) const
{
    // The test for a null component is needed because a sound played without one leaves
    // m_pPlayingComponent null, and the two would compare equal.
    if (!m_pPlaybackWave || !component || component != m_pPlayingComponent)
        return std::nullopt;
    return m_pPlaybackWave->GetPosition();
}

int CPanelLevels::StopMessagePlayback()
{
    // Remembered before the wave is reset, because the keys and wheels are put back on every call
    // but the OEM server hears only of a sound that was really there.
    const bool bWasPlaying = m_pPlaybackWave != nullptr;
    if (m_pPlaybackWave) {
        m_pPlaybackWave->Stop();
        m_pPlaybackWave->CloseRecord();
        // The wave is gone before the component and the OEM server are told, so IsPlaying already
        // answers FALSE inside their handlers.
        m_pPlaybackWave.reset();
    }
    m_wPlaybackDevice = 0;
    CControlPanel& panel = m_commands.Panel();
    for (UINT nID : {kPlayKey, kGreetingKey}) {
        if (auto* key = dynamic_cast<CControlToggleButton*>(panel.GetControl(nID)))
            key->Uncheck();
    }
    if (auto* wheels = dynamic_cast<CControlAnimation*>(panel.GetControl(kTapeWheels)))
        wheels->Stop();
    for (UINT nID : kMessageKeys) {
        if (CChildWnd* key = panel.GetControl(nID))
            key->EnableWindow(TRUE);
    }
    // The member is cleared before the call, so a handler that stops playback again finds no
    // component and is not told twice.
    if (CTreeObject* component = std::exchange(m_pPlayingComponent, nullptr))
        component->PlaybackStopped(0);
    if (CPanelOemServer* oem = m_commands.Oem(); oem && bWasPlaying)
        oem->OnPlaybackStopped();
    return 0;
}

int CPanelLevels::PausePlayback()
{
    // The wave is kept, so a paused sound still counts as playing for IsPlaying and
    // GetPlaybackPosition.
    if (m_pPlaybackWave)
        m_pPlaybackWave->Pause();
    return 0;
}

BOOL CPanelLevels::SwitchAudioDevice(WORD wDevice)
{
    // This comes before the check of the number, so asking for 0 while no device is set answers
    // TRUE.
    if (wDevice == m_wPlaybackDevice)
        return TRUE;
    if (wDevice != kSoundCardDevice && wDevice != kTelephoneDevice)
        return FALSE;
    if (m_pPlaybackWave) {
        if (wDevice == kSoundCardDevice)
            m_pPlaybackWave->SetOutputDevice(kSoundCard);
        else if (QRVLine* line = m_commands.App().line.GetKexoraLine())
            m_pPlaybackWave->SetOutputPhone(line->GetWaveDeviceId());
    }
    m_wPlaybackDevice = wDevice;
    return TRUE;
}

BOOL CPanelLevels::OnStreamStopped(LPARAM handle)
{
    if (!m_pPlaybackWave || m_pPlaybackWave->GetHandle() != handle)
        return FALSE;
    // A sound that ends by itself takes the same way out as a stopped one, so the keys, wheels and
    // component are handled alike.
    StopMessagePlayback();
    return TRUE;
}

// --- The mailbox-list request -----------------------------------------------------------------

std::optional<CPanelLevels::MailboxListRequest>
CPanelLevels::MailboxListRequest::Parse(std::span<const BYTE> bytes)
{
    // The exact size is checked first because the reads below reach up to byte 13 without a check
    // of their own.
    if (bytes.size() != kSize)
        return std::nullopt;
    MailboxListRequest request;
    request.dwTarget = readDword(bytes, 0);
    request.dwSelect = readDword(bytes, 4);
    request.dwLeaveOut = readDword(bytes, 8);
    request.wKind = static_cast<WORD>(bytes[12] | (bytes[13] << 8));
    if (request.wKind != 1 && request.wKind != 2)
        return std::nullopt;
    return request;
}

CPanelLevels::MailboxListAnswer
CPanelLevels::RetrieveMailboxes(const MailboxListRequest& request) const
{
    MailboxListAnswer answer;
    const DWORD dwSelect =
        request.dwSelect == kCurrentMailbox ? m_commands.GetShownMailboxId() : request.dwSelect;
    const CMailboxIndex* index = m_commands.App().mailboxes.GetMailboxIndex();
    if (!index)
        return answer;
    for (const auto& entry : index->GetEntries()) {
        if (entry->m_dwMailboxId == request.dwLeaveOut)
            continue;
        // The row is the number of items added so far, not the place in the index. With mailboxes
        // 0, 1 and 2, 1 left out and 2 selected, the answer is row 1. If the mailbox to select is
        // the one left out, nSelected stays -1.
        if (entry->m_dwMailboxId == dwSelect)
            answer.nSelected = static_cast<int>(answer.items.size());
        answer.items.emplace_back(entry->m_strName, entry->m_dwMailboxId);
    }
    return answer;
}

std::optional<CPanelLevels::MailboxListAnswer>
CPanelLevels::OnRetrieveMailboxes(std::span<const BYTE> record)
{
    const auto request = MailboxListRequest::Parse(record);
    if (!request)
        return std::nullopt;
    MailboxListAnswer answer = RetrieveMailboxes(*request);
    // Only a window of this process is filled, and only when it is the kind asked for.
    const auto* target =
        dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(HwndFromParam(LPARAM(request->dwTarget))));
    QWidget* widget = target ? target->GetWidget() : nullptr;
    if (auto* list = qobject_cast<QListWidget*>(widget); list && request->wKind == 1) {
        list->clear();
        for (const auto& [name, id] : answer.items) {
            auto* item = new QListWidgetItem(QString::fromStdString(name), list);
            // Qt::UserRole is also where a combo box's addItem keeps its data, so the id is read
            // the same way from both kinds of target.
            item->setData(Qt::UserRole, static_cast<uint>(id));
        }
        list->setCurrentRow(answer.nSelected);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && request->wKind == 2) {
        combo->clear();
        for (const auto& [name, id] : answer.items)
            combo->addItem(QString::fromStdString(name), static_cast<uint>(id));
        // A combo box may select its first item by itself while being filled; an answer of -1
        // takes that selection away again.
        combo->setCurrentIndex(answer.nSelected);
    }
    return answer;
}

std::optional<CPanelLevels::DocumentListRequest>
CPanelLevels::DocumentListRequest::Parse(std::span<const BYTE> bytes)
{
    // Only the length is checked. A record of another kind passes, and RetrieveDocuments answers
    // it with bEmpty, which empties the target list.
    if (bytes.size() != kSize)
        return std::nullopt;
    DocumentListRequest request;
    request.dwTarget = readDword(bytes, 4);
    request.dwKind = readDword(bytes, 12);
    return request;
}

CPanelLevels::DocumentListAnswer
CPanelLevels::RetrieveDocuments(const DocumentListRequest& request) const
{
    // The print jobs waiting to be sent are the documents of message 1 of the system mailbox.
    constexpr DWORD kJobMailbox = 0;
    constexpr DWORD kJobMessage = 1;
    DocumentListAnswer answer;
    // Set beforehand so that each early return below empties the list. A message that exists but
    // holds no documents clears the flag and leaves the list as it is.
    answer.bEmpty = true;
    if (request.dwKind != DocumentListRequest::kDocumentList)
        return answer;
    CMailboxDoc* mailbox = m_commands.App().mailboxes.OpenMailbox(kJobMailbox, TRUE);
    if (!mailbox)
        return answer;
    if (const CMessage* message = mailbox->FindMessage(kJobMessage)) {
        answer.bEmpty = false;
        for (const auto& child : message->GetChildList()) {
            if (auto* document = dynamic_cast<CDocFile*>(child.get()))
                answer.names.push_back(document->GetDocRecord().strName);
        }
    }
    // Pairs with the open above, which the earlier returns never got past. The names are copies,
    // so they outlive the mailbox.
    m_commands.App().mailboxes.CloseMailbox(kJobMailbox);
    return answer;
}

std::optional<CPanelLevels::DocumentListAnswer>
CPanelLevels::OnRetrieveDocuments(std::span<const BYTE> record)
{
    const auto request = DocumentListRequest::Parse(record);
    if (!request)
        return std::nullopt;
    DocumentListAnswer answer = RetrieveDocuments(*request);
    const auto* target =
        dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(HwndFromParam(LPARAM(request->dwTarget))));
    if (auto* list = qobject_cast<QListWidget*>(target ? target->GetWidget() : nullptr)) {
        if (answer.bEmpty)
            list->clear();
        for (const std::string& name : answer.names)
            list->addItem(QString::fromStdString(name));
    }
    return answer;
}
