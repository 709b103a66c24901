// CSoundFileGroup: a sound file edited on an options page: the file's edit, a Play/Stop button,
// Browse and Record.
//
// Play plays the file in the edit on the computer's sound device; the button then reads Stop, and
// a second press, the stream's end (the page passes its stream-stopped messages to
// OnStreamStopped), switching the group off or leaving the page stops it and gives the button its
// caption back: a fixed string, or the caption it had when playing started. A stream that cannot
// be made, opened or started leaves the group as it was, without a message. Browse and Record
// put a chosen or recorded file into the edit. The page decides when the group is on and
// recomputes its buttons (UpdateButtons) after every change.
#pragma once

#include "platform/base/WinTypes.h"
#include "settings/CSettingsApp.h"

#include <functional>
#include <memory>
#include <string>

class CDialog;
class CWnd;
class QRVWave;
class QWidget;

class CSoundFileGroup
{
public:
    struct Controls
    {
        int edit;
        int play;
        int browse;
        int record;
        // The Play caption after Stop: this string, or 0 for the caption it had before.
        UINT stopCaptionId;
    };

    CSoundFileGroup(CDialog& page, const CSettingsApp& app, Controls controls);
    ~CSoundFileGroup();
    CSoundFileGroup(const CSoundFileGroup&) = delete;
    CSoundFileGroup& operator=(const CSoundFileGroup&) = delete;

    const Controls& GetControls() const { return m_controls; }
    // The window that owns the group's dialogs (the page's sheet); the page while unset.
    std::function<CWnd*()> m_owner;
    // Where Browse starts when the file names no folder, and where Record puts the new file:
    // the default data directory while empty.
    std::string m_strFolder;
    // The recording's quality (the default record quality while empty) and the name prefix of
    // its save step (0: the dialog's own).
    std::string m_strQuality;
    UINT m_nSaveAsPrefixId = 0;

    // Selects the whole text of an edit and scrolls it into view.
    static void SelectEditText(QWidget* control);
    bool IsPlaying() const { return m_pWave != nullptr; }
    // The file exists as written or under the default data directory.
    static bool FileExists(const CAppPaths& paths, const std::string& strName);
    bool EditFileExists() const;
    // The group's file. The edit shows a file under the default data directory by its path
    // from there, and a path typed there that does not start at the root is taken from there.
    void SetFile(const std::string& strPath);
    std::string GetFile() const;
    // The same for any field that names a sound file.
    static std::string ShownName(const CAppPaths& paths, const std::string& strPath);
    static std::string KeptName(const CAppPaths& paths, const std::string& strText);

    // Play or Stop; FALSE when the button belongs to no group action of this group.
    BOOL OnButton(int id);
    void Stop();
    // TRUE when the stream was this group's (it is stopped then).
    bool OnStreamStopped(LPARAM handle);
    // Play while the group is on and its file exists (and `bPlayAllowed`); Browse and Record
    // while the group is on and `bIdle` (nothing of the page plays).
    void UpdateButtons(bool bOn, bool bIdle, bool bPlayAllowed = true);

private:
    void Play();
    void Browse();
    void Record();
    void PutPath(const std::string& strPath);

    CWnd* Owner() const;
    std::string Folder() const;

    CDialog& m_page;
    CSettingsApp m_app;
    Controls m_controls;
    std::unique_ptr<QRVWave> m_pWave;
    std::string m_strPlayCaption;
};
