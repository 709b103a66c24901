/*
 * Turns menu descriptions into filled state records. The factory functions return an Act holding a
 * slot kind and a closure that writes only that slot's own fields; conditions, error response and
 * prompts are chained onto it afterwards. Record applies the acts in order, and Apply runs the
 * closure and then writes the shared header. Slots no act touches keep their inactive priority.
 */
#include "calls/SoftRecordBuilder.h"

#include <QtGlobal>

namespace softmenu {

void Act::Apply(SOFT_RESPONSE& response, BYTE place) const
{
    SOFT_ACTION& header = response.Slot(m_slot);
    // A slot still inactive has not been filled in this response, so this check must come before
    // the priority is written below.
    Q_ASSERT(header.byPriority == kSoftInactive); // one action per slot kind and response
    m_fill(response);
    header.wRequired = m_wRequired;
    header.wExcluded = m_wExcluded;
    // Priority 0 means none was chosen: the second action gets 2, but with At(5) it gets 5. Later
    // actions still count by place, so the third gets 3.
    header.byPriority = m_byPriority ? m_byPriority : place;
    header.byErrorResponse = m_byError;
    // Only the target is written, not the slot's priority. A go-to slot used just as an error
    // target therefore stays inactive and is never run as an action itself.
    auto setTarget = [this](SOFT_GOTO& slot) {
        Q_ASSERT(slot.nTarget == kSoftNoTarget || slot.nTarget == m_nErrorTarget);
        slot.nTarget = m_nErrorTarget;
    };
    if (m_byError == ERR_FORCE_SWITCH)
        setTarget(response.goTo);
    else if (m_byError == ERR_ERROR_SWITCH)
        setTarget(response.errorGoTo);
    auto setPrompts = [this](auto& slot) {
        slot.wSuccessPrompt = m_wSuccess;
        slot.wFailurePrompt = m_wFailure;
    };
    switch (m_slot) {
    case SoftSlot::MessageCommand:
        setPrompts(response.messageCommand);
        break;
    case SoftSlot::RecordedSound:
        setPrompts(response.recordedSound);
        break;
    case SoftSlot::ReceivedFax:
        setPrompts(response.receivedFax);
        break;
    case SoftSlot::Mailbox:
        setPrompts(response.mailbox);
        break;
    case SoftSlot::CodeCheck:
        setPrompts(response.codeCheck);
        break;
    // These slots have no prompt fields, so prompts given to them would be lost silently without
    // the assertion.
    case SoftSlot::GoTo:
    case SoftSlot::ErrorGoTo:
    case SoftSlot::Prompt:
    case SoftSlot::ReceiveFax:
    case SoftSlot::Record:
    case SoftSlot::DigitCapture:
    case SoftSlot::NoOperation:
        Q_ASSERT(m_wSuccess == 0 && m_wFailure == 0); // the slot has no prompts
        break;
    }
}

Act GoTo(std::int32_t target)
{
    return Act(SoftSlot::GoTo, [target](SOFT_RESPONSE& r) {
        // The target may already be there from another action's ERR_FORCE_SWITCH, which shares
        // this field. The two can coexist only when they name the same target, whichever is
        // applied first.
        Q_ASSERT(r.goTo.nTarget == kSoftNoTarget || r.goTo.nTarget == target);
        r.goTo.nTarget = target;
    });
}

Act ReceiveFax()
{
    return Act(SoftSlot::ReceiveFax, [](SOFT_RESPONSE&) {});
}

Act Say(WORD prompt)
{
    return Act(SoftSlot::Prompt, [prompt](SOFT_RESPONSE& r) {
        r.prompt.wKind = PROMPT_NUMBER;
        r.prompt.wNumber = prompt;
    });
}

Act Prompt(WORD kind)
{
    return Act(SoftSlot::Prompt, [kind](SOFT_RESPONSE& r) { r.prompt.wKind = kind; });
}

Act Record(WORD kind)
{
    return Act(SoftSlot::Record, [kind](SOFT_RESPONSE& r) { r.record.wKind = kind; });
}

Act Capture(WORD mode)
{
    return Act(SoftSlot::DigitCapture, [mode](SOFT_RESPONSE& r) { r.capture.wMode = mode; });
}

Act CaptureOff()
{
    return Capture(CAPTURE_OFF);
}

Act Recorded(WORD operation)
{
    return Act(SoftSlot::RecordedSound,
               [operation](SOFT_RESPONSE& r) { r.recordedSound.wOperation = operation; });
}

Act Fax(WORD operation)
{
    return Act(SoftSlot::ReceivedFax,
               [operation](SOFT_RESPONSE& r) { r.receivedFax.wOperation = operation; });
}

Act Message(WORD command, WORD filter)
{
    return Act(SoftSlot::MessageCommand, [command, filter](SOFT_RESPONSE& r) {
        r.messageCommand.wCommand = command;
        r.messageCommand.wFilter = filter;
    });
}

Act Mailbox(DWORD command, DWORD sub)
{
    return Act(SoftSlot::Mailbox, [command, sub](SOFT_RESPONSE& r) {
        r.mailbox.dwCommand = command;
        r.mailbox.dwSubCommand = sub;
    });
}

Act CodeCheck()
{
    return Act(SoftSlot::CodeCheck, [](SOFT_RESPONSE&) {});
}

Act NoOperation()
{
    return Act(SoftSlot::NoOperation, [](SOFT_RESPONSE&) {});
}

SOFT_STATE_RECORD Record(std::int32_t id, WORD invalidKeys,
                         std::initializer_list<EventActions> responses)
{
    SOFT_STATE_RECORD record;
    record.nId = id;
    record.wInvalidKeyMode = invalidKeys;
    bool silence = false;
    for (const auto& [event, actions] : responses) {
        SOFT_RESPONSE& response = record.Response(event);
        BYTE place = 1;
        for (const Act& act : actions)
            act.Apply(response, place++);
        // Listing Silence at all, even with an empty action list, replaces the shared silence
        // response.
        silence = silence || event == SoftEvent::Silence;
    }
    // What every record shares: a fax tone starts fax reception, and a silence (the caller
    // hung up or said nothing for too long) files what the call holds and says goodbye.
    ReceiveFax().Apply(record.Response(SoftEvent::CNG), 1);
    if (!silence) {
        SOFT_RESPONSE& response = record.Response(SoftEvent::Silence);
        Fax(RESULT_KEEP_AND_SAVE).If(SF_PENDING_MESSAGE).Apply(response, 1);
        Recorded(RESULT_KEEP_AND_SAVE).If(SF_PENDING_MESSAGE).Apply(response, 2);
        // This step has no condition, so it also runs when nothing is pending and the two filing
        // steps are skipped. Being below 1000, 12 is a call state and not a record id.
        GoTo(12).Apply(response, 3);
    }
    return record;
}

} // namespace softmenu
