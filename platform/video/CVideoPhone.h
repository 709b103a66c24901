// CVideoPhone: the panel's video-phone support as the call handler uses it.
//
// The call handler dials and answers calls that may become video calls over the same line; the
// panel owns the video stack and its state. The call handler lives below the panel, so it reaches
// the video support only through this interface, which the panel implements and start-up hands
// over. Without a stack (the case on Linux) MarbekVideoFailed answers TRUE, the generation tests
// and IsH324Initialized answer FALSE, and the calls do nothing.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CVideoPhone
{
public:
    // The prompts' results: the video choice, the voice choice, or IDCANCEL (2).
    static constexpr int kDialVideo = 1763;
    static constexpr int kDialVoice = 1764;
    static constexpr int kAnswerVideo = 1766;
    static constexpr int kAnswerVoice = 1765;

    virtual ~CVideoPhone() = default;

    // A first-generation stack is loaded.
    virtual BOOL IsMarbekJUX1() const = 0;
    // A second-generation stack has the telephone line registered and usable.
    virtual BOOL IsH324Initialized() const = 0;
    // No stack loaded.
    virtual BOOL MarbekVideoFailed() const = 0;

    // The current call was placed or answered as a video call from its start.
    virtual BOOL SetDirectVideo(BOOL bDirect) = 0;
    // Starts a video call on the current telephone call (number used for a direct video call).
    virtual BOOL MakeH324Call(const std::string& number) = 0;
    // Answers the remote side's video call.
    virtual BOOL AnswerH324Call() = 0;

    // The modal yes/no prompts before a call is dialled, respectively answered, as a video call.
    virtual int VideoDialPrompt() = 0;
    virtual int VideoAnswerPrompt() = 0;
};
