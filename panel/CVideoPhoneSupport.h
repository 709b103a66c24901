// CVideoPhoneSupport: the panel's video phone: the binding to a video-phone stack, the video
// state and its calls over the telephone line (H.324) and the Internet (H.323), and the stack's
// audio levels.
//
// The panel owns one (with the video users) and calls InitVideoSupport once after its window
// exists. "VideoPhonePlatform" chooses the stack: "Marbek H324 Video KXC" the first generation
// (KXC.DLL and JUX.DLL, a separate video application), "Marbek JUX 2.0" the second (JUX20.DLL
// with a callback). The libraries come from the installed CVideoStackLoader, which on Linux finds
// none: the second generation then warns once (9850 + 9854), the video keys answer 9850 + 9851,
// and every other operation does nothing. The stack reports through the three registered
// messages (OnJUXCallback, OnKXCCallback, OnAudioCallback), which the panel forwards, and through
// the second generation's callback, handled at once (OnJUX2Callback).
//
// Split by concern: CVideoPhoneSupport.cpp (loading, line registration, end),
// CVideoPhoneSupportCalls.cpp (video state and H.324 calls), CVideoPhoneSupportInternet.cpp
// (Internet calls), CVideoPhoneSupportLevels.cpp (speaker, microphone and mute).
#pragma once

#include "panel/CVPUsers.h"
#include "panel/CVideoPanel.h"
#include "platform/video/CVideoModule.h"
#include "platform/video/CVideoPhone.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class CVideoPhoneSupport : public CVideoPhone
{
public:
    enum VideoState
    {
        MARBEKVIDEO_IDLE = 0,
        MARBEKVIDEO_LAUNCHING = 1,
        MARBEKVIDEO_LAUNCHED = 2,
        MARBEKVIDEO_ORIGINATING = 3,
        MARBEKVIDEO_ANSWERING = 4,
        MARBEKVIDEO_STARTED = 5,
        MARBEKVIDEO_STOPPING = 6,
    };
    // Seconds since the epoch; tests give their own clock.
    using Clock = std::function<std::int64_t()>;

    CVideoPhoneSupport(CVideoPanel& panel, CVPUsers& users, CSettings& settings,
                       CResourceModuleStack& resources, Clock clock = {});
    ~CVideoPhoneSupport() override;

    // --- Stack binding (CVideoPhoneSupport.cpp) ------------------------------------------------
    void InitVideoSupport();
    BOOL InitJUX1Support();
    BOOL InitJUX2Support();
    void RegisterVideoLine();
    void UnregisterVideoLine();
    void EndVideoSupport();
    BOOL ChangeStackUserInfo();
    BOOL IsMarbekJUX1() const override { return m_nVideoPlatform == 1 ? TRUE : FALSE; }
    BOOL IsMarbekJUX2() const { return m_nVideoPlatform == 2 ? TRUE : FALSE; }
    BOOL MarbekVideoFailed() const override { return m_bVideoFailed; }
    BOOL IsH324Initialized() const override;
    int GetVideoPlatform() const { return m_nVideoPlatform; }
    void ShowVideoPhone(BOOL bShow);
    CVPUsers& GetVPUsers() { return m_users; }
    // The registered notification messages.
    UINT GetJUXCallbackMessage() const { return m_nJUXMessage; }
    UINT GetKXCCallbackMessage() const { return m_nKXCMessage; }
    UINT GetAudioCallbackMessage() const { return m_nAudioMessage; }

    // --- Video state and H.324 calls (CVideoPhoneSupportCalls.cpp) ----------------------------
    int GetMarbekVideoState() const { return m_KXCVideoState; }
    // A video call exists unless the state is idle or launched.
    BOOL HasVideoCall() const;
    BOOL MakeH324Call(const std::string& number) override;
    BOOL AnswerH324Call() override;
    BOOL HangupH324Call();
    BOOL LaunchMarbekVideo();
    BOOL EndMarbekVideo();
    BOOL SetVoiceCallState(BOOL bActive);
    BOOL SetDirectVideo(BOOL bDirect) override;
    BOOL IsDirectVideo() const { return m_bDirectVideo; }
    void EndVideoCall();
    void OnOverlayVideo();
    void ShowVideoMode(BOOL bOn);
    void EnableVideoButtons(BOOL bEnable);
    DWORD GetActiveCallHandle() const;
    LRESULT OnKXCCallback(WPARAM wParam, LPARAM lParam);
    LRESULT OnJUXCallback(WPARAM wParam, LPARAM lParam);
    // The second generation's notifications; record is what the parameter stands for.
    void OnJUX2Callback(DWORD code, DWORD param, std::span<const BYTE> record);
    static void JUX2Callback(DWORD code, DWORD param, const BYTE* record, std::size_t size,
                             void* context);

    // The prompts the call handler shows.
    int VideoDialPrompt() override;
    int VideoAnswerPrompt() override;

    // --- Internet calls (CVideoPhoneSupportInternet.cpp) --------------------------------------
    void OnInternet();
    BOOL ConnectToInternet();
    void DisconnectFromInternet();
    int InitH323();
    void DeInitH323();
    BOOL JUX2MakeH323Call(const CMsgAddress* pAddress);
    void HangupH323Call();
    void ChangeH323MediaType(int nMediaType);
    BOOL IsInternetMode() const { return m_bInternetMode; }
    BOOL HasH323Call() const { return m_hH323Call != 0 ? TRUE : FALSE; }
    BOOL IsInternetCallActive() const;
    int GetH323Status() const { return m_bH323Unavailable ? -9 : 0; }

    // --- Audio levels (CVideoPhoneSupportLevels.cpp) -------------------------------------------
    BOOL GetMarbekVolumeRange(DWORD& dwMinimum, DWORD& dwMaximum);
    DWORD GetMarbekVolume();
    BOOL SetMarbekVolume(DWORD dwValue);
    DWORD GetMarbekMicGain();
    BOOL SetMarbekMicGain(DWORD dwValue);
    BOOL IncMarbekVolume();
    BOOL DecMarbekVolume();
    BOOL MuteMarbekAudio(BOOL bMute);
    LRESULT OnAudioCallback(WPARAM kind, LPARAM value);

private:
    // A level as the stack reports it: from the stored value within the given range on the
    // first platform, from the call or else the panel's level on the second; 0 on none.
    DWORD GetMarbekLevel(const char* pszStored, DWORD dwDefault,
                         const std::function<int(DWORD, WORD&)>& jux2Get, int nPanelLevel);
    void InitJUX1KXCFunc();
    void InitJUX1JUXFunc();
    void InitJUX2Func();
    void Warn(UINT nMessageId, UINT nDetailId, UINT nMoreId = 0);
    std::string LoadText(UINT nStringId) const;
    bool IsJUX2Ready() const;
    void SetState(VideoState state);
    // The 7-second rule: a video ring is announced once until 7 s passed since the previous one.
    void NoteVideoRing();
    void OnH324Offer(BOOL bOffered, DWORD call);
    void OnH324Ended();
    void OnH323Offer(BOOL bOffered, int nMediaType, DWORD call, const std::string& caller);
    void OnH323Connected(int nMediaType);
    void OnH323Ended(int nMediaType, DWORD reason);
    void OnInternetNotice(WORD code, std::span<const BYTE> record);
    void ApplyStoredLevels();
    BOOL RangeGiven(DWORD& dwMinimum, DWORD& dwMaximum);
    void StoreLevel(const char* pszValue, DWORD percent, std::size_t width);

    CVideoPanel& m_panel;
    CVPUsers& m_users;
    CSettings& m_settings;
    CResourceModuleStack& m_resources;
    Clock m_clock;

    std::string m_strVideoPlatform;
    int m_nVideoPlatform = 0;
    BOOL m_bVideoFailed = TRUE;
    std::unique_ptr<CVideoModule> m_pKXCModule;
    std::unique_ptr<CVideoModule> m_pJUXModule;
    kxvideo::KXCExports m_kxc;
    kxvideo::JUXExports m_jux;
    kxvideo::JUX2Exports m_jux2;
    DWORD m_hKXC = 0;
    DWORD m_hH324 = 0;
    DWORD m_hH323 = 0;
    DWORD m_hH324Call = 0;
    DWORD m_hH323Call = 0;
    UINT m_nJUXMessage = 0;
    UINT m_nKXCMessage = 0;
    UINT m_nAudioMessage = 0;

    int m_KXCVideoState = MARBEKVIDEO_IDLE;
    BOOL m_bIsKXCVoiceCall = FALSE;
    BOOL m_bDirectVideo = FALSE;
    BOOL m_bOriginatePending = FALSE;
    BOOL m_bAnswerPending = FALSE;
    std::int64_t m_tmLastVideoRing = 0;
    BOOL m_bKXCIgnoreRings = FALSE;

    BOOL m_bInternetMode = FALSE;
    BOOL m_bH323Unavailable = TRUE;
    BOOL m_bH323ReceiveCalls = FALSE;
    int m_nH323MediaType = 0;
    CVideoPanel::CallTexts m_lastCall;
};
