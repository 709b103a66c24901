// The records of the voice menu: one record per menu screen, one response per event of the call,
// twelve action slots of fixed kind per response.
//
// A record's response for an event (begin, end, a key, a captured digit string, the end of a
// stream, a fax tone, silence) is a short program: each slot holds one action with a priority
// (1-9; any other value leaves the slot out), the condition flags it requires and those it
// excludes, and what the menu does when the action fails (its error response). CStateSoft runs
// the levels 1 to 9 in turn, the first slot of a level whose conditions hold.
//
// The records are plain values: the tables (CSoftStateTables) build them once and check every
// field before the menu uses them.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>

// Condition flags, computed afresh for every slot tested.
enum SoftCondition : WORD
{
    SF_SINGLE_MAILBOX = 0x0001,  // one mailbox, or "SingleMailbox" set
    SF_CODE_REQUIRED = 0x0002,   // the remote-code switch is on and a code is set
    SF_CURRENT_MESSAGE = 0x0004, // the menu holds a current message
    SF_PENDING_MESSAGE = 0x0008, // the call holds a message, a recording or a fax not filed yet
    SF_PULSE_ASSUMED = 0x0010,   // no touch tone yet on a line that assumes pulse dialling
    SF_CODE_SET = 0x0020,        // the active mailbox has a code
    SF_MANUAL_ADVANCE = 0x8000,  // playback waits for a key after each message
};

// What the menu does when an action fails.
enum SoftErrorResponse : BYTE
{
    ERR_IGNORE = 1,       // as if it had succeeded: the lower priorities run
    ERR_BEGIN_AGAIN = 2,  // the record begins again
    ERR_FORCE_SWITCH = 3, // to the target of slot 0 (go to)
    ERR_HANGUP = 4,       // to call state 13
    ERR_ERROR_SWITCH = 5, // to the target of slot 1 (error go to)
    ERR_END_RESPONSE = 6,
    ERR_INVALID = 7,
    ERR_NONE = 255, // the failure ends the response, nothing more
};

inline constexpr BYTE kSoftInactive = 255; // the priority of a slot that never runs
inline constexpr std::int32_t kSoftNoTarget = -1;

// The events a record answers, in the order of its responses.
enum class SoftEvent
{
    Begin,
    End,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit0,
    Pound,
    Star,
    DtmfString, // a captured digit string is complete
    StreamStopped,
    CNG,
    Silence,
};
inline constexpr std::size_t kSoftEventCount = 13;

// The twelve slots of a response, in the order they are tried.
enum class SoftSlot
{
    GoTo,
    ErrorGoTo,
    MessageCommand,
    Prompt,
    ReceiveFax,
    Record,
    DigitCapture,
    RecordedSound,
    ReceivedFax,
    NoOperation,
    Mailbox,
    CodeCheck,
};
inline constexpr std::size_t kSoftSlotCount = 12;

// Invalid-key modes of a record.
enum SoftInvalidKeyMode : WORD
{
    SOFT_KEYS_REPROMPT = 1, // prompt 180, then the record begins again
    SOFT_KEYS_IGNORE = 2,
};

// Message commands, with their filter or sub-command.
enum SoftMessageCommand : WORD
{
    MSGCMD_MOVE_NULL = 1,
    MSGCMD_MOVE_FIRST = 2,
    MSGCMD_MOVE_NEXT = 3,
    MSGCMD_DELETE = 4,
    MSGCMD_FORWARD = 5,
};
enum SoftMessageFilter : WORD
{
    MSGFILTER_UNREAD = 1,
    MSGFILTER_READ = 2,
};
enum SoftForwardSub : WORD
{
    MSGFWD_MAILBOX_TARGET = 4,
    MSGFWD_PHONE_TARGET = 8,
    MSGFWD_NOW = 16,
};

// Prompt kinds.
enum SoftPromptKind : WORD
{
    PROMPT_CALL_GREETING = 1,
    PROMPT_RECORDING = 2,       // what this call recorded
    PROMPT_CURRENT_MESSAGE = 3, // announced and marked read
    PROMPT_NUMBER = 4,          // a numbered prompt, without waiting
    PROMPT_NUMBER_WAIT = 5,     // a numbered prompt, played to its end
    PROMPT_MAILBOX_GREETING = 6,
    PROMPT_NOTHING = 7,
    PROMPT_TAM_GREETING = 11,
    PROMPT_NEXT_OR_STOP = 12, // the current message with manual advance, else stop the output
    PROMPT_STOP = 13,
};

// Recording kinds.
enum SoftRecordKind : WORD
{
    RECORD_LINE_GREETING = 1,
    RECORD_MESSAGE = 2,
    RECORD_MAILBOX_GREETING = 6,
    RECORD_TAM_GREETING = 11,
};

// Digit-capture modes; the high bits say how the capture ends and what * stands for.
enum SoftCaptureMode : WORD
{
    CAPTURE_OFF = 1,
    CAPTURE_MAILBOX = 3,
    CAPTURE_CODE = 0x8004,
    CAPTURE_NEW_CODE = 0x8008,
    CAPTURE_NEW_CODE_AGAIN = 0x8009,
    CAPTURE_NUMBER = 0xC002,
};
inline constexpr WORD kCaptureEndsWithPound = 0x8000;
inline constexpr WORD kCaptureStarIsPause = 0x4000;

// Operations on what the call recorded or received.
enum SoftResultOperation : WORD
{
    RESULT_DISCARD = 0,
    RESULT_KEEP = 1,
    RESULT_KEEP_AND_SAVE = 2,
};

// Mailbox commands and their sub-commands.
enum SoftMailboxCommand : DWORD
{
    MBXCMD_SELECT = 1,
    MBXCMD_FORWARD_SETTING = 2,
    MBXCMD_REWRITE = 3,
    MBXCMD_CODE_SETTINGS = 4,
    MBXCMD_TOGGLE_SPEECH = 6,
};
enum SoftMailboxSub : DWORD
{
    MBXSEL_DEFAULT = 0,
    MBXSEL_ENTRY = 1,
    MBXSEL_NONE = 0xFFFF,
    MBXFWD_MAILBOX = 1,
    MBXFWD_PHONE = 2,
    MBXFWD_OFF = 3,
    MBXFWD_COMMIT = 4,
    MBXCODE_TOGGLE_LOCAL = 1,
    MBXCODE_TOGGLE_REMOTE = 2,
    MBXCODE_NOTHING = 3,
    MBXCODE_STORE_NEW = 4,
};

// The header every slot begins with.
struct SOFT_ACTION
{
    WORD wRequired = 0;
    WORD wExcluded = 0;
    BYTE byPriority = kSoftInactive;
    BYTE byErrorResponse = ERR_NONE;
};

struct SOFT_GOTO : SOFT_ACTION
{
    std::int32_t nTarget = kSoftNoTarget; // a call state below 1000 or a record id
};
struct SOFT_MESSAGE_COMMAND : SOFT_ACTION
{
    WORD wSuccessPrompt = 0;
    WORD wFailurePrompt = 0;
    WORD wCommand = 0;
    WORD wFilter = 0; // filter or sub-command
};
struct SOFT_PROMPT : SOFT_ACTION
{
    WORD wKind = 0;
    WORD wNumber = 0;
};
struct SOFT_RECORD : SOFT_ACTION
{
    WORD wKind = 0;
};
struct SOFT_CAPTURE : SOFT_ACTION
{
    WORD wMode = 0;
};
struct SOFT_RESULT : SOFT_ACTION // recorded sound, received fax
{
    WORD wSuccessPrompt = 0;
    WORD wFailurePrompt = 0;
    WORD wOperation = 0;
};
struct SOFT_NO_OPERATION : SOFT_ACTION
{
    WORD wIgnored = 0;
};
struct SOFT_MAILBOX : SOFT_ACTION
{
    WORD wSuccessPrompt = 0;
    WORD wFailurePrompt = 0;
    DWORD dwCommand = 0;
    DWORD dwSubCommand = 0;
};
struct SOFT_CODE_CHECK : SOFT_ACTION
{
    WORD wSuccessPrompt = 0;
    WORD wFailurePrompt = 0;
};

struct SOFT_RESPONSE
{
    SOFT_GOTO goTo;
    SOFT_GOTO errorGoTo;
    SOFT_MESSAGE_COMMAND messageCommand;
    SOFT_PROMPT prompt;
    SOFT_ACTION receiveFax;
    SOFT_RECORD record;
    SOFT_CAPTURE capture;
    SOFT_RESULT recordedSound;
    SOFT_RESULT receivedFax;
    SOFT_NO_OPERATION noOperation;
    SOFT_MAILBOX mailbox;
    SOFT_CODE_CHECK codeCheck;

    // The header of a slot.
    const SOFT_ACTION& Slot(SoftSlot slot) const;
    SOFT_ACTION& Slot(SoftSlot slot);
};

struct SOFT_STATE_RECORD
{
    std::int32_t nId = kSoftNoTarget;
    WORD wInvalidKeyMode = SOFT_KEYS_IGNORE;
    std::array<SOFT_RESPONSE, kSoftEventCount> responses{};

    const SOFT_RESPONSE& Response(SoftEvent event) const
    {
        return responses[static_cast<std::size_t>(event)];
    }
    SOFT_RESPONSE& Response(SoftEvent event) { return responses[static_cast<std::size_t>(event)]; }
};

inline const SOFT_ACTION& SOFT_RESPONSE::Slot(SoftSlot slot) const
{
    switch (slot) {
    case SoftSlot::GoTo:
        return goTo;
    case SoftSlot::ErrorGoTo:
        return errorGoTo;
    case SoftSlot::MessageCommand:
        return messageCommand;
    case SoftSlot::Prompt:
        return prompt;
    case SoftSlot::ReceiveFax:
        return receiveFax;
    case SoftSlot::Record:
        return record;
    case SoftSlot::DigitCapture:
        return capture;
    case SoftSlot::RecordedSound:
        return recordedSound;
    case SoftSlot::ReceivedFax:
        return receivedFax;
    case SoftSlot::NoOperation:
        return noOperation;
    case SoftSlot::Mailbox:
        return mailbox;
    case SoftSlot::CodeCheck:
        return codeCheck;
    }
    return noOperation;
}

inline SOFT_ACTION& SOFT_RESPONSE::Slot(SoftSlot slot)
{
    return const_cast<SOFT_ACTION&>(static_cast<const SOFT_RESPONSE&>(*this).Slot(slot));
}
