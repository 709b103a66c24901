// CControlPanel: the phone panel, the on-screen telephone the user always sees.
//
// A borderless top-level window whose look is the current skin: each layout of the skin (a
// template in pixels, a background bitmap, accelerators, an optional REGION, corner and meter
// strings) places the panel's skinned controls, gives the window its shape and paints its
// background. The panel creates the controls of all the skin's layouts at once, hidden, and shows
// those of the current layout; a layout switch keeps an anchor control or the right edge in
// place and keeps the window on the screen; the window's shape is set on its native window. A skin
// change (WM_USER with the skin's name as an atom) keeps the controls both skins use, with their
// state.
//
// The application makes the panel after opening the message store; the constructor starts a
// first run (no mailbox yet) and the window's creation restores the saved state (the user values
// under "\ControlPanel") and opens the first mailbox through the application's mailbox manager.
// SaveState writes the state back. The call handler, not the panel, is the main window.
//
// The controls report to the panel through WM_NOTIFY and the accelerators through WM_COMMAND;
// both go to the command sink that the panel's command table installs. The tray icon lives from
// creation to destruction and reports its clicks as WM_USER+205.
//
// Split by concern: CControlPanel.cpp (life and saved state), CControlPanelLayout.cpp (layouts,
// shape, painting, skin change), CControlPanelControls.cpp (controls, their set-up, tooltips).
#pragma once

#include "panel/CPanelApp.h"
#include "panel/CVideoPanel.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"

#include <QRect>
#include <QRegion>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CChildWnd;
class CDialogTemplateReader;
class CMailboxDoc;
class CMsgAddress;
class CPanelAddressList;
class CPanelCallDisplay;
class CPanelCallControl;
class CPersistentDialStatusDlg;
class CPowerEvents;
class CTrayIcon;
class CVPUsers;
class CVideoPhoneSupport;
class QObject;
class QImage;
class QShortcut;

// The current layout's value while no layout is shown (-96 as unsigned).
inline constexpr UINT kNoLayout = static_cast<UINT>(-96);
inline constexpr UINT kPhoneLayout = 6000;
inline constexpr UINT kVoiceMailLayout = 6100;
// The message that asks the panel to change its skin: lParam is a global atom with the skin's
// name, which the panel deletes in every case.
inline constexpr UINT WM_PANEL_CHANGESKIN = WM_USER;
// The tray icon's clicks: wParam the icon's id (100), lParam the mouse message.
inline constexpr UINT WM_PANEL_TRAYNOTIFY = WM_USER + 205;
inline constexpr UINT kTrayIconId = 100;

class CControlPanel : public CWidgetWnd, public CVideoPanel
{
public:
    // Starts the first run when the index has no mailbox: "AutoRunSetupWizard" becomes 1 and the
    // first mailbox is made. The store must be open (CKexApp::OpenMessageStore).
    explicit CControlPanel(const CPanelApp& app);
    ~CControlPanel() override;

    // Creates the window (hidden). Fails when the skin cannot be used or no mailbox opens.
    [[nodiscard]] kx::Result<void, kx::WinError> Create();

    // --- Layouts (CControlPanelLayout.cpp) -----------------------------------------------------
    void SetLayout(UINT nLayout, UINT nAnchorId);
    void SwitchLayout(UINT nFamily, UINT nAnchorId);
    UINT GetCurrentLayout() const { return m_nCurrentLayout; }
    BOOL IsVoiceMailLayout() const;
    BOOL IsAdvancedCpi() const;
    BOOL CalcWindowRegion(QRegion& region, const QRect& client);
    int GetSpeakerStep() const { return m_nSpeakerStep; }
    int GetMicrophoneStep() const { return m_nMicrophoneStep; }
    const QRect& GetCaptionRect() const { return m_captionRect; }
    // The window's shape, as the current layout made it.
    const QRegion& GetWindowShape() const { return m_windowShape; }
    // String k of a layout: (layout * 100 + 2000 + k) modulo 65536.
    static UINT LayoutStringId(UINT nLayout, UINT k);

    // --- Controls (CControlPanelControls.cpp) --------------------------------------------------
    BOOL CreateCpiControls();
    BOOL DestroyCpiControls();
    CChildWnd* GetControl(UINT nID) const;
    std::size_t GetControlCount() const { return m_controls.size(); }
    // The whole panel painted again: at the next paint, or at once. The panel keeps the picture
    // of its background with the controls over it, and a paint copies it: what a control
    // reports as changed (its invalidation, showing, hiding, moving) is painted into it first,
    // and a new background (a layout, a skin) draws it again whole. A control whose look
    // changes must therefore invalidate itself.
    void Invalidate();
    void Repaint();
    void EnableToolTips();
    void UpdateRedialToolTip();

    // --- State (CControlPanel.cpp) -------------------------------------------------------------
    void SaveState();
    // Adds the tray icon (where the local value "SupportTrayIcon" is not 0) or removes it;
    // FALSE when nothing was shown or removed.
    BOOL ShowTrayIcon(BOOL bAdd);
    const CTrayIcon* GetTrayIcon() const { return m_pTrayIcon.get(); }
    CMailboxDoc* GetCurrentMailbox() const { return m_pCurrentMailbox; }
    // The mailbox the panel shows from now on; the caller has opened it for the panel and
    // released the one shown before.
    void SetCurrentMailbox(CMailboxDoc* mailbox, DWORD dwId)
    {
        m_pCurrentMailbox = mailbox;
        m_dwCurrentMailboxId = dwId;
    }
    const CMsgAddress* GetRedialAddress() const { return m_pRedialAddress.get(); }
    // The redial address becomes a copy of the address (it is made when missing) and the redial
    // key's tooltip follows.
    void SetRedialAddress(const CMsgAddress& address) override;
    int GetAlphabetTab() const { return m_nAlphabetTab; }
    void SetAlphabetTab(int nTab) { m_nAlphabetTab = nTab; }
    // The levels and switches the panel saves with its state.
    int GetMicVolume() const { return m_iMicVolume; }
    int GetSpeakerVolume() const { return m_iSpkrVolume; }
    int GetPlaybackVolume() const { return m_iPlaybackVolume; }
    int GetRecordingLevel() const { return m_iRecordingLevel; }
    void StoreMicVolume(int n) { m_iMicVolume = n; }
    void StoreSpeakerVolume(int n) { m_iSpkrVolume = n; }
    void StorePlaybackVolume(int n) { m_iPlaybackVolume = n; }
    void StoreRecordingLevel(int n) { m_iRecordingLevel = n; }
    BOOL GetDoNotDisturb() const { return m_bDoNotDisturb; }
    void StoreDoNotDisturb(BOOL on) { m_bDoNotDisturb = on; }
    // The error text restored from "LastError" at creation (empty without an error log).
    const std::string& GetRestoredErrorText() const { return m_strErrorText; }
    // The panel's registration with the phone book, made at creation; 0 without one.
    WORD GetAddressBookId() const;
    // The phone-book entries of the address list 5095.
    CPanelAddressList& GetAddressList() const { return *m_pAddressList; }

    // The panel's command table: control notifications (id, code) and commands (id).
    using NotifySink = std::function<void(UINT nID, UINT nCode)>;
    using CommandSink = std::function<void(UINT nID)>;
    void SetCommandSinks(NotifySink notify, CommandSink command);
    // Window messages the panel itself does not handle go to this sink first; nullopt lets them
    // pass on.
    using MessageSink = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;
    void SetMessageSink(MessageSink sink) { m_message = std::move(sink); }

    // The list windows' classes ("KexoraMessageWindow", "KexoraAddressWindow") are made by the
    // message windows through this factory; without it their items give no control.
    using ListWindowFactory = std::function<std::unique_ptr<CChildWnd>(
        const QString& strClass, const QRect& rect, HWND parent, UINT nID)>;
    static void SetListWindowFactory(ListWindowFactory factory);

    // --- Closing, session end and power (CControlPanelClose.cpp) -------------------------------
    // The call handler's side and the call switches' side, installed by start-up and by the
    // panel's command code; null while there is none.
    void SetCallControl(CPanelCallControl* pCalls) { m_pCalls = pCalls; }
    void SetCallDisplay(CPanelCallDisplay* pDisplay) { m_pCallDisplay = pDisplay; }
    // Called on every ring: a ring while suspended keeps the call at the resume.
    void NoteRingDuringSuspend();
    BOOL IsSuspended() const { return m_bSuspended; }
    BOOL IsRingDuringSuspend() const { return m_bRingDuringSuspend; }

    // --- Window behaviour (CControlPanelWindow.cpp) --------------------------------------------
    void SetTopMost(BOOL bTopMost);
    void LoadTopMost();
    BOOL IsTopMost() const { return m_bTopMost; }
    // HTNOWHERE outside the client area, HTSYSMENU in the caption's left square, HTCAPTION in the
    // rest of the caption, HTCLIENT elsewhere.
    UINT HitTest(const QPoint& client) const;
    BOOL IsSystemMenuPending() const { return m_bSystemMenuPending; }
    // Whether a window command (40219, 40220, 40225, 40226, 40227) is enabled now.
    BOOL IsWindowCommandEnabled(UINT nID) const;
    // The panel's (control id, help context id) pairs, ended by 0, 0.
    static const DWORD* GetHelpIds();

    // --- Automatic redial (CControlPanelRedial.cpp) --------------------------------------------
    BOOL UpdatePersistentDial(int nReason);
    BOOL CheckPersistentDial();
    BOOL IsPersistentDialActive() const { return m_bPersistentDialActive; }
    BOOL EndPersistentDial();
    // A call from the panel is being placed: its outcome decides whether to redial.
    void NotePanelCallPlaced() { m_nPersistentDialState = 1; }
    // The line reports the panel's call connected.
    void OnPanelCallConnected();
    int GetPersistentDialState() const { return m_nPersistentDialState; }
    int GetPersistentDialAttempt() const { return m_nPersistentDialAttempt; }
    CPersistentDialStatusDlg* GetPersistentDialDlg() const { return m_pPersistentDialDlg.get(); }

    // --- Video phone (CControlPanelVideo.cpp) --------------------------------------------------
    // Loads the video stack; the application calls it once after the window exists.
    void InitVideoSupport();
    CVideoPhoneSupport& GetVideo() const { return *m_pVideo; }
    CVPUsers& GetVPUsers() const { return *m_pVPUsers; }

    // CVideoPanel.
    CWnd* GetPanelWnd() override { return this; }
    void EnablePanel(BOOL bEnable) override;
    void ShowVideoKeys(BOOL bOn) override;
    void EnableCallKey(BOOL bEnable) override;
    void ShowInternetMode(BOOL bOn) override;
    BOOL IsHandsFreeShown() const override;
    void ShowHandsFree(BOOL bOn) override;
    void SetHandsFree(BOOL bOn) override;
    void OnHandsFree() override;
    BOOL IsMuted() const override;
    BOOL IsMuteShown() const override;
    void ShowMute(BOOL bOn) override;
    void SetMute(BOOL bMute) override;
    BOOL IsDoNotDisturb() const override { return m_bDoNotDisturb; }
    void SetStatusText(UINT nStringId) override;
    void UpdateCallDuration() override;
    void ResetCallTimer() override;
    void Ring() override;
    void StopRing() override;
    void BringToFront() override;
    int GetSpeakerLevel() const override { return m_iSpkrVolume; }
    int GetMicrophoneLevel() const override { return m_iMicVolume; }
    int GetCallStateId() const override;
    BOOL IsRecentRing() const override;
    void EndCallHandlerVideo() override;
    int GetVideoLineIndex() const override;
    void NotifyToPM(int nEvent) override;
    int RunUserDirectory(BOOL& bReceiveCalls) override;
    int RunVideoCallDialog(CallTexts& texts) override;
    int RunVideoDialPrompt() override;
    int RunVideoAnswerPrompt() override;
    int RunForegroundQuestion(const std::string& text) override;
    void RunForegroundNotice(const std::string& text) override;
    BOOL IsForegroundQuestionShown() const override { return m_pIncomingCallDlg != nullptr; }
    BOOL IsForegroundNoticeShown() const override { return m_pNoticeDlg != nullptr; }
    void CancelForegroundQuestion() override;
    void CancelForegroundNotice() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Life and state.
    void LoadMailboxes();
    int OnCreate();
    void OnDestroy();
    void RestoreLevels();
    void RestoreWindowPosition(UINT& nFamily);
    BOOL OpenFirstMailbox();
    void RestoreRedialAddress();

    // Layouts.
    void HideChildControls(UINT nLayout);
    void ShowChildControls(UINT nLayout);
    void InitializeChildBackgrounds();
    void ReadMeterStrings(UINT nLayout);
    void InstallAccelerators(UINT nLayout);
    void OnPaint(QPainter& dc);
    // The kept picture drawn again whole at the next paint: its background is new.
    void RedrawPicture();
    // The layout's picture to the controls that draw their piece of it, once they show.
    void GiveOutBackgrounds(const QImage& background);
    void PaintControls(QPainter& dc);
    LRESULT OnChangeSkin(LPARAM lParam);
    const QImage& Background();
    void MoveWindowTo(const QRect& rect);
    void SetWindowShape(const QRegion& region);
    QRect WindowRect() const;

    // Controls.
    BOOL CreateTemplateControls(UINT nLayout);
    BOOL CreateCpiControl(const QString& strClass, const QRect& rect, UINT nID);
    BOOL InitializeCpiControls();
    void InitializeListWindows();
    void InitializeToolTips();
    BOOL DestroyTemplateControls(UINT nLayout);
    BOOL RemoveForeignControls();
    void PurgeControls();
    void SetControlFont(UINT nID, int nFont);

    // Closing, session end and power.
    LRESULT OnClose();
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL bEnding);
    LRESULT OnPowerBroadcast(WPARAM event, LPARAM data);
    BOOL IsCloseKeyDisabled() const;
    BOOL AskToEndCalls();
    void ClosePopups();
    void HangUpCall();
    void ConnectSessionEvents();

    // Window behaviour.
    LRESULT OnSysCommand(UINT nCommand, const QPoint& cursor);
    BOOL OnWindowCommand(UINT nID);
    void OnNcLButtonDown(UINT nHit, const QPoint& screen);
    void OnNcLButtonUp(UINT nHit, const QPoint& screen);
    void OnLButtonDown(const QPoint& client);
    void OnHelp(UINT nControlId);
    void OnDropFiles(const std::vector<std::string>& paths);
    void ShowPanelMenu(bool bAtSystemBox, const QPoint& cursor);
    void ReleaseSystemKey();
    BOOL HasTutorial() const;
    void InstallWindowEvents();

    CPanelApp m_app;
    std::unique_ptr<CMsgAddress> m_pRedialAddress;
    CMailboxDoc* m_pCurrentMailbox = nullptr;
    DWORD m_dwCurrentMailboxId = 0;
    BOOL m_bTopMost = FALSE;
    BOOL m_bDoNotDisturb = FALSE;
    int m_nAlphabetTab = 26;
    std::unique_ptr<CPanelAddressList> m_pAddressList;
    int m_iMicVolume = -1;
    int m_iPlaybackVolume = -1;
    int m_iRecordingLevel = -1;
    int m_iSpkrVolume = -1;
    std::string m_strErrorText;
    std::unique_ptr<CTrayIcon> m_pTrayIcon;

    UINT m_nCurrentLayout = kNoLayout;
    int m_nSpeakerStep = 10;
    int m_nMicrophoneStep = 10;
    BOOL m_bBackgroundsPending = TRUE;
    std::vector<UINT> m_pendingBackgrounds;
    QRect m_captionRect;
    QRegion m_windowShape;
    std::vector<QShortcut*> m_accelerators;
    // The background of the current layout, converted once per layout and skin.
    std::unique_ptr<QImage> m_pBackground;
    UINT m_nBackgroundLayout = kNoLayout;

    std::vector<std::unique_ptr<CChildWnd>> m_controls;
    std::vector<HFONT> m_fonts;
    bool m_bToolTipsOn = true;

    NotifySink m_notify;
    CommandSink m_command;
    MessageSink m_message;

    CPanelCallControl* m_pCalls = nullptr;
    CPanelCallDisplay* m_pCallDisplay = nullptr;
    BOOL m_bSuspended = FALSE;
    BOOL m_bRingDuringSuspend = FALSE;
    BOOL m_bSystemMenuPending = FALSE;
    UINT m_nNcPress = 0; // the hit of a press that began outside the client area
    std::unique_ptr<QObject> m_pWindowEvents;
    std::unique_ptr<CPowerEvents> m_pPowerEvents;

    BOOL m_bPersistentDialActive = FALSE;
    int m_nPersistentDialState = 0;
    int m_nPersistentDialAttempt = 0;
    std::unique_ptr<CPersistentDialStatusDlg> m_pPersistentDialDlg;

    std::unique_ptr<CVPUsers> m_pVPUsers;
    std::unique_ptr<CVideoPhoneSupport> m_pVideo;
    class CForegroundDlg* m_pIncomingCallDlg = nullptr;
    class CForegroundDlg* m_pNoticeDlg = nullptr;
};
