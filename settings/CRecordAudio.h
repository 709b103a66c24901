// CRecordAudio: the sound-recording dialog. The user records a sound into a new WAV file,
// listens to it and accepts it.
//
// It records and plays on the computer's microphone and speakers, or on the telephone handset of
// the product line where the line has one, through the media framework's wave stream. Each
// Record starts a new take in m_strDirectory (a generated eight-digit hexadecimal name) and
// deletes the previous one. While a stream runs only Stop is enabled; the stream's end
// (MSGID_QRV_STREAM_STOPPED, after Stop or by itself) enables Record, and Play and OK when the
// take exists. Stop waits for that end in a nested loop, so the dialog keeps working meanwhile.
//
// On OK with m_bAskFileName the user chooses a name: a take saved under its own name stays as it
// is; under another name it is copied to a temporary file beside the target and renamed over it,
// so that a failed copy leaves what lay at the target whole, and only then is the take deleted.
// Without m_bAskFileName OK returns the generated file, which the caller moves or keeps. Cancel
// deletes the take and returns an empty m_strFilename. The device chosen is remembered in the
// configuration value "RecordDevice".
//
// Callers: the setup wizard's greeting step, the mailbox and options pages with greetings, the
// phone panel's record-greeting command. Modal, made on the caller's stack.
#pragma once

#include "platform/base/WinTypes.h"
#include "settings/CSettingsApp.h"
#include "uisupport/CContextHelpDialog.h"

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QRVWave;

class CRecordAudio : public CContextHelpDialog
{
public:
    // The devices of the device list: their item data and the value "RecordDevice" stores.
    enum Device
    {
        kDeviceHandset = 2,
        kDeviceSoundCard = 3,
    };

    explicit CRecordAudio(const CSettingsApp& app, CWnd* pParent = nullptr);
    ~CRecordAudio() override;

    const DWORD* GetHelpIds() const override;

    // Input: on OK let the user choose the file's name and place.
    BOOL m_bAskFileName = TRUE;
    // Input: folder of the recording; empty is the default data directory.
    std::string m_strDirectory;
    // Output: path of the recording after IDOK; empty after IDCANCEL.
    std::string m_strFilename;
    // Input: quality to preselect (a sound-format name).
    std::string m_strRecordQuality;
    // Input: string id of the name prefix the save-as dialog proposes; 0 takes the dialog
    // string's own.
    UINT m_nSaveAsPrefixId = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The product line's capability word (QRVLine::GetModemCaps); 0 without a line.
    virtual DWORD GetLineCaps() const;

private:
    CSettingsApp m_app;
    void OnRecord();
    void OnPlay();
    void OnStop();
    LRESULT OnStreamStopped(WPARAM reason, LPARAM handle);

    void FillDeviceList();
    void FillQualityList();
    int SelectedDevice() const;
    // The device id the wave stream takes for the selected device: -1 the computer, else the
    // line's own wave device.
    int SelectedWaveDevice() const;
    // Makes the wave stream and lets start open and start it: TRUE when it runs.
    bool StartStream(const std::function<LONG(QRVWave&)>& start, UINT nFailureId);
    // A stream could not be made, prepared or started: it is dropped and the user told why.
    void StreamFailed(LONG result, UINT nMessageId);
    void ShowStreaming();
    // Puts the take at path (see the header comment); FALSE leaves the take and the target whole.
    bool SaveTakeAs(const std::string& path);
    void DeleteTake();

    QComboBox* m_cbDevice = nullptr;
    QComboBox* m_cbQuality = nullptr;
    std::unique_ptr<QRVWave> m_pWave;
    bool m_bRecording = false;
};
