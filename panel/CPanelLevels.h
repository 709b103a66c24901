// CPanelLevels: the user's audio levels, message playback and the mailbox-list request.
//
// The panel owns the microphone level and the speaker volume (0 to 100): they go to the product
// line's devices (1 microphone, 2 speaker) as a 32-bit value whose two halves both hold
// p * 65535 / 100, and show on the level bars, meters and sliders of the layout. During a video
// call the speaker volume is the video stack's, which the speaker keys step; the sliders and the
// microphone keys then do nothing, and the panel's own levels stay as they were. Playback and
// recording levels are only kept. Messages play on the sound card or the line's telephone device
// with the tape wheels spinning; a second playback stops the first, and a stopped notice is
// matched by the stream's handle, so a late one of a wave already gone is ignored.
//
// Client programs ask, through the dialog server, for a list of mailboxes. The request arrives
// as bytes that are checked for length and kind before anything is read; the answer goes back by
// value, and only a list or combo box of this process, found by its handle, is filled.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CPanelCommands;
class CTreeObject;
class QRVWave;

class CPanelLevels
{
public:
    // The mailbox-list request: the target window, the mailbox to select (-1: the panel's),
    // a mailbox to leave out, and the kind (1 list box, 2 combo box).
    struct MailboxListRequest
    {
        static constexpr std::size_t kSize = 14;
        DWORD dwTarget = 0;
        DWORD dwSelect = 0;
        DWORD dwLeaveOut = 0;
        WORD wKind = 0;
        // Nullopt for a record of another length or of an unknown kind.
        static std::optional<MailboxListRequest> Parse(std::span<const BYTE> bytes);
    };
    struct MailboxListAnswer
    {
        std::vector<std::pair<std::string, DWORD>> items; // name, mailbox id
        int nSelected = -1;
    };

    // The document-list request: the target list box and the kind (4: the document list); the
    // record's first and third fields are not used.
    struct DocumentListRequest
    {
        static constexpr std::size_t kSize = 16;
        static constexpr DWORD kDocumentList = 4;
        DWORD dwTarget = 0;
        DWORD dwKind = 0;
        // Nullopt for a record of another length.
        static std::optional<DocumentListRequest> Parse(std::span<const BYTE> bytes);
    };
    // The names to add to the list, or bEmpty: the list is emptied instead.
    struct DocumentListAnswer
    {
        std::vector<std::string> names;
        bool bEmpty = false;
    };

    explicit CPanelLevels(CPanelCommands& commands);
    ~CPanelLevels();

    // The device value of a level: p * 65535 / 100 in both halves.
    static DWORD DeviceValue(int nPercent);

    // -1 only shows the stored level again.
    void SetMicrophoneLevel(int nLevel);
    void SetSpeakerVolume(int nLevel);
    int GetSpeakerVolume() const;
    int GetMicrophoneLevel() const;
    void SetPlaybackVolume(int nLevel);
    void SetRecordingLevel(int nLevel);
    // The four levels the panel restored, applied as its creation does: microphone, playback,
    // recording, speaker.
    void ApplyRestoredLevels();

    // The speaker and microphone keys and sliders.
    void OnSpeakerStep(int nDirection);
    void OnSpeakerSlider();
    void OnMicrophoneStep(int nDirection);
    void OnMicrophoneSlider();

    // Playback. The component, when given, is told when its sound stops. 0 (QRV_OK) when it
    // started, else the media framework's error (QRVERR_NO_DEVICE without a sound device).
    int PlayMessage(const std::string& file, BOOL bSpin, CTreeObject* component);
    int StopMessagePlayback();
    int PausePlayback();
    BOOL SwitchAudioDevice(WORD wDevice);
    BOOL IsPlaying() const { return m_pPlaybackWave != nullptr; }
    // How much of the component's sound has played, in milliseconds; none when the component's
    // sound is not the one playing.
    std::optional<DWORD> GetPlaybackPosition(const CTreeObject* component) const;
    WORD GetPlaybackDevice() const { return m_wPlaybackDevice; }
    // The playback stream's stopped notice; FALSE when the handle is not the playback's.
    BOOL OnStreamStopped(LPARAM handle);

    // The mailbox-list request: the answer, and the target filled when it is a list or combo box
    // of this process. Nullopt (nothing changes) for a bad record.
    std::optional<MailboxListAnswer> OnRetrieveMailboxes(std::span<const BYTE> record);
    MailboxListAnswer RetrieveMailboxes(const MailboxListRequest& request) const;
    // The document-list request: the documents of message 1 of mailbox 0, added to the target
    // when it is a list box of this process. Nullopt (nothing changes) for a bad record.
    std::optional<DocumentListAnswer> OnRetrieveDocuments(std::span<const BYTE> record);
    DocumentListAnswer RetrieveDocuments(const DocumentListRequest& request) const;

private:
    int ControlValue(UINT nBar, UINT nMeter, int nFallback) const;
    void ShowLevel(int nLevel, UINT nBar, UINT nMeter, UINT nSlider);

    CPanelCommands& m_commands;
    std::unique_ptr<QRVWave> m_pPlaybackWave;
    CTreeObject* m_pPlayingComponent = nullptr;
    WORD m_wPlaybackDevice = 0;
};
