/*
 * Runs a modal dialog around one wave stream and one take file. A non-null m_pWave means a stream
 * is under way, m_strFilename names the current take, and OK and Play are enabled by whether that
 * file exists. Record and Play both start through StartStream; the end comes back as a window
 * message to OnStreamStopped, which OnStop calls itself when the message stays out. OnOK and
 * OnCancel stop the stream first, because they go on to copy, return or delete the file it may be
 * writing.
 */
#include "settings/CRecordAudio.h"

#include "app/CAppLine.h"
#include "app/CAppPaths.h"
#include "app/WaveFormats.h"
#include "platform/file/CDurableFile.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVLine.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/registry/CProfileFile.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/MessageBeep.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "uisupport/CContextHelp.h"
#include "uisupport/FileUtils.h"
#include "uisupport/MessageBox.h"
#include "windows/FileDialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <chrono>
#include <cstdio>

namespace {

// The limit passed with a new recording: 6000 / 60 = 100 minutes.
constexpr DWORD kMaxRecordSeconds = 6000;
constexpr int kFileDialogHelpContext = 10000;
constexpr const char* kRecordDeviceKey = "RecordDevice";
constexpr const char* kHardwareSection = "HardwareOptions";
constexpr const char* kEnableHandsetEntry = "EnableHandset";
// A stream posts its end at once after Stop; the deadline only guards against a stream that
// never does, which would otherwise keep the dialog busy for good.
constexpr std::chrono::seconds kStopDeadline{10};

// The first match wins; -1 means that no item carries the value.
int FindItemData(const QComboBox* combo, int data)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == data)
            return i;
    return -1;
}

} // namespace

// The quality is preset here, so a caller can still replace it before the dialog opens.
CRecordAudio::CRecordAudio(const CSettingsApp& app, CWnd* pParent)
    : CContextHelpDialog(IDD_RECORD_AUDIO, pParent),
      m_strRecordQuality(app.settings.GetKexoraRecordQuality()), m_app(app)
{
}

// Defined here because destroying the unique_ptr needs the complete QRVWave, which the header only
// declares.
CRecordAudio::~CRecordAudio() = default;

const DWORD* CRecordAudio::GetHelpIds() const
{
    // Pairs of control id and help id, closed by a pair of zeros; static because the caller gets a
    // pointer to it.
    static const DWORD kHelpIds[] = {
        IDC_RA_DEVICE, HIDC_RA_DEVICE, IDC_RA_QUALITY, HIDC_RA_QUALITY, IDC_RA_PLAY, HIDC_RA_PLAY,
        IDC_RA_RECORD, HIDC_RA_RECORD, IDC_RA_STOP,    HIDC_RA_STOP,    0,           0};
    return kHelpIds;
}

DWORD CRecordAudio::GetLineCaps() const
{
    DWORD caps = 0;
    // The word is cleared again on failure, so that nothing a failed query may have left in it
    // counts as a capability.
    if (QRVLine* line = m_app.line.GetKexoraLine(); !line || line->GetModemCaps(&caps) != QRV_OK)
        caps = 0;
    return caps;
}

BOOL CRecordAudio::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    m_cbDevice = qobject_cast<QComboBox*>(GetDlgItem(IDC_RA_DEVICE));
    m_cbQuality = qobject_cast<QComboBox*>(GetDlgItem(IDC_RA_QUALITY));
    if (m_strDirectory.empty())
        m_strDirectory = m_app.settings.GetDefaultDirectory();
    FillDeviceList();
    FillQualityList();
    return TRUE;
}

void CRecordAudio::FillDeviceList()
{
    if (!m_cbDevice)
        return;
    m_cbDevice->clear();
    const CResourceModule& texts = m_app.resources.Current();
    // The sound card is added first and unconditionally, which makes index 0 a valid fallback
    // below.
    m_cbDevice->addItem(QString::fromStdString(texts.LoadString(IDS_RA_SOUND_CARD).value_or("")),
                        kDeviceSoundCard);
    // A missing entry reads as 1: the profile can only turn the handset off, and the line must
    // report one as well.
    const bool handsetEnabled =
        m_app.paths.GetProfile().GetProfileInt(kHardwareSection, kEnableHandsetEntry, 1) != 0;
    if (handsetEnabled && (GetLineCaps() & QRVCAP_TELEPHONE_HANDSET))
        m_cbDevice->addItem(QString::fromStdString(texts.LoadString(IDS_RA_HANDSET).value_or("")),
                            kDeviceHandset);
    const int stored = m_app.settings.GetConfigInt(kRecordDeviceKey, kDeviceSoundCard);
    // A stored 2 while no handset is listed gives -1, which is raised to 0, the sound card.
    m_cbDevice->setCurrentIndex(std::max(FindItemData(m_cbDevice, stored), 0));
}

void CRecordAudio::FillQualityList()
{
    if (!m_cbQuality)
        return;
    FillWaveFormatCombo(m_cbQuality);
    std::string systemDefault;
    GetDefaultWaveFormatName(systemDefault);
    // Candidates in order of preference; a name the combo does not list is passed over for the
    // next one.
    for (const std::string& name :
         {m_strRecordQuality, m_app.settings.GetKexoraRecordQuality(), systemDefault}) {
        const int index = m_cbQuality->findText(QString::fromStdString(name), Qt::MatchExactly);
        if (index >= 0) {
            m_cbQuality->setCurrentIndex(index);
            return;
        }
    }
    m_cbQuality->setCurrentIndex(m_cbQuality->count() > 0 ? 0 : -1);
}

int CRecordAudio::SelectedDevice() const
{
    // An empty combo yields 0 here, which the return below turns into the sound card.
    const int device = m_cbDevice ? m_cbDevice->currentData().toInt() : kDeviceSoundCard;
    // 1 is an old code of the sound card.
    return device == kDeviceHandset ? kDeviceHandset : kDeviceSoundCard;
}

int CRecordAudio::SelectedWaveDevice() const
{
    if (SelectedDevice() != kDeviceHandset)
        return -1;
    // With the handset chosen but no line open, the computer's device is used instead.
    QRVLine* line = m_app.line.GetKexoraLine();
    return line ? line->GetWaveDeviceId() : -1;
}

BOOL CRecordAudio::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_RA_RECORD:
            OnRecord();
            return TRUE;
        case IDC_RA_STOP:
            OnStop();
            return TRUE;
        case IDC_RA_PLAY:
            OnPlay();
            return TRUE;
        case ID_HELP:
            CContextHelp::ShowContext(HIDD_RECORD_AUDIO);
            return TRUE;
        default:
            break;
        }
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CRecordAudio::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSGID_QRV_STREAM_STOPPED)
        return OnStreamStopped(wParam, lParam);
    return CContextHelpDialog::WindowProc(message, wParam, lParam);
}

void CRecordAudio::OnRecord()
{
    const std::string quality =
        m_cbQuality ? m_cbQuality->currentText().toStdString() : m_strRecordQuality;
    // The old take goes before the new name is made, so if that fails no take is left and
    // StreamFailed disables OK and Play.
    DeleteTake();
    std::string path;
    if (!MakeUniqueFileName(path, m_strDirectory, "WAV")) {
        StreamFailed(QRVERR_NO_FILE, IDS_RA_RECORD_FAILED);
        return;
    }
    // Set before the start, because both the lambda and the check in StreamFailed read it.
    m_strFilename = path;
    const bool bStarted = StartStream(
        [&](QRVWave& wave) {
            const LONG opened = wave.OpenRecordDevice(SelectedWaveDevice(), m_strFilename, quality,
                                                      kMaxRecordSeconds, GetSafeHwnd());
            // The first failing step supplies the result, and recording is not started on a device
            // that did not open.
            return opened == QRV_OK ? wave.StartRecord() : opened;
        },
        IDS_RA_RECORD_FAILED);
    // Must follow StartStream, which clears the flag. OnStreamStopped uses it to choose between
    // the recording and the playback error text.
    m_bRecording = bStarted;
}

void CRecordAudio::OnPlay()
{
    StartStream(
        [&](QRVWave& wave) {
            const LONG opened =
                wave.OpenPlaybackDevice(SelectedWaveDevice(), m_strFilename, 0, GetSafeHwnd());
            return opened == QRV_OK ? wave.Play() : opened;
        },
        IDS_RA_PLAY_FAILED);
}

bool CRecordAudio::StartStream(const std::function<LONG(QRVWave&)>& start, UINT nFailureId)
{
    // The previous stream is released before the next is made, so that the two do not exist side
    // by side.
    m_pWave.reset();
    m_bRecording = false;
    m_pWave = QRVWave::New(m_app.line.GetKexoraLine());
    const LONG result = m_pWave ? start(*m_pWave) : QRVERR_FAILED;
    if (result != QRV_OK) {
        StreamFailed(result, nFailureId);
        return false;
    }
    ShowStreaming();
    return true;
}

void CRecordAudio::OnStop()
{
    if (!m_pWave)
        return;
    m_pWave->Stop();
    // OnStreamStopped ends the wait by dropping m_pWave. If that has not happened in time, the end
    // is carried out here with the stream's own handle, so that it passes the check there. A
    // message arriving later then finds no stream, or one with another handle, and is ignored.
    if (kx::WaitUntil([this] { return !m_pWave; }, kStopDeadline) != kx::WaitResult::Satisfied &&
        m_pWave)
        OnStreamStopped(QRV_REASON_DONE, m_pWave->GetHandle());
}

LRESULT CRecordAudio::OnStreamStopped(WPARAM reason, LPARAM handle)
{
    // The end of a stream this dialog has already let go of is not this stream's.
    if (!m_pWave || handle != m_pWave->GetHandle())
        return 0;
    // Kept for the error text, because the state is reset before the message box opens and lets
    // further messages in.
    const bool bRecording = m_bRecording;
    m_pWave.reset();
    m_bRecording = false;
    const BOOL bTake = !m_strFilename.empty() && FileExists(m_strFilename);
    EnableDlgItem(IDOK, bTake);
    EnableDlgItem(IDC_RA_RECORD, TRUE);
    EnableDlgItem(IDC_RA_PLAY, bTake);
    // Record is already enabled when it takes the focus, and Stop is disabled only afterwards, so
    // the focus does not rest on a disabled button.
    if (QWidget* stop = GetDlgItem(IDC_RA_STOP); stop && stop->hasFocus())
        GotoDlgCtrl(GetDlgItem(IDC_RA_RECORD));
    EnableDlgItem(IDC_RA_STOP, FALSE);
    if (reason == QRV_REASON_ERROR) {
        MessageBeep(MB_ICONWARNING);
        MessageBoxId(this, bRecording ? IDS_RA_DEVICE_FAILED : IDS_RA_PLAY_FAILED, 0,
                     MB_OK | MB_ICONWARNING);
    }
    return 0;
}

void CRecordAudio::StreamFailed(LONG result, UINT nMessageId)
{
    m_pWave.reset();
    m_bRecording = false;
    // A recording that could not start leaves no file; OK and Play follow what is there.
    const BOOL bTake = !m_strFilename.empty() && FileExists(m_strFilename);
    EnableDlgItem(IDOK, bTake);
    EnableDlgItem(IDC_RA_PLAY, bTake);
    MessageBeep(MB_ICONWARNING);
    // A missing sound device gets its own text in place of the caller's.
    MessageBoxId(this, result == QRVERR_NO_DEVICE ? IDS_RA_NO_SOUND_DEVICE : nMessageId, 0,
                 MB_OK | MB_ICONWARNING);
}

void CRecordAudio::ShowStreaming()
{
    EnableDlgItem(IDC_RA_STOP, TRUE);
    QWidget* record = GetDlgItem(IDC_RA_RECORD);
    QWidget* play = GetDlgItem(IDC_RA_PLAY);
    // The same order as at the end of a stream, mirrored: Stop is enabled, takes the focus, and
    // only then are the others disabled.
    if ((record && record->hasFocus()) || (play && play->hasFocus()))
        GotoDlgCtrl(GetDlgItem(IDC_RA_STOP));
    EnableDlgItem(IDOK, FALSE);
    EnableDlgItem(IDC_RA_RECORD, FALSE);
    EnableDlgItem(IDC_RA_PLAY, FALSE);
}

void CRecordAudio::OnOK()
{
    OnStop();
    // Without a take the dialog stays open.
    if (m_strFilename.empty() || !FileExists(m_strFilename))
        return;
    if (m_bAskFileName) {
        for (;;) {
            std::string path;
            // Leaving the file dialog returns to this dialog with the take kept; a failed save
            // reports and asks for a name again.
            if (!SaveFileAs(m_app.resources, GetWidget(), m_strDirectory, IDS_SAVE_SOUND_FILTER,
                            IDS_RA_SAVE_TITLE, kFileDialogHelpContext, path, m_nSaveAsPrefixId) ||
                path.empty())
                return;
            if (SaveTakeAs(path))
                break;
            MessageBoxId(this, IDS_RA_SAVE_FAILED, 0, MB_OK | MB_ICONWARNING);
        }
    }
    // Reached only once the take is accepted, so leaving the dialog by Cancel does not change the
    // remembered device.
    m_app.settings.SetConfigInt(kRecordDeviceKey, SelectedDevice());
    EndDialog(IDOK);
}

void CRecordAudio::OnCancel()
{
    OnStop();
    DeleteTake();
    EndDialog(IDCANCEL);
}

bool CRecordAudio::SaveTakeAs(const std::string& path)
{
    const QFileInfo target(QString::fromStdString(path));
    const QFileInfo take(QString::fromStdString(m_strFilename));
    // Canonical paths see through links and relative parts. They are empty for missing files,
    // hence the exists test. Without this branch, DeleteTake below would remove the very file just
    // saved.
    if (target.exists() && target.canonicalFilePath() == take.canonicalFilePath()) {
        m_strFilename = target.canonicalFilePath().toStdString();
        return true;
    }
    std::string temporary = "~";
    // Made in the target's folder, so that putting it in place stays within one file system.
    if (!MakeUniqueFileName(temporary, target.absolutePath().toStdString(), "TMP"))
        return false;
    if (CopyFileWithTimes(m_strFilename, temporary) != kFileOk)
        return false;
    if (!kx::PutInPlaceDurably(QString::fromStdString(temporary), QString::fromStdString(path),
                               kx::CDurableFile::Reporting::ByCaller)) {
        DeleteFilesMatching(temporary);
        return false;
    }
    // DeleteTake clears m_strFilename, so the new path can be assigned only after it.
    DeleteTake();
    m_strFilename = path;
    return true;
}

void CRecordAudio::DeleteTake()
{
    if (!m_strFilename.empty() && FileExists(m_strFilename))
        DeleteFilesMatching(m_strFilename);
    // Cleared even when the file was already gone, so that no stale path reaches the caller.
    m_strFilename.clear();
}
