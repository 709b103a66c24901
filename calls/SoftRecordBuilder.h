// Building voice-menu records from a short description: a record is its id, its invalid-key
// mode and, per event, its actions in priority order:
//
//     Record(1006, SOFT_KEYS_REPROMPT, {
//         {SoftEvent::Begin, {Say(7)}},
//         {SoftEvent::Digit1, {Recorded(RESULT_KEEP_AND_SAVE).Prompts(8, 0), GoTo(1003)}},
//     });
//
// The n-th action of an event gets priority n unless At says otherwise. Every record answers a
// fax tone by receiving the fax, and a silence, unless it says otherwise, by filing what the
// call holds and saying goodbye. Two actions of one slot kind in one response, or two error
// targets for one slot, are a mistake in the description (asserted).
#pragma once

#include "calls/SoftStateRecord.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace softmenu {

class Act
{
public:
    using Fill = std::function<void(SOFT_RESPONSE&)>;
    Act(SoftSlot slot, Fill fill) : m_slot(slot), m_fill(std::move(fill)) {}

    Act& If(WORD flags)
    {
        m_wRequired |= flags;
        return *this;
    }
    Act& Unless(WORD flags)
    {
        m_wExcluded |= flags;
        return *this;
    }
    // The error response, with the target it switches to for ERR_FORCE_SWITCH (slot 0) and
    // ERR_ERROR_SWITCH (slot 1).
    Act& OnError(BYTE response, std::int32_t target = kSoftNoTarget)
    {
        m_byError = response;
        m_nErrorTarget = target;
        return *this;
    }
    // The success and failure prompts of the actions that have them.
    Act& Prompts(WORD success, WORD failure)
    {
        m_wSuccess = success;
        m_wFailure = failure;
        return *this;
    }
    Act& At(BYTE priority)
    {
        m_byPriority = priority;
        return *this;
    }

    // Writes the action into its slot with the priority it takes by its place.
    void Apply(SOFT_RESPONSE& response, BYTE place) const;

private:
    SoftSlot m_slot;
    Fill m_fill;
    WORD m_wRequired = 0;
    WORD m_wExcluded = 0;
    BYTE m_byError = ERR_NONE;
    std::int32_t m_nErrorTarget = kSoftNoTarget;
    WORD m_wSuccess = 0;
    WORD m_wFailure = 0;
    BYTE m_byPriority = 0; // 0: by its place
};

Act GoTo(std::int32_t target);
Act ReceiveFax();
Act Say(WORD prompt); // a numbered prompt, without waiting
Act Prompt(WORD kind);
Act Record(WORD kind);
Act Capture(WORD mode);
Act CaptureOff();
Act Recorded(WORD operation);
Act Fax(WORD operation);
Act Message(WORD command, WORD filter = 0);
Act Mailbox(DWORD command, DWORD sub = 0);
Act CodeCheck();
Act NoOperation();

using EventActions = std::pair<SoftEvent, std::initializer_list<Act>>;
SOFT_STATE_RECORD Record(std::int32_t id, WORD invalidKeys,
                         std::initializer_list<EventActions> responses);

} // namespace softmenu
