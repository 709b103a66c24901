/*
 * Implements a message part built around one sound file: it stores the file's path and length,
 * plays it through the host, and copies or deletes the file along with the part. User commands
 * enter through OnCommand, which routes them to Open, Play, Stop or SaveFileAs and passes back
 * their result codes. Play sets m_bPlaying when the host reports a start, Stop and PlaybackStopped
 * clear it, and the destructor and DeleteFiles consult it before the part or its file goes away.
 * m_bExternalFile settles who owns the file, and cloning, upgrading and deletion all branch on it.
 */
#include "store/CAudio.h"

#include "platform/sound/SoundFileReader.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/ComponentFiles.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "store/StoreText.h"

#include <QFile>
#include <QFileInfo>

KX_IMPLEMENT_SERIAL(CAudio, 1)

namespace {
constexpr int kImageList = 1;
constexpr int kImage = 15;
constexpr DWORD kBytesPerSecond = 11025; // the estimate for files the sound library cannot read
} // namespace

CAudio::CAudio()
{
    CAudio::Refresh();
}

CAudio::CAudio(const COMPONENT_IDS& ids) : CMsgComponent(ids)
{
    CAudio::Refresh();
}

CAudio::~CAudio()
{
    // Play handed the host a pointer to this part, so playback has to end before the object is
    // gone.
    if (m_bPlaying)
        Stop();
}

CMsgComponent::TransportMasks CAudio::GetTransportMasks() const
{
    if (Context().Host().IsVoiceDeliveryEnabled())
        return {71, 0, 2};
    // Without voice delivery, bits 2 and 4 sit in the second mask; with it they join the first, 65
    // + 6 = 71, and the third mask becomes 2.
    return {65, 6, 0};
}

void CAudio::Serialize(CArchive& ar)
{
    CMsgComponent::Serialize(ar);
    if (ar.IsStoring()) {
        SerializePath(ar, m_strWaveFilename);
        // The length is stored in 16 bits, so 65535 seconds, a little over 18 hours, is the
        // longest that comes back unchanged.
        ar.WriteValues(static_cast<WORD>(m_nDuration), CArchive::WordOf(m_bExternalFile));
    } else {
        SerializePath(ar, m_strWaveFilename);
        m_nDuration = ar.ReadWord();
        // Trees up to version 2 hold no such word, and reading one there would consume the data
        // that follows; their sounds count as the store's own.
        m_bExternalFile = ar.GetLoadState().wTreeVersion > 2 ? ar.ReadWord() : 0;
    }
    Refresh();
}

void CAudio::ConvertUpgradedFiles()
{
    CMsgComponent::ConvertUpgradedFiles();
    // A sound attached from outside the store stays where the user keeps it.
    if (!m_bExternalFile)
        m_strWaveFilename =
            UpgradeComponentPath(UpgradeFoldersOf(Context()), m_strWaveFilename, "WAV");
    Refresh();
}

std::unique_ptr<CTreeObject> CAudio::Clone() const
{
    auto target = std::make_unique<CAudio>(m_Ids);
    CloneInto(*target);
    return target;
}

void CAudio::CloneInto(CTreeObject& target) const
{
    if (auto* audio = dynamic_cast<CAudio*>(&target)) {
        std::string path;
        if (storefiles::FileExists(m_strWaveFilename)) {
            if (m_bExternalFile) {
                path = m_strWaveFilename;
            } else if (const CMessage* message = GetMessage()) {
                // The copy gets its own file in the mailbox named in the message's header; a
                // copy that fails leaves it without one rather than naming a missing file.
                path = componentfiles::CopyIntoMailbox(Context(), message->GetHeader()->dwMailboxId,
                                                       m_strWaveFilename, "WAV")
                           .value_or(std::string());
            }
        }
        audio->m_strWaveFilename = path;
        audio->m_bExternalFile = m_bExternalFile;
        // Measures the target's own file, so the path must be assigned first.
        audio->UpdateDuration();
    }
    CMsgComponent::CloneInto(target);
}

BOOL CAudio::QueryCommand(UINT id, BOOL* enabled)
{
    switch (id) {
    case ID_COMPONENT_SAVE_AS:
        *enabled = storefiles::FileExists(m_strWaveFilename);
        return TRUE;
    case ID_SOUND_OPEN_FILE:
    case ID_SOUND_PLAY:
        *enabled = TRUE;
        return TRUE;
    case ID_SOUND_STOP:
        *enabled = m_bPlaying;
        return TRUE;
    default:
        return CMsgComponent::QueryCommand(id, enabled);
    }
}

void CAudio::Refresh()
{
    m_iImageList = kImageList;
    m_iImage = kImage;
    DescriptionChanged();
}

std::string CAudio::Describe() const
{
    return FormatStoreString(Context(), IDS_SOUND_DURATION, {FormatArg(m_nDuration)}, 32);
}

BOOL CAudio::OnCommand(UINT id, int* result)
{
    switch (id) {
    case ID_SOUND_OPEN_FILE:
        *result = Open();
        return TRUE;
    case ID_MESSAGE_OPEN:
    case ID_SOUND_PLAY:
        *result = Play();
        return TRUE;
    case ID_SOUND_STOP:
        *result = Stop();
        return TRUE;
    case ID_COMPONENT_SAVE_AS:
        *result = SaveFileAs();
        return TRUE;
    default:
        return CMsgComponent::OnCommand(id, result);
    }
}

void CAudio::UpdateDuration()
{
    DWORD seconds = 0;
    if (auto reader = kx::sound::SoundFileReader::open(m_strWaveFilename))
        seconds = reader.value().seconds();
    // Also covers a file that opened but reported zero seconds. The division rounds up: 11026
    // bytes give (11026 + 11024) / 11025 = 2 seconds, while an empty file stays at 0.
    if (seconds == 0 && storefiles::FileExists(m_strWaveFilename)) {
        const auto size = QFileInfo(QString::fromStdString(m_strWaveFilename)).size();
        seconds = static_cast<DWORD>((size + kBytesPerSecond - 1) / kBytesPerSecond);
    }
    m_nDuration = seconds;
    Refresh();
}

int CAudio::MissingFile()
{
    Context().User().PlayErrorSound();
    if (!Context().User().AskYesNo(IDS_MISSING_SOUND_FILE))
        return 1;
    // Both pointers are taken now because the removal below destroys this part; from there on only
    // these locals are used, and the callers return the result at once without touching a member.
    CMessage* message = GetMessage();
    CMailboxDoc* doc = GetHolderMailbox();
    if (doc == nullptr || message == nullptr)
        return 1;
    doc->RemoveComponent(this); // deletes this part
    if (message->CountDescendants(FALSE) == 0)
        doc->RemoveMessage(message);
    return 1;
}

int CAudio::Open()
{
    // Needs a living part, so it comes before MissingFile, which may delete this one.
    MarkMessageRead(TRUE);
    if (!storefiles::FileExists(m_strWaveFilename))
        return MissingFile();
    return componentfiles::OpenWithDesktop(m_strWaveFilename) ? 0 : 2;
}

int CAudio::Play()
{
    if (!storefiles::FileExists(m_strWaveFilename)) {
        MarkMessageRead(TRUE);
        return MissingFile();
    }
    switch (Context().Host().PlayMessage(m_strWaveFilename, this)) {
    case CStoreHost::Playback::Started:
        m_bPlaying = TRUE;
        MarkMessageRead(TRUE);
        break;
    case CStoreHost::Playback::NoSoundDevice:
        // Nobody heard it: it stays unread, and the user learns why there was no sound.
        Context().User().ShowWarning(IDS_RA_NO_SOUND_DEVICE);
        break;
    case CStoreHost::Playback::Failed:
        MarkMessageRead(TRUE);
        break;
    }
    // The code is 3 for each playback outcome; whether sound really started shows in m_bPlaying,
    // not in the result.
    return 3;
}

std::optional<DWORD> CAudio::GetPlaybackPosition() const
{
    if (!m_bPlaying)
        return std::nullopt;
    return Context().Host().GetPlaybackPosition(this);
}

int CAudio::Stop()
{
    // StopMessagePlayback names no part, so this check keeps a part that is not playing from
    // ending the playback of another one.
    if (!m_bPlaying)
        return 4;
    Context().Host().StopMessagePlayback();
    m_bPlaying = FALSE;
    return 0;
}

int CAudio::SaveFileAs()
{
    return SaveCopy(m_strWaveFilename, IDS_SAVE_SOUND_FILTER, {5, 6, true});
}

int CAudio::PrepareForTransmission(DWORD transports)
{
    if (!storefiles::FileExists(m_strWaveFilename))
        return -2;
    return CMsgComponent::PrepareForTransmission(transports);
}

void CAudio::ReportPrepareError(int code, DWORD transports)
{
    // These are equality tests, not bit tests: a request for both transports at once, 2 + 4 = 6,
    // goes to the base class.
    if (code == -1 && (transports == 2 || transports == 4)) {
        CStoreHost& host = Context().Host();
        Context().User().PlayErrorSound();
        Context().User().ShowWarningText(host.LoadString(IDS_CANNOT_SEND_SOUND));
        return;
    }
    CMsgComponent::ReportPrepareError(code, transports);
}

BOOL CAudio::ConfirmRemove()
{
    return AskYesNo(Context().Host().LoadString(IDS_REMOVE_SOUND));
}

void CAudio::DeleteFiles()
{
    // Playback ends before the file is removed, and also for an external sound, whose file is then
    // kept.
    if (m_bPlaying)
        Stop();
    if (m_bExternalFile)
        return;
    if (storefiles::FileExists(m_strWaveFilename))
        QFile::remove(QString::fromStdString(m_strWaveFilename));
}
