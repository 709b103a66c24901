#include "settings/CSoundFileGroup.h"

#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialog.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/StoreIds.h"
#include "settings/CRecordAudio.h"
#include "uisupport/FileUtils.h"
#include "windows/FileDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The default data directory, with its final "/".
std::string dataDir()
{
    const CKexApp* app = CKexApp::Current();
    return app ? app->GetDefaultDir() : std::string();
}

} // namespace

CSoundFileGroup::CSoundFileGroup(CDialog& page, Controls controls)
    : m_page(page), m_controls(controls)
{
}

CWnd* CSoundFileGroup::Owner() const
{
    CWnd* owner = m_owner ? m_owner() : nullptr;
    return owner ? owner : &m_page;
}

std::string CSoundFileGroup::Folder() const
{
    if (!m_strFolder.empty())
        return m_strFolder;
    return dataDir();
}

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

bool CSoundFileGroup::FileExists(const std::string& strName)
{
    if (strName.empty())
        return false;
    const QString name = QString::fromStdString(strName);
    if (QFileInfo(name).isFile())
        return true;
    const std::string dir = dataDir();
    return !dir.empty() && QFileInfo(QString::fromStdString(dir) + name).isFile();
}

bool CSoundFileGroup::EditFileExists() const
{
    return FileExists(m_page.GetDlgItemText(m_controls.edit));
}

std::string CSoundFileGroup::ShownName(const std::string& strPath)
{
    const std::string dir = dataDir();
    if (dir.empty() || strPath.size() <= dir.size() || strPath.compare(0, dir.size(), dir) != 0)
        return strPath;
    const std::string name = strPath.substr(dir.size());
    return name.find('/') == std::string::npos ? name : strPath;
}

std::string CSoundFileGroup::KeptName(const std::string& strText)
{
    if (strText.empty() || strText.find('/') != std::string::npos)
        return strText;
    return dataDir() + strText;
}

void CSoundFileGroup::SetFile(const std::string& strPath)
{
    m_page.SetDlgItemText(m_controls.edit, ShownName(strPath));
}

std::string CSoundFileGroup::GetFile() const
{
    return KeptName(m_page.GetDlgItemText(m_controls.edit));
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

void CSoundFileGroup::Play()
{
    const CKexApp* app = CKexApp::Current();
    std::unique_ptr<QRVWave> wave = QRVWave::New(app ? app->GetKexoraLine() : nullptr);
    if (!wave)
        return;
    if (wave->OpenPlaybackDevice(-1, GetFile(), 0, m_page.GetSafeHwnd()) != QRV_OK ||
        wave->Play() != QRV_OK)
        return;
    m_pWave = std::move(wave);
    m_strPlayCaption = m_page.GetDlgItemText(m_controls.play);
    m_page.SetDlgItemText(m_controls.play, CResourceModuleStack::Process()
                                               .Current()
                                               .LoadString(IDS_SOUND_STOP)
                                               .value_or(std::string()));
}

void CSoundFileGroup::Stop()
{
    if (!m_pWave)
        return;
    m_pWave->Stop();
    m_pWave.reset();
    const std::string caption = m_controls.stopCaptionId ? CResourceModuleStack::Process()
                                                               .Current()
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
    m_page.EnableDlgItem(m_controls.play, bOn && bPlayAllowed && (IsPlaying() || EditFileExists()));
    m_page.EnableDlgItem(m_controls.browse, bOn && bIdle);
    m_page.EnableDlgItem(m_controls.record, bOn && bIdle);
}

void CSoundFileGroup::Browse()
{
    std::string strPath = GetFile();
    std::string strDir;
    if (!GetDirectoryPart(strPath, strDir) || strDir.empty())
        strDir = Folder();
    std::string strChosen;
    auto* owner = dynamic_cast<CWidgetWnd*>(Owner());
    if (BrowseForFile(owner ? owner->GetWidget() : nullptr, strDir, IDS_SAVE_SOUND_FILTER,
                      IDS_SOUND_BROWSE_TITLE, 10000, strChosen) &&
        !strChosen.empty())
        PutPath(strChosen);
}

void CSoundFileGroup::Record()
{
    CRecordAudio dlg(Owner());
    dlg.m_strDirectory = Folder();
    dlg.m_strRecordQuality = m_strQuality.empty() ? kxhelpGetDefaultRecordQuality() : m_strQuality;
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
