// CPhoneProxyDialogServer: the OEM server of a phone-manager product that drives the telephone
// through its proxy library.
//
// The product's software posts its own requests to the hidden window
// "Halden_Kexora_PhoneProxy_Server": phone keys (FLSP_PhoneControl), the answering machine
// (FLSP_TAMControl), the submode (FLSP_SetSubmode), the speed-dial list and dial by name, and
// the OEM family's hang-up and delete-all messages. The server carries them out on the panel,
// the call handler and the store, and reports every phone and answering-machine change back
// through the proxy library (platform/oem CProxyLibrary). It uses neither the display library
// nor the client-mode manager, and no request waits for a registration: without the library the
// requests still work the panel, and only the reports are skipped.
//
// Its ANSWER and SCREEN keys make the call handler answer at the next ring (GetAnswerRingLimit);
// Reset, at the end of each call, brings the limit back to 300 rings.
#pragma once

#include "platform/oem/CProxyLibrary.h"
#include "servers/CInfraredDialogServer.h"

class CPhoneProxyDialogServer : public CInfraredDialogServer
{
public:
    static constexpr const char* kWindowName = "Halden_Kexora_PhoneProxy_Server";
    static constexpr int kNoProxyRingLimit = 300;

    CPhoneProxyDialogServer(const COemServerApp& app, COemServerHost& host);

    // The proxy's own requests and the OEM family's hang-up and delete-all messages.
    static void RegisterMessages();
    static UINT PhoneControlMsg() { return kPhoneControl.Id(); }
    static UINT TamControlMsg() { return kTamControl.Id(); }
    static UINT SetSubmodeMsg() { return kSetSubmode.Id(); }
    static UINT GetListOfNamesMsg() { return kGetListOfNames.Id(); }
    static UINT DialNameOnListMsg() { return kDialNameOnList.Id(); }

    void Reset() override;
    // Binds the proxy library and registers the window with it; the mode id is not used.
    void LoadInfraredLibrary(int nModeId) override;
    void UnloadInfraredLibrary() override;
    void DisplayIRInformation() override;
    void DisplayEmptyString() override {}
    void NotifyToPM(int nEvent) override;
    void AdjustSpeakerVolume(BOOL bUp) override;
    void SetCurrentSubmode(int nSubmode, BOOL bActivate) override;
    BOOL IsPhoneProxyInstalled() const override { return TRUE; }
    // The user picked message n (from 1) in the panel's list: the proxy hears of it.
    void ReportSelectedMessage(int nMessage) override;

    // --- The proxy server's own operations, after the base's ---
    // Selects message n (1-based) on the panel and describes it to the proxy.
    virtual void GoToMsg(int nMessage);
    // Opens the selected fax message in the fax viewer.
    virtual void ShowSelectedFax();
    virtual void SetAnswerRingLimit(int nRings) { m_nAnswerRingLimit = nRings; }
    virtual int GetAnswerRingLimit() const { return m_nAnswerRingLimit; }
    // Takes the current call as a fax, into the system mailbox when it can be shown.
    virtual void ReceivingFax();
    // "<originator> <time> <date>" of a message, as GoToMsg sends it.
    virtual std::string GetMessageDescription(const CMessage& message);

    // The panel's window messages (WM_SIZE, WM_ACTIVATE) and the server's own WM_ACTIVATE.
    void PhoneWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL IsProxyBound() const { return m_proxy.IsLoaded() ? TRUE : FALSE; }
    int GetDeletedMessageNumber() const { return m_iDeletedMsgNum; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHaldenPhoneMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHaldenTamMsg(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKXQX_Get_ListOfNames(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKXQX_Dial_NameOnList(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnClientMode(WPARAM wParam, LPARAM lParam);

    BOOL IsServing() const override { return TRUE; }
    const CServerMessage& TamMessage() const override { return kTamControl; }
    void OnSinglePlayEnded() override;
    void OnRunEnded(BOOL bByItself) override;
    void OnMessageDeleted(int nRow) override;
    void OnAllMessagesDeleted() override;

private:
    // Stops the playback and shows the system mailbox in the voice-mail layout; the mailbox when
    // it holds playable messages and asks for no password, else null.
    CMailboxDoc* SystemMailboxWithMessages();
    void SelectAndDescribe(int nMessage);

    kx::oem::CProxyLibrary m_proxy;
    // The current submode change came from the proxy, so it is not reported back.
    BOOL m_bClientMode = FALSE;
    int m_nAnswerRingLimit = kNoProxyRingLimit;
    int m_iDeletedMsgNum = 0;
    // GoToMsg runs: the list's reports of its selections are its own.
    BOOL m_bSelectingRow = FALSE;
    // The proxy's unavailability is in the error log.
    BOOL m_bUnavailableLogged = FALSE;

    static constexpr CServerMessage kPhoneControl{"FLSP_PhoneControl"};
    static constexpr CServerMessage kTamControl{"FLSP_TAMControl"};
    static constexpr CServerMessage kSetSubmode{"FLSP_SetSubmode"};
    static constexpr CServerMessage kGetListOfNames{"FLSP_Get_ListOfNames"};
    static constexpr CServerMessage kDialNameOnList{"FLSP_Dial_NameOnList"};
};
