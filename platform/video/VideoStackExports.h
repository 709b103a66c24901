// The video-phone stack's three export sets, as the panel resolves them by name from the stack's
// libraries, with the values that pass through them.
//
// The first-generation stack is two libraries: "KXC.DLL", the voice-call control, and "JUX.DLL",
// which launches and drives a separate video application. The second generation is one library,
// "JUX20.DLL", that reports through a callback function. A library (CVideoModule) fills the entries
// of a table that it has; an entry left empty is an export the library lacks. Every set here is
// required except the entries MissingRequired names as optional. Handles are the stack's 32-bit
// values; 0 is none.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/HWND.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace kxvideo {

// Media types of a call.
inline constexpr int kMediaAudio = 1;
inline constexpr int kMediaAudioVideo = 2;
// Address types of a call.
inline constexpr int kAddressNetwork = 1;
inline constexpr int kAddressTelephone = 2;
inline constexpr int kAddressEmail = 3;
// JUX2_AnswerCall's choice, JUX2_CommCtl's voice-call state, JUX2_SetMuteState's state.
inline constexpr int kAnswerAccept = 1;
inline constexpr int kAnswerDecline = 2;
inline constexpr int kVoiceCallActive = 1;
inline constexpr int kVoiceCallInactive = 2;
inline constexpr int kUnmuted = 1;
inline constexpr int kMuted = 2;

// Second-generation notifications (the callback's code, taken as 16 bits).
inline constexpr WORD kNotifyOffer = 200;
inline constexpr WORD kNotifyConnected = 201;
inline constexpr WORD kNotifyEnded = 202;
inline constexpr WORD kNotifySpeakerVolume = 204;
inline constexpr WORD kNotifyMicrophoneGain = 205;
inline constexpr WORD kNotifyMute = 206;
inline constexpr WORD kNotifyInternetUnreachable = 222;
inline constexpr WORD kNotifyCallRequest = 224;
inline constexpr WORD kNotifyCalling = 226;
inline constexpr WORD kNotifyConnectionLost = 227;

// First-generation notifications: wParam of the JUX callback message, lParam of the KXC one.
inline constexpr WPARAM kJuxLaunched = 100;
inline constexpr WPARAM kJuxLaunchFailed = 101;
inline constexpr WPARAM kJuxStarted = 102;
inline constexpr WPARAM kJuxStartFailed = 103;
inline constexpr WPARAM kJuxStopped = 104;
inline constexpr LPARAM kKxcVideoRing = 501;

// The names of the three notification messages, registered when the program starts.
inline constexpr std::string_view kJuxCallbackMessage =
    "Marbek.Vistane.VideoPhone.1.0.JUX.Callback";
inline constexpr std::string_view kKxcCallbackMessage =
    "Marbek.Vistane.VideoPhone.1.0.KXC.Callback";
inline constexpr std::string_view kAudioCallbackMessage =
    "Marbek.Vistane.VideoPhone.1.0.AUDIO.Callback";

// The second generation's callback: a notification code, its parameter and, for the codes that
// carry one (offer, connected, ended, call request), the record the parameter stands for, given
// with its size so that the reader stays within it. In the call request's record the 32-bit field
// at offset 4 is the offset of the address text within the record (0 = none).
using JUX2Callback = void (*)(DWORD code, DWORD param, const BYTE* record, std::size_t size,
                              void* context);

struct KXCExports
{
    std::function<DWORD(HWND panel, int lineIndex)> RegisterVoiceApp;
    std::function<void(DWORD app)> DeRegisterVoiceApp;
    std::function<void(DWORD app, int active)> SetVoiceCallState;
    std::function<DWORD(DWORD app)> GetVolume;
    std::function<void(DWORD app)> MuteAudio;
    std::function<void(DWORD app)> UnMuteAudio;
    std::function<int(DWORD app, DWORD value)> SetVolumeControl;
    std::function<int(DWORD app, DWORD& minimum, DWORD& maximum)> GetVolumeRange;
    std::function<DWORD(DWORD app)> GetMicGain;
    std::function<void(DWORD app, DWORD value)> SetMicGain;
};

struct JUXExports
{
    std::function<int(HWND panel, int, int)> Register;
    std::function<void()> Deregister;
    std::function<int()> Launch;
    std::function<void()> Exit;
    std::function<int()> StartVideo;
    std::function<int()> AnswerVideo;
    std::function<int()> StopVideo;
};

// The identity given to the second-generation stack: first name, last name, e-mail, country
// code, area code, phone number, number suffix.
struct JUX2Identity
{
    std::string_view first, last, email, country, area, number, suffix;
};

struct JUX2Exports
{
    std::function<int()> Register;
    std::function<int(HWND panel, JUX2Callback callback, void* context, const JUX2Identity& who)>
        RegisterEx;
    std::function<int(const JUX2Identity& who)> ChangeUserInfo;
    std::function<void()> Deregister;
    std::function<int(int lineIndex, DWORD& stack)> InitializeH324Comm;
    std::function<int(DWORD& stack, BOOL receiveCalls)> InitializeH323CommEx;
    std::function<void(DWORD stack)> DeinitializeComm;
    std::function<int(int side)> QueryComm;
    std::function<void(DWORD stack, int state)> CommCtl;
    std::function<int(DWORD stack, std::string_view address, std::string_view country,
                      std::string_view area, std::string_view number, std::string_view extension,
                      int addressType, int mediaType, DWORD& call, int flags)>
        MakeCallEx;
    std::function<int(DWORD call, int choice)> AnswerCall;
    std::function<int(DWORD call, int mediaType)> ChangeCall;
    std::function<int(DWORD call)> EndCall;
    std::function<int(DWORD call, WORD value)> SetVolume;
    std::function<int(DWORD call, WORD value)> SetMic;
    std::function<int(DWORD call, WORD& value)> GetVolume;
    std::function<int(DWORD call, WORD& value)> GetMic;
    std::function<int(DWORD call, int state)> SetMuteState;
    std::function<int()> GetMuteState;
    std::function<int()> PauseVideo;
    std::function<int()> GetPauseVideoSetting;
    std::function<int()> GetShowVideoSetting;
    std::function<int()> MoveVideo;
    std::function<void(BOOL show)> ShowVideo;
};

// The names of the required exports a table lacks (the second generation's
// JUX2_GetPauseVideoSetting may be missing).
std::vector<std::string_view> MissingRequired(const KXCExports& table);
std::vector<std::string_view> MissingRequired(const JUXExports& table);
std::vector<std::string_view> MissingRequired(const JUX2Exports& table);

} // namespace kxvideo
