/*
 * Finds which required entries of an export table are empty. Each overload runs its table through
 * a fresh Check and returns the names collected, in the order checked, so an empty result means
 * that every required export is there.
 */
#include "platform/video/VideoStackExports.h"

namespace kxvideo {
namespace {

struct Check
{
    // The views point at string literals, so they stay valid after the Check is gone.
    std::vector<std::string_view> missing;
    // A template because each entry is a std::function of a different signature; only its
    // conversion to bool is used.
    template <typename F> void operator()(const F& entry, std::string_view name)
    {
        if (!entry)
            missing.push_back(name);
    }
};

} // namespace

// The names are written by hand beside the entries, so a required export added to the table needs
// a line here too, or its absence goes unreported.
std::vector<std::string_view> MissingRequired(const KXCExports& t)
{
    Check c;
    c(t.RegisterVoiceApp, "KXC_RegisterVoiceApp");
    c(t.DeRegisterVoiceApp, "KXC_DeRegisterVoiceApp");
    c(t.SetVoiceCallState, "KXC_SetVoiceCallState");
    c(t.GetVolume, "KXC_GetVolume");
    c(t.MuteAudio, "KXC_MuteAudio");
    c(t.UnMuteAudio, "KXC_UnMuteAudio");
    c(t.SetVolumeControl, "KXC_SetVolumeControl");
    c(t.GetVolumeRange, "KXC_GetVolumeRange");
    c(t.GetMicGain, "KXC_GetMicGain");
    c(t.SetMicGain, "KXC_SetMicGain");
    return c.missing;
}

std::vector<std::string_view> MissingRequired(const JUXExports& t)
{
    Check c;
    c(t.Register, "JUX_Register");
    c(t.Deregister, "JUX_Deregister");
    c(t.Launch, "JUX_Launch");
    c(t.Exit, "JUX_Exit");
    c(t.StartVideo, "JUX_StartVideo");
    c(t.AnswerVideo, "JUX_AnswerVideo");
    c(t.StopVideo, "JUX_StopVideo");
    return c.missing;
}

// A table lacking only JUX2_GetPauseVideoSetting still gives an empty list, so that entry must be
// tested before it is called: calling an empty std::function throws.
std::vector<std::string_view> MissingRequired(const JUX2Exports& t)
{
    Check c;
    c(t.Register, "JUX2_Register");
    c(t.RegisterEx, "JUX2_RegisterEx");
    c(t.ChangeUserInfo, "JUX2_ChangeUserInfo");
    c(t.Deregister, "JUX2_Deregister");
    c(t.InitializeH324Comm, "JUX2_InitializeH324Comm");
    c(t.InitializeH323CommEx, "JUX2_InitializeH323CommEx");
    c(t.DeinitializeComm, "JUX2_DeinitializeComm");
    c(t.QueryComm, "JUX2_QueryComm");
    c(t.CommCtl, "JUX2_CommCtl");
    c(t.MakeCallEx, "JUX2_MakeCallEx");
    c(t.AnswerCall, "JUX2_AnswerCall");
    c(t.ChangeCall, "JUX2_ChangeCall");
    c(t.EndCall, "JUX2_EndCall");
    c(t.SetVolume, "JUX2_SetVolume");
    c(t.SetMic, "JUX2_SetMic");
    c(t.GetVolume, "JUX2_GetVolume");
    c(t.GetMic, "JUX2_GetMic");
    c(t.SetMuteState, "JUX2_SetMuteState");
    c(t.GetMuteState, "JUX2_GetMuteState");
    c(t.PauseVideo, "JUX2_PauseVideo");
    // JUX2_GetPauseVideoSetting is optional: stacks without it still load.
    c(t.GetShowVideoSetting, "JUX2_GetShowVideoSetting");
    c(t.MoveVideo, "JUX2_MoveVideo");
    c(t.ShowVideo, "JUX2_ShowVideo");
    return c.missing;
}

} // namespace kxvideo
