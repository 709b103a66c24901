/*
 * Describes the telephone voice menu as data: records that tie events such as a key, silence or
 * the end of a sound to actions and to the next record or call state. Three builder functions make
 * the tables, and Standard puts them together once, runs the checker over them and hands out the
 * same set from then on. Records refer to each other by id across table borders, and Find resolves
 * an id by searching the tables in order. An id must therefore be unique over the whole set, and a
 * record that is renumbered needs each reference to it changed too.
 */
#include "calls/CSoftStateTables.h"

#include "calls/CCallState.h"
#include "calls/SoftRecordBuilder.h"

#include <QtGlobal>
#include <set>

using namespace softmenu;
using E = SoftEvent;

namespace {

// Call states the records switch to.
constexpr std::int32_t kWaitForFax = CH_STATE_WAIT_FOR_FAX;
constexpr std::int32_t kGoodbye = CH_STATE_GOODBYE;
// Call states and record ids share one number space in a switch's target, so these constants can
// stand wherever a record id can.
constexpr std::int32_t kHangup = CH_STATE_HANGUP;

// The caller's side: the voice-mail entry with the choice of a mailbox, the main menu, a voice
// message (with a fax if wanted), the way to the owner's menus, and the greeting without a
// message.
SoftTable VoiceMailTable()
{
    // A message runs 1003, 1004, 1005, 1006: key 1 in the menu plays the instructions, their end
    // or # starts the recording, # or its end leads to the review, and key 1 there saves it and
    // returns to 1003. The voice part of a fax takes the parallel way 1008 to 1012, but is kept
    // with RESULT_KEEP rather than RESULT_KEEP_AND_SAVE, because the call goes on to wait for the
    // fax. A change to one way usually needs its twin changed as well. Silence in 1001 and 1003
    // leads to 1036, which stands in the owner's table.
    return {
        // Entry: the system mailbox is active; a caller who knows a mailbox number keys it
        // over the call greeting.
        Record(1000, SOFT_KEYS_IGNORE,
               {
                   {E::Begin,
                    {Mailbox(MBXCMD_SELECT, MBXSEL_DEFAULT),
                     Capture(CAPTURE_MAILBOX).Unless(SF_SINGLE_MAILBOX),
                     GoTo(1002).If(SF_SINGLE_MAILBOX),
                     Prompt(PROMPT_CALL_GREETING)
                         .Unless(SF_SINGLE_MAILBOX)
                         .OnError(ERR_ERROR_SWITCH, 1001)}},
                   {E::Pound, {GoTo(kGoodbye)}},
                   {E::DtmfString,
                    {Mailbox(MBXCMD_SELECT, MBXSEL_ENTRY)
                         .Prompts(0, 181)
                         .OnError(ERR_ERROR_SWITCH, 1001),
                     CaptureOff(), GoTo(1002)}},
                   {E::StreamStopped, {GoTo(1001)}},
               }),
        // Asks for the mailbox number.
        Record(1001, SOFT_KEYS_IGNORE,
               {
                   {E::Begin,
                    {GoTo(kGoodbye).If(SF_SINGLE_MAILBOX),
                     Capture(CAPTURE_MAILBOX).Unless(SF_SINGLE_MAILBOX),
                     Say(2).Unless(SF_SINGLE_MAILBOX)}},
                   {E::Pound, {GoTo(kGoodbye)}},
                   {E::DtmfString,
                    {Mailbox(MBXCMD_SELECT, MBXSEL_ENTRY).Prompts(0, 181).OnError(ERR_BEGIN_AGAIN),
                     CaptureOff(), GoTo(1002)}},
                   {E::Silence, {GoTo(1036)}},
               }),
        // The mailbox's greeting; the main menu's keys work while it plays.
        Record(1002, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Prompt(PROMPT_MAILBOX_GREETING).OnError(ERR_FORCE_SWITCH, 1003)}},
                   {E::Digit1, {GoTo(1004)}},
                   {E::Digit2, {GoTo(1008)}},
                   {E::Digit0, {CaptureOff(), GoTo(1013)}},
                   {E::Pound, {CaptureOff(), GoTo(1001)}},
                   {E::StreamStopped, {GoTo(1003)}},
               }),
        // Main menu: 1 a message, 2 a message with a fax, 0 the owner, # another mailbox.
        Record(1003, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(500)}},
                   {E::Digit1, {GoTo(1004)}},
                   {E::Digit2, {GoTo(1008)}},
                   {E::Digit0, {CaptureOff(), GoTo(1013)}},
                   {E::Pound, {CaptureOff(), GoTo(1001)}},
                   {E::Silence, {GoTo(1036)}},
               }),
        // Before the recording.
        Record(1004, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Say(6)}},
                   {E::Pound, {GoTo(1005)}},
                   {E::StreamStopped, {GoTo(1005)}},
               }),
        // The caller's message.
        Record(1005, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Record(RECORD_MESSAGE).OnError(ERR_ERROR_SWITCH, 1003)}},
                   {E::Pound, {GoTo(1006)}},
                   {E::StreamStopped, {GoTo(1006)}},
               }),
        // Review: 1 keep, 2 hear it, 3 record again, # discard.
        Record(1006, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(7)}},
                   {E::Digit1, {Recorded(RESULT_KEEP_AND_SAVE).Prompts(8, 0), GoTo(1003)}},
                   {E::Digit2, {GoTo(1007)}},
                   {E::Digit3, {Recorded(RESULT_DISCARD), GoTo(1004)}},
                   {E::Pound, {Recorded(RESULT_DISCARD), GoTo(1003)}},
               }),
        Record(1007, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Prompt(PROMPT_RECORDING)}},
                   {E::StreamStopped, {GoTo(1006)}},
               }),
        // Voice and fax: 1 a voice message before the fax, 2 the fax now, # back.
        Record(1008, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(9)}},
                   {E::Digit1, {GoTo(1009)}},
                   {E::Digit2, {GoTo(kWaitForFax)}},
                   {E::Pound, {GoTo(1003)}},
               }),
        Record(1009, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Say(6)}},
                   {E::Pound, {GoTo(1010)}},
                   {E::StreamStopped, {GoTo(1010)}},
               }),
        Record(1010, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Record(RECORD_MESSAGE).OnError(ERR_ERROR_SWITCH, 1008)}},
                   {E::Pound, {GoTo(1011)}},
                   {E::StreamStopped, {GoTo(1011)}},
               }),
        // Review of the voice part: 1 keeps it in the call's message and waits for the fax.
        Record(1011, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(7)}},
                   {E::Digit1, {Recorded(RESULT_KEEP), GoTo(kWaitForFax)}},
                   {E::Digit2, {GoTo(1012)}},
                   {E::Digit3, {Recorded(RESULT_DISCARD), GoTo(1009)}},
                   {E::Pound, {Recorded(RESULT_DISCARD), GoTo(1008)}},
               }),
        Record(1012, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Prompt(PROMPT_RECORDING)}},
                   {E::StreamStopped, {GoTo(1011)}},
               }),
        // Owner access: always by the mailbox's code; a mailbox without one is not reachable by
        // telephone (1038). A wrong code plays 182 and returns to the main menu.
        Record(1013, SOFT_KEYS_IGNORE,
               {
                   {E::Begin,
                    {GoTo(1038).Unless(SF_CODE_SET), Capture(CAPTURE_CODE).If(SF_CODE_SET),
                     Say(64).If(SF_CODE_SET)}},
                   {E::DtmfString,
                    {CodeCheck().Prompts(0, 182).OnError(ERR_ERROR_SWITCH, 1003), GoTo(1014)}},
               }),
        // Remote access is not set up for the mailbox: back to the main menu.
        Record(1038, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Say(273).OnError(ERR_FORCE_SWITCH, 1003)}},
                   {E::StreamStopped, {GoTo(1003)}},
               }),
        // The greeting, then hang up.
        Record(2100, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Prompt(PROMPT_CALL_GREETING).OnError(ERR_FORCE_SWITCH, kHangup)}},
                   {E::StreamStopped, {GoTo(kHangup)}},
               }),
    };
}

// One playback record: 1015 the unread messages, 1016 the read ones. A delete that fails ends
// the response in 1015 and plays the message again in 1016.
SOFT_STATE_RECORD PlaybackRecord(std::int32_t id, WORD filter, BYTE deleteFailure)
{
    // The same filter goes into each move and delete, so playback stays among the unread or the
    // read messages. Key 1 and the end of a sound share the work of advancing: with
    // SF_MANUAL_ADVANCE set the key moves on, without it the end of the sound does. Their
    // conditions must stay opposite, or a message would be skipped or repeated. A move that finds
    // nothing names 1017 as its forced switch, while a prompt that fails names 1014. Key # and
    // silence drop the current message with MSGCMD_MOVE_NULL; key 2 does not, since the forward
    // menu works on that message.
    return Record(id, SOFT_KEYS_IGNORE,
                  {
                      {E::Begin,
                       {Message(MSGCMD_MOVE_FIRST, filter).OnError(ERR_FORCE_SWITCH, 1017),
                        Prompt(PROMPT_CURRENT_MESSAGE).OnError(ERR_ERROR_SWITCH, 1014)}},
                      {E::Digit1,
                       {Message(MSGCMD_MOVE_NEXT, filter)
                            .If(SF_MANUAL_ADVANCE)
                            .OnError(ERR_FORCE_SWITCH, 1017),
                        Prompt(PROMPT_NEXT_OR_STOP).OnError(ERR_ERROR_SWITCH, 1014)}},
                      {E::Digit2, {GoTo(1018)}},
                      {E::Digit3, {Prompt(PROMPT_CURRENT_MESSAGE).OnError(ERR_ERROR_SWITCH, 1014)}},
                      {E::Digit4,
                       {Message(MSGCMD_DELETE, filter).Prompts(38, 39).OnError(deleteFailure),
                        Prompt(PROMPT_CURRENT_MESSAGE).OnError(ERR_ERROR_SWITCH, 1014)}},
                      {E::Pound, {Message(MSGCMD_MOVE_NULL), GoTo(1014)}},
                      {E::StreamStopped,
                       {Message(MSGCMD_MOVE_NEXT, filter)
                            .Unless(SF_MANUAL_ADVANCE)
                            .OnError(ERR_FORCE_SWITCH, 1017),
                        Prompt(PROMPT_CURRENT_MESSAGE)
                            .Unless(SF_MANUAL_ADVANCE)
                            .OnError(ERR_ERROR_SWITCH, 1014)}},
                      {E::Silence, {Message(MSGCMD_MOVE_NULL), GoTo(kGoodbye)}},
                  });
}

// The mailbox owner's menus. A menu whose own prompt cannot be played goes where the caller can
// still be served: the owner menu from the forward menu, the greeting menu when the greeting
// itself is missing, else goodbye (its parent would play from the same prompts).
SoftTable OwnerTable()
{
    // Several settings take two records: the first fixes what is being set, the second collects
    // digits and completes it. Forwarding a message chooses a telephone or mailbox target in 1018
    // and sends with MSGFWD_NOW in 1019 or 1020; permanent forwarding chooses in 1026 and commits
    // in 1027 or 1028; a new code is keyed in 1032, keyed again in 1033 and stored there. The
    // second step relies on what the first one set, so it must not be entered from elsewhere.
    // Records that turn digit capture on also turn it off in the responses that leave them.
    return {
        // Owner menu: 1 new messages, 2 old messages, 3 settings, # the caller's menu.
        Record(1014, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(21)}},
                   {E::Digit1, {GoTo(1015)}},
                   {E::Digit2, {GoTo(1016)}},
                   {E::Digit3, {GoTo(1021)}},
                   {E::Pound, {GoTo(1003)}},
               }),
        PlaybackRecord(1015, MSGFILTER_UNREAD, ERR_END_RESPONSE),
        PlaybackRecord(1016, MSGFILTER_READ, ERR_IGNORE),
        // No more messages.
        Record(1017, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Message(MSGCMD_MOVE_NULL), Say(23).OnError(ERR_ERROR_SWITCH, 1014)}},
                   {E::StreamStopped, {GoTo(1014)}},
               }),
        // Forward menu: 1 to a telephone number, 2 to a mailbox.
        Record(1018, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(30).OnError(ERR_ERROR_SWITCH, 1014)}},
                   {E::Digit1,
                    {Message(MSGCMD_FORWARD, MSGFWD_PHONE_TARGET).OnError(ERR_ERROR_SWITCH, 1018),
                     GoTo(1019)}},
                   {E::Digit2,
                    {Message(MSGCMD_FORWARD, MSGFWD_MAILBOX_TARGET).OnError(ERR_ERROR_SWITCH, 1018),
                     GoTo(1020)}},
                   {E::Pound, {GoTo(1014)}},
               }),
        Record(
            1019, SOFT_KEYS_IGNORE,
            {
                {E::Begin, {Capture(CAPTURE_NUMBER), Say(31).OnError(ERR_ERROR_SWITCH, kGoodbye)}},
                {E::DtmfString,
                 {Message(MSGCMD_FORWARD, MSGFWD_NOW).Prompts(47, 0).OnError(ERR_BEGIN_AGAIN),
                  CaptureOff(), GoTo(1014)}},
            }),
        Record(
            1020, SOFT_KEYS_IGNORE,
            {
                {E::Begin, {Capture(CAPTURE_MAILBOX), Say(33).OnError(ERR_ERROR_SWITCH, kGoodbye)}},
                {E::Pound, {CaptureOff(), GoTo(1018)}},
                {E::DtmfString,
                 {Message(MSGCMD_FORWARD, MSGFWD_NOW).Prompts(47, 181).OnError(ERR_BEGIN_AGAIN),
                  CaptureOff(), GoTo(1014)}},
            }),
        // Settings: 1 greeting, 2 forwarding, 3 codes, 4 reading of text messages.
        Record(1021, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(503)}},
                   {E::Digit1, {GoTo(1022)}},
                   {E::Digit2, {GoTo(1026)}},
                   {E::Digit3, {GoTo(1029)}},
                   {E::Digit4, {Mailbox(MBXCMD_TOGGLE_SPEECH), GoTo(1021)}},
                   {E::Pound, {GoTo(1014)}},
               }),
        // Greeting menu: 1 hear it, 2 record a new one.
        Record(1022, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(42).OnError(ERR_ERROR_SWITCH, kGoodbye)}},
                   {E::Digit1, {GoTo(1023)}},
                   {E::Digit2, {GoTo(1024)}},
                   {E::Pound, {GoTo(1021)}},
               }),
        Record(1023, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Prompt(PROMPT_MAILBOX_GREETING).OnError(ERR_ERROR_SWITCH, 1022)}},
                   {E::StreamStopped, {GoTo(1022)}},
               }),
        Record(1024, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Say(43)}},
                   {E::StreamStopped, {GoTo(1025)}},
               }),
        // The greeting ends, as its prompt says, with # or the owner's silence; either keeps it.
        Record(1025, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Record(RECORD_MAILBOX_GREETING)}},
                   {E::Pound, {GoTo(1022)}},
                   {E::StreamStopped, {GoTo(1022)}},
                   {E::Silence, {GoTo(1022)}},
               }),
        // Forwarding menu: 1 to a telephone number, 2 to a mailbox, 3 off. A telephone number
        // can take faxes only, as the menu and the number's prompt (52) say.
        Record(1026, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(51).At(2).OnError(ERR_ERROR_SWITCH, kGoodbye)}},
                   {E::Digit1, {Mailbox(MBXCMD_FORWARD_SETTING, MBXFWD_PHONE), GoTo(1027)}},
                   {E::Digit2, {Mailbox(MBXCMD_FORWARD_SETTING, MBXFWD_MAILBOX), GoTo(1028)}},
                   {E::Digit3,
                    {Mailbox(MBXCMD_FORWARD_SETTING, MBXFWD_OFF).Prompts(68, 0), GoTo(1026)}},
                   {E::Pound, {GoTo(1021)}},
               }),
        // The number new faxes go to; an empty one leaves forwarding as it was.
        Record(
            1027, SOFT_KEYS_IGNORE,
            {
                {E::Begin, {Capture(CAPTURE_NUMBER), Say(52)}},
                {E::DtmfString,
                 {Mailbox(MBXCMD_FORWARD_SETTING, MBXFWD_COMMIT).Prompts(47, 0).OnError(ERR_IGNORE),
                  CaptureOff(), GoTo(1026)}},
            }),
        Record(1028, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Capture(CAPTURE_MAILBOX), Say(33)}},
                   {E::Pound, {CaptureOff(), GoTo(1026)}},
                   {E::DtmfString,
                    {Mailbox(MBXCMD_FORWARD_SETTING, MBXFWD_COMMIT)
                         .Prompts(47, 0)
                         .OnError(ERR_BEGIN_AGAIN),
                     CaptureOff(), GoTo(1026)}},
               }),
        // Code menu: 1 the code on the computer, 2 on the telephone, 3 a new code.
        Record(1029, SOFT_KEYS_REPROMPT,
               {
                   {E::Begin, {Say(60).OnError(ERR_ERROR_SWITCH, kGoodbye)}},
                   {E::Digit1, {GoTo(1030)}},
                   {E::Digit2, {GoTo(1031)}},
                   {E::Digit3, {GoTo(1032)}},
                   {E::Pound, {GoTo(1021)}},
               }),
        Record(1030, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Mailbox(MBXCMD_CODE_SETTINGS, MBXCODE_TOGGLE_LOCAL)}},
                   {E::StreamStopped, {GoTo(1029)}},
               }),
        Record(1031, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Mailbox(MBXCMD_CODE_SETTINGS, MBXCODE_TOGGLE_REMOTE)}},
                   {E::StreamStopped, {GoTo(1029)}},
               }),
        Record(1032, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Capture(CAPTURE_NEW_CODE), Say(64)}},
                   {E::DtmfString,
                    {Mailbox(MBXCMD_CODE_SETTINGS, MBXCODE_NOTHING), CaptureOff(), GoTo(1033)}},
               }),
        Record(1033, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Capture(CAPTURE_NEW_CODE_AGAIN), Say(66)}},
                   {E::DtmfString,
                    {Mailbox(MBXCMD_CODE_SETTINGS, MBXCODE_STORE_NEW)
                         .Prompts(65, 0)
                         .OnError(ERR_ERROR_SWITCH, 1029),
                     CaptureOff(), GoTo(1029)}},
               }),
        // A silent caller: asked for a message on a line that assumes pulse dialling.
        Record(
            1036, SOFT_KEYS_IGNORE,
            {
                {E::Begin, {Say(10).If(SF_PULSE_ASSUMED), GoTo(kGoodbye).Unless(SF_PULSE_ASSUMED)}},
                {E::Pound, {GoTo(1000)}},
                {E::StreamStopped, {GoTo(1037)}},
            }),
        Record(1037, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Record(RECORD_MESSAGE).OnError(ERR_ERROR_SWITCH, kHangup)}},
                   {E::Pound, {Recorded(RESULT_KEEP_AND_SAVE).OnError(ERR_IGNORE), GoTo(kHangup)}},
                   {E::StreamStopped,
                    {Recorded(RESULT_KEEP_AND_SAVE).OnError(ERR_IGNORE), GoTo(kHangup)}},
               }),
    };
}

// The answering machine: the system mailbox's greeting, then the message.
SoftTable AnsweringMachineTable()
{
    // A greeting that cannot be played still leads to 2001, so the caller can leave a message. Key
    // 0 goes to 1013 in the voice-mail table, and from there a wrong code leads to the main menu
    // 1003, not back to this greeting. No record switches to 2000, and likewise none to 2100; the
    // checker looks at targets only, so it would not notice if one of these two ids changed.
    return {
        Record(2000, SOFT_KEYS_IGNORE,
               {
                   {E::Begin,
                    {Mailbox(MBXCMD_SELECT, MBXSEL_DEFAULT),
                     Prompt(PROMPT_TAM_GREETING).OnError(ERR_ERROR_SWITCH, 2001)}},
                   {E::Digit0, {GoTo(1013)}},
                   {E::StreamStopped, {GoTo(2001)}},
               }),
        Record(2001, SOFT_KEYS_IGNORE,
               {
                   {E::Begin, {Record(RECORD_MESSAGE).OnError(ERR_ERROR_SWITCH, kHangup)}},
                   {E::StreamStopped, {Recorded(RESULT_KEEP_AND_SAVE), GoTo(kHangup)}},
               }),
    };
}

// --- The checking reader ----------------------------------------------------------------------

bool IsCallState(std::int32_t id)
{
    // The two bounds only bracket the call states and are no states themselves, hence the strict
    // comparisons. CH_STATE_NONE is ruled out separately, so that no record can switch the call to
    // having no state.
    return id > CH_STATE_BASE && id < CH_STATE_COUNT && id != CH_STATE_NONE;
}

// Each allowed value is deduced as a type of its own, so constants of different integer types can
// be mixed in one call. With no allowed values the fold gives false.
template <class... T> bool OneOf(WORD value, T... allowed)
{
    return ((value == allowed) || ...);
}

// Walks the tables once and collects what is wrong as text, going on after a problem so that one
// run reports as many as it can. The position in m_nRecord and m_nEvent is shared state: Run sets
// it, and Problem reads it when it words a message, which spares the check methods from passing it
// along.
class Checker
{
public:
    explicit Checker(const SoftTables& tables) : m_tables(tables) {}

    std::vector<std::string> Run()
    {
        // One set serves all the tables, because Find searches them all and stops at the first
        // match: a second record with the same id in a later table could never be reached.
        std::set<std::int32_t> seen;
        for (const SoftTable& table : m_tables)
            for (const SOFT_STATE_RECORD& record : table) {
                // Set before the record's checks, since the problems they report carry this id.
                m_nRecord = record.nId;
                if (record.nId < CH_MENU_FIRST)
                    Problem("its id is below 1000");
                if (!seen.insert(record.nId).second)
                    Problem("its id is taken by an earlier record, which hides it");
                if (!OneOf(record.wInvalidKeyMode, SOFT_KEYS_REPROMPT, SOFT_KEYS_IGNORE))
                    Problem("unknown invalid-key mode " + std::to_string(record.wInvalidKeyMode));
                for (std::size_t event = 0; event < kSoftEventCount; ++event) {
                    m_nEvent = event;
                    CheckResponse(record.responses[event]);
                }
            }
        // A member is not moved by a plain return, so std::move saves a copy of the list. It also
        // makes the checker good for a single run.
        return std::move(m_problems);
    }

private:
    // The response is given by its event's index, not its name; to find the record's entry, count
    // through the SoftEvent values from 0.
    void Problem(const std::string& text)
    {
        m_problems.push_back("record " + std::to_string(m_nRecord) + " response " +
                             std::to_string(m_nEvent) + ": " + text);
    }

    // Call states are tried first, and the search through the tables runs only for other numbers.
    // The target 1002 passes because Find returns its record; a target 1039, if it is no call
    // state, is reported, with the words in what telling which kind of switch named it.
    void CheckTarget(std::int32_t target, const char* what)
    {
        if (!IsCallState(target) && !CSoftStateTables::Find(m_tables, target))
            Problem(std::string(what) + " " + std::to_string(target) +
                    " is neither a call state nor a record");
    }

    void CheckResponse(const SOFT_RESPONSE& response)
    {
        for (std::size_t i = 0; i < kSoftSlotCount; ++i) {
            // The cast relies on the slots being numbered from 0 without gaps up to
            // kSoftSlotCount; a new slot must keep to that, or it is not checked.
            const auto slot = static_cast<SoftSlot>(i);
            const SOFT_ACTION& action = response.Slot(slot);
            // An unused slot is passed over before anything else is read, so the parameters left
            // in it do not matter.
            if (action.byPriority == kSoftInactive)
                continue;
            // A priority outside 1 to 9 ends the check of this slot, so its flags and parameters
            // are looked at only after the priority has been corrected.
            if (action.byPriority < 1 || action.byPriority > 9) {
                Problem("slot " + std::to_string(i) + " has priority " +
                        std::to_string(action.byPriority));
                continue;
            }
            // A new condition flag has to be added here before a record tests it, or the record is
            // reported. Required and excluded flags are checked in one go: any bit left after the
            // known ones are masked out is unknown, whichever side it came from.
            constexpr WORD kKnown = SF_SINGLE_MAILBOX | SF_CODE_REQUIRED | SF_CURRENT_MESSAGE |
                                    SF_PENDING_MESSAGE | SF_PULSE_ASSUMED | SF_CODE_SET |
                                    SF_MANUAL_ADVANCE;
            if ((action.wRequired | action.wExcluded) & ~kKnown)
                Problem("slot " + std::to_string(i) + " tests unknown condition flags");
            // The two switching responses keep their targets in other slots of the same response:
            // a forced switch uses that of goTo, an error switch that of errorGoTo. Either slot
            // may be inactive itself, in which case the loop skips it, so the target has to be
            // checked from here. It also follows that the actions of one response share a single
            // target for each kind: in PlaybackRecord the failed move takes 1017 from goTo and the
            // failed prompt takes 1014 from errorGoTo.
            switch (action.byErrorResponse) {
            case ERR_FORCE_SWITCH:
                CheckTarget(response.goTo.nTarget, "the forced switch's target");
                break;
            case ERR_ERROR_SWITCH:
                CheckTarget(response.errorGoTo.nTarget, "the error switch's target");
                break;
            // These outcomes name no target, so there is nothing further to check.
            case ERR_IGNORE:
            case ERR_BEGIN_AGAIN:
            case ERR_HANGUP:
            case ERR_END_RESPONSE:
            case ERR_INVALID:
            case ERR_NONE:
                break;
            default:
                Problem("unknown error response " + std::to_string(action.byErrorResponse));
            }
            // Runs even when the error response was unknown, since the break above leaves only the
            // switch; both problems then appear in one run.
            CheckParameters(response, slot);
        }
    }

    // Looks only at the parameters that belong to the given slot and expects the caller to have
    // found it active. The switch has no default, so a compiler that warns about unhandled
    // enumerators can point out a new slot that was forgotten here.
    void CheckParameters(const SOFT_RESPONSE& r, SoftSlot slot)
    {
        switch (slot) {
        case SoftSlot::GoTo:
            CheckTarget(r.goTo.nTarget, "go to");
            break;
        case SoftSlot::ErrorGoTo:
            CheckTarget(r.errorGoTo.nTarget, "error go to");
            break;
        case SoftSlot::MessageCommand: {
            const SOFT_MESSAGE_COMMAND& m = r.messageCommand;
            // wFilter has two meanings: for moving to the first or next message and for deleting
            // it selects unread or read messages, while for MSGCMD_FORWARD it holds the
            // sub-command. MSGCMD_MOVE_NULL uses neither, so any value passes with it. The chain
            // tests the filter first, then the forward, and calls a command unknown only when it
            // is none of these.
            const bool filtered =
                OneOf(m.wCommand, MSGCMD_MOVE_FIRST, MSGCMD_MOVE_NEXT, MSGCMD_DELETE);
            if (filtered && !OneOf(m.wFilter, MSGFILTER_UNREAD, MSGFILTER_READ))
                Problem("message command with unknown filter " + std::to_string(m.wFilter));
            else if (m.wCommand == MSGCMD_FORWARD &&
                     !OneOf(m.wFilter, MSGFWD_MAILBOX_TARGET, MSGFWD_PHONE_TARGET, MSGFWD_NOW))
                Problem("forward with unknown sub-command " + std::to_string(m.wFilter));
            else if (!filtered && !OneOf(m.wCommand, MSGCMD_MOVE_NULL, MSGCMD_FORWARD))
                Problem("unknown message command " + std::to_string(m.wCommand));
            break;
        }
        case SoftSlot::Prompt:
            // The two numbered kinds need a number other than 0. Whether a sound exists for that
            // number is not checked, so a mistyped prompt number passes here.
            if (!OneOf(r.prompt.wKind, PROMPT_CALL_GREETING, PROMPT_RECORDING,
                       PROMPT_CURRENT_MESSAGE, PROMPT_NUMBER, PROMPT_NUMBER_WAIT,
                       PROMPT_MAILBOX_GREETING, PROMPT_NOTHING, PROMPT_TAM_GREETING,
                       PROMPT_NEXT_OR_STOP, PROMPT_STOP))
                Problem("unknown prompt kind " + std::to_string(r.prompt.wKind));
            else if (OneOf(r.prompt.wKind, PROMPT_NUMBER, PROMPT_NUMBER_WAIT) &&
                     r.prompt.wNumber == 0)
                Problem("a numbered prompt without a number");
            break;
        case SoftSlot::Record:
            // This is the list of kinds that can be recorded, not of those in use: the tables in
            // this file record only messages and mailbox greetings.
            if (!OneOf(r.record.wKind, RECORD_LINE_GREETING, RECORD_MESSAGE,
                       RECORD_MAILBOX_GREETING, RECORD_TAM_GREETING))
                Problem("unknown recording kind " + std::to_string(r.record.wKind));
            break;
        case SoftSlot::DigitCapture:
            if (!OneOf(r.capture.wMode, CAPTURE_OFF, CAPTURE_MAILBOX, CAPTURE_CODE,
                       CAPTURE_NEW_CODE, CAPTURE_NEW_CODE_AGAIN, CAPTURE_NUMBER))
                Problem("unknown capture mode " + std::to_string(r.capture.wMode));
            break;
        case SoftSlot::RecordedSound:
        case SoftSlot::ReceivedFax: {
            // Both slots carry the same kind of result, so one check serves them and only the
            // source differs.
            const SOFT_RESULT& result =
                slot == SoftSlot::RecordedSound ? r.recordedSound : r.receivedFax;
            if (!OneOf(result.wOperation, RESULT_DISCARD, RESULT_KEEP, RESULT_KEEP_AND_SAVE))
                Problem("unknown operation " + std::to_string(result.wOperation));
            break;
        }
        case SoftSlot::Mailbox: {
            const SOFT_MAILBOX& m = r.mailbox;
            bool known = false;
            switch (m.dwCommand) {
            case MBXCMD_SELECT:
                known = m.dwSubCommand == MBXSEL_DEFAULT || m.dwSubCommand == MBXSEL_ENTRY ||
                        m.dwSubCommand == MBXSEL_NONE;
                break;
            case MBXCMD_FORWARD_SETTING:
            case MBXCMD_CODE_SETTINGS:
                // Relies on the sub-commands of both commands being numbered 1 to 4. A fifth one
                // with the number 5 would be reported until this range is widened, and 0 is
                // refused, which catches a sub-command left unset.
                known = m.dwSubCommand >= 1 && m.dwSubCommand <= 4;
                break;
            case MBXCMD_REWRITE:
            case MBXCMD_TOGGLE_SPEECH:
                // These two commands take no sub-command, so whatever dwSubCommand holds is
                // accepted.
                known = true;
                break;
            default:
                break;
            }
            if (!known)
                Problem("unknown mailbox command " + std::to_string(m.dwCommand) + "/" +
                        std::to_string(m.dwSubCommand));
            break;
        }
        // Nothing to check for these. The prompt numbers given to an action with Prompts, such as
        // 182 for a wrong code, are not examined for any slot.
        case SoftSlot::ReceiveFax:
        case SoftSlot::NoOperation:
        case SoftSlot::CodeCheck:
            break;
        }
    }

    // Only a reference: the tables must outlive the checker and stay unchanged while it runs.
    const SoftTables& m_tables;
    std::vector<std::string> m_problems;
    std::int32_t m_nRecord = 0;
    std::size_t m_nEvent = 0;
};

} // namespace

// The tables are built on the first call and kept for the rest of the program, and C++ lets only
// one thread do the building while others wait. Pointers that Find returns into this set therefore
// stay valid until the program ends.
const SoftTables& CSoftStateTables::Standard()
{
    static const SoftTables tables = [] {
        SoftTables built{VoiceMailTable(), OwnerTable(), AnsweringMachineTable()};
        const std::vector<std::string> problems = Check(built);
        for (const std::string& problem : problems)
            qCritical("voice menu: %s", problem.c_str());
        // The problems are logged before the assertion, so they can be read even when it stops the
        // program. In a build without assertions the tables are returned with their problems, and
        // the log is the only sign of them.
        Q_ASSERT(problems.empty());
        return built;
    }();
    return tables;
}

// Goes through the records one by one in table order and returns the first with this id, so a
// duplicate in a later place is hidden. The pointer leads into the given tables and is good only
// as long as they live and are not changed.
const SOFT_STATE_RECORD* CSoftStateTables::Find(const SoftTables& tables, std::int32_t id)
{
    for (const SoftTable& table : tables)
        for (const SOFT_STATE_RECORD& record : table)
            if (record.nId == id)
                return &record;
    // Null means that no record has the id; this is also what a call state's number gives, so
    // callers must tell the two apart first, as CheckTarget does.
    return nullptr;
}

// An empty list means that no problem was found. It takes any set of tables, not just the standard
// one, and changes nothing in it. It does not look for records that nothing leads to, nor for
// events a record leaves without a response.
std::vector<std::string> CSoftStateTables::Check(const SoftTables& tables)
{
    return Checker(tables).Run();
}
