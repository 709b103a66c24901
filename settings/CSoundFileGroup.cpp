/*
 * Runs four controls of a page around one playback stream. OnButton sends a press to Play, Stop,
 * Browse or Record; m_pWave is set exactly while the group plays, and the button's caption changes
 * together with it. Browse and Record both end in PutPath. Paths are shortened by ShownName on
 * their way into the edit and completed by KeptName on their way out, so the two must stay each
 * other's reverse.
 */
#include "settings/CSoundFileGroup.h"

#include "app/CAppLine.h"
#include "app/CAppPaths.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialog.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/SetupIds.h"
#include "resources/module/StoreIds.h"
#include "settings/CRecordAudio.h"
#include "uisupport/FileUtils.h"
#include "uisupport/MessageBox.h"
#include "windows/FileDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

CSoundFileGroup::CSoundFileGroup(CDialog& page, const CSettingsApp& app, Controls controls)
    : m_page(page), m_app(app), m_controls(controls)
{
}

// The callback is asked on each use, as the owner may not exist yet when the group is made. An
// unset callback or a null answer gives the page.
CWnd* CSoundFileGroup::Owner() const
{
    CWnd* owner = m_owner ? m_owner() : nullptr;
    return owner ? owner : &m_page;
}

std::string CSoundFileGroup::Folder() const
{
    if (!m_strFolder.empty())
        return m_strFolder;
    return m_app.paths.GetDefaultDir();
}

// A null pointer, a list without an edit or another kind of widget is left as it is.
void CSoundFileGroup::SelectEditText(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
        combo->lineEdit()->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        text->selectAll();
        text->ensureCursorVisible();
    }
}

CSoundFileGroup::~CSoundFileGroup() = default;

bool CSoundFileGroup::FileExists(const CAppPaths& paths, const std::string& strName)
{
    if (strName.empty())
        return false;
    const QString name = QString::fromStdString(strName);
    // The name is tried as written first, so a relative one is looked up in the working directory
    // before the default one. A folder of that name does not count.
    if (QFileInfo(name).isFile())
        return true;
    // The parts are joined without a separator, so the default directory has to end in a slash.
    return QFileInfo(QString::fromStdString(paths.GetDefaultDir()) + name).isFile();
}

bool CSoundFileGroup::EditFileExists() const
{
    return FileExists(m_app.paths, m_page.GetDlgItemText(m_controls.edit));
}

std::string CSoundFileGroup::ShownName(const CAppPaths& paths, const std::string& strPath)
{
    const std::string dir = paths.GetDefaultDir();
    // With "/data/" as the default directory, "/data/a.wav" shows as "a.wav" and "/other/a.wav"
    // stays whole. A path equal to the directory also stays, since nothing would be left to show.
    if (dir.empty() || strPath.size() <= dir.size() || strPath.compare(0, dir.size(), dir) != 0)
        return strPath;
    return strPath.substr(dir.size());
}

std::string CSoundFileGroup::KeptName(const CAppPaths& paths, const std::string& strText)
{
    // Empty text stays empty, meaning no file, and does not turn into the bare directory. "a.wav"
    // becomes "/data/a.wav" in the example above.
    if (strText.empty() || strText.front() == '/')
        return strText;
    return paths.GetDefaultDir() + strText;
}

void CSoundFileGroup::SetFile(const std::string& strPath)
{
    m_page.SetDlgItemText(m_controls.edit, ShownName(m_app.paths, strPath));
}

std::string CSoundFileGroup::GetFile() const
{
    return KeptName(m_app.paths, m_page.GetDlgItemText(m_controls.edit));
}

BOOL CSoundFileGroup::OnButton(int id)
{
    if (id == m_controls.play) {
        if (IsPlaying())
            Stop();
        else
            Play();
        return TRUE;
    }
    if (id == m_controls.browse) {
        Browse();
        return TRUE;
    }
    if (id == m_controls.record) {
        Record();
        return TRUE;
    }
    return FALSE;
}

// The stream stays in a local until it has started. A failure on the way destroys it and leaves
// m_pWave and the caption untouched, so the group does not count as playing.
void CSoundFileGroup::Play()
{
    std::unique_ptr<QRVWave> wave = QRVWave::New(m_app.line.GetKexoraLine());
    if (!wave)
        return;
    // The page's window is given to the stream for its messages; the page passes them on to
    // OnStreamStopped.
    LONG result = wave->OpenPlaybackDevice(-1, GetFile(), 0, m_page.GetSafeHwnd());
    if (result == QRV_OK)
        result = wave->Play();
    if (result != QRV_OK) {
        // A computer without a sound device says so, rather than playing nothing.
        MessageBoxId(Owner(),
                     result == QRVERR_NO_DEVICE ? IDS_RA_NO_SOUND_DEVICE : IDS_RA_PLAY_FAILED, 0,
                     MB_OK | MB_ICONWARNING);
        return;
    }
    m_pWave = std::move(wave);
    // Kept before the caption is overwritten, because Stop may have to put it back.
    m_strPlayCaption = m_page.GetDlgItemText(m_controls.play);
    m_page.SetDlgItemText(
        m_controls.play,
        m_app.resources.Current().LoadString(IDS_SOUND_STOP).value_or(std::string()));
}

// Does nothing when no stream plays, so it can be called whenever the page closes or switches the
// group off.
void CSoundFileGroup::Stop()
{
    if (!m_pWave)
        return;
    m_pWave->Stop();
    m_pWave.reset();
    // The fixed string wins where one is set; if it cannot be loaded, the saved caption is used.
    const std::string caption = m_controls.stopCaptionId ? m_app.resources.Current()
                                                               .LoadString(m_controls.stopCaptionId)
                                                               .value_or(m_strPlayCaption)
                                                         : m_strPlayCaption;
    m_page.SetDlgItemText(m_controls.play, caption);
    m_strPlayCaption.clear();
}

bool CSoundFileGroup::OnStreamStopped(LPARAM handle)
{
    // A late message of a stream already stopped and deleted matches no live handle.
    if (!m_pWave || m_pWave->GetHandle() != handle)
        return false;
    Stop();
    return true;
}

void CSoundFileGroup::UpdateButtons(bool bOn, bool bIdle, bool bPlayAllowed)
{
    // Play stays enabled during playback even if the edit no longer names an existing file, since
    // the same button has to stop the stream.
    m_page.EnableDlgItem(m_controls.play, bOn && bPlayAllowed && (IsPlaying() || EditFileExists()));
    m_page.EnableDlgItem(m_controls.browse, bOn && bIdle);
    m_page.EnableDlgItem(m_controls.record, bOn && bIdle);
}

// Starts in the folder of the present file, or in Folder() when the path has none. A cancelled
// choice leaves the edit unchanged.
void CSoundFileGroup::Browse()
{
    std::string strPath = GetFile();
    std::string strDir;
    if (!GetDirectoryPart(strPath, strDir) || strDir.empty())
        strDir = Folder();
    std::string strChosen;
    // An owner that is not a widget window gives the file dialog no parent.
    auto* owner = dynamic_cast<CWidgetWnd*>(Owner());
    if (BrowseForFile(m_app.resources, owner ? owner->GetWidget() : nullptr, strDir,
                      IDS_SAVE_SOUND_FILTER, IDS_SOUND_BROWSE_TITLE, 10000, strChosen) &&
        !strChosen.empty())
        PutPath(strChosen);
}

// The folder, quality and prefix must be set before DoModal, which runs the whole recording.
void CSoundFileGroup::Record()
{
    CRecordAudio dlg(m_app, Owner());
    dlg.m_strDirectory = Folder();
    dlg.m_strRecordQuality =
        m_strQuality.empty() ? m_app.settings.GetDefaultRecordQuality() : m_strQuality;
    dlg.m_nSaveAsPrefixId = m_nSaveAsPrefixId;
    if (dlg.DoModal() == IDOK && !dlg.m_strFilename.empty())
        PutPath(dlg.m_strFilename);
}

void CSoundFileGroup::PutPath(const std::string& strPath)
{
    // Through the edit's change notification, the page counts it as a change.
    SetFile(strPath);
    SelectEditText(m_page.GetDlgItem(m_controls.edit));
}
