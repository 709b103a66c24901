/*
 * Answers which command a user action leads to. On first use the two lists below are joined into
 * one: an entry of the key list becomes a click row and a command row, and the one-way rows follow
 * as they stand. A lookup walks the joined list from the front and stops at the first match, so
 * the order counts wherever two ranges overlap. The dial-key and device-request tests work from
 * the id alone and do not consult the rows.
 */
#include "panel/CPanelCommandTable.h"

#include "platform/win/WinMessages.h"

#include <algorithm>
#include <vector>

namespace {

using enum PanelCommand;

// Keys with both halves: a click row and a command row for every id.
struct Key
{
    // Both ends belong to the range, so a single id is written twice.
    UINT first;
    UINT last;
    PanelCommand command;
};

// Ids may repeat a command but should not overlap another range: the first row that matches hides
// any later one for the same way in.
constexpr Key kKeys[] = {
    // Call keys.
    {5011, 5011, HandsFree},
    {5013, 5013, Mute},
    {5015, 5015, Flash},
    {5078, 5078, FlashKey},
    {5017, 5017, Hold},
    {5010, 5010, ScreenCalls},
    {5064, 5064, Record},
    {5060, 5060, DoNotDisturb},
    {5087, 5087, ReceiveFax},
    {5051, 5051, FaxOrNewMessage},
    {5052, 5052, StopFax},
    // Dialling.
    {5023, 5034, DialKey},
    {6403, 6408, DialKey},
    {5019, 5019, Redial},
    {6423, 6424, Redial},
    {5021, 5021, DialDialog},
    {5125, 5125, DialEntry},
    {5132, 5132, RemoveLastDigit},
    // Address book, speed dial and tray.
    {5067, 5067, SpeedDialList},
    {5094, 5094, PersonNumbersMenu},
    {6411, 6412, PersonNumbersMenu},
    {22222, 22230, SelectPersonEntry},
    {5096, 5122, AlphabetTab},
    {5124, 5124, AddressListUp},
    {6409, 6410, AddressListUp},
    {5123, 5123, AddressListDown},
    {5068, 5068, CallLog},
    {5069, 5069, AddressBook},
    {5130, 5130, AddressBook},
    {5129, 5129, AddressBookDial},
    // Mailboxes and messages.
    {5035, 5035, PreviousMailbox},
    {6413, 6414, PreviousMailbox},
    {5037, 5037, NextMailbox},
    {6415, 6416, NextMailbox},
    {5076, 5076, MailboxWindowMenu},
    {5053, 5053, OpenMailboxWindow},
    {5077, 5077, NewMessage},
    {5038, 5038, PreviousMessage},
    {6419, 6420, PreviousMessage},
    {5039, 5039, NextMessage},
    {6421, 6422, NextMessage},
    {5040, 5040, Stop},
    {5041, 5041, Play},
    {5042, 5042, RecordGreeting},
    {5048, 5048, ListUp},
    {6417, 6418, ListUp},
    {5049, 5049, ListDown},
    {6425, 6426, ListDown},
    {5127, 5127, MessageShortcut},
    // Volume, layout and window.
    {5004, 5004, SpeakerDown},
    {5006, 5006, SpeakerUp},
    {5007, 5007, MicrophoneDown},
    {5009, 5009, MicrophoneUp},
    {5133, 5133, VolumePopup},
    {5080, 5080, PhoneLayout},
    {5014, 5014, VoiceMailLayout},
    {5083, 5083, PhoneBookLayout},
    {5085, 5085, CallLogLayout},
    {5084, 5084, LayoutAction},
    {5061, 5061, ClosePanel},
    {5055, 5055, Options},
    {5057, 5057, Terminal},
    {5128, 5128, Nothing},
};

// Rows with one way in only.
constexpr PanelCommandRow kSingleRows[] = {
    // Click only: pickup has no command half, so an accelerator on 5012 does nothing.
    {PanelEntry::Notify, kNotifyClick, 5012, 5012, Pickup},
    {PanelEntry::Notify, kNotifyClick, 5070, 5070, MinimizeKey},
    {PanelEntry::Notify, kNotifyClick, 5071, 5071, CloseKey},
    {PanelEntry::Notify, kNotifyClick, 5072, 5072, HelpKey},
    // The video keys: their clicks, not commands.
    {PanelEntry::Notify, kNotifyClick, 5081, 5081, OverlayVideo},
    {PanelEntry::Notify, kNotifyClick, 5152, 5152, Internet},
    // Sliders report the end of tracking, rockers their halves.
    {PanelEntry::Notify, kNotifySecondHalf, 5074, 5074, SpeakerSlider},
    {PanelEntry::Notify, kNotifySecondHalf, 5075, 5075, MicrophoneSlider},
    {PanelEntry::Notify, kNotifySecondHalf, 5063, 5063, ListSlider},
    {PanelEntry::Notify, kNotifyFirstHalf, 5047, 5047, ListUp},
    {PanelEntry::Notify, kNotifySecondHalf, 5047, 5047, ListDown},
    {PanelEntry::Notify, kNotifyRightUp, 5036, 5036, MailboxNameMenu},
    {PanelEntry::Notify, kNotifyRightClick, 5046, 5046, ListContextMenu},
    // Command ranges.
    {PanelEntry::Command, 0, 2024, 3023, SpeedDial},
    {PanelEntry::Command, 0, 10000, 10999, OpenMailbox},
    {PanelEntry::Command, 0, 11000, 11999, SwitchMailbox},
    {PanelEntry::Command, 0, 32801, 32801, ShowPanel},
    {PanelEntry::Command, 0, 45000, 45099, MailboxCommand},
    {PanelEntry::Command, 0, 45200, 45299, MessageCommand},
    {PanelEntry::Update, 0, 45200, 45299, MessageCommand},
    {PanelEntry::Command, 0, 45500, 45599, ComponentCommand},
    {PanelEntry::Command, 0, 45600, 45699, ComponentCommand},
    {PanelEntry::Command, 0, 45700, 45799, ComponentCommand},
    {PanelEntry::Command, 0, 45800, 45899, ComponentCommand},
    {PanelEntry::Command, 0, 45900, 45999, ComponentCommand},
    {PanelEntry::Update, 0, 45500, 45599, ComponentCommand},
    {PanelEntry::Update, 0, 45600, 45699, ComponentCommand},
    {PanelEntry::Update, 0, 45700, 45799, ComponentCommand},
    {PanelEntry::Update, 0, 45800, 45899, ComponentCommand},
    {PanelEntry::Update, 0, 45900, 45999, ComponentCommand},
    // Window messages.
    {PanelEntry::Message, 0, WM_USER + 205, WM_USER + 205, TrayNotify},
    {PanelEntry::Message, 0, WM_USER + 450, WM_USER + 450, ListSelChange},
};

// Built once, by the lambda that runs when the static is first reached, and constant from then on.
// That is why Find may hand out pointers into it.
const std::vector<PanelCommandRow>& table()
{
    static const std::vector<PanelCommandRow> rows = [] {
        std::vector<PanelCommandRow> all;
        for (const Key& key : kKeys) {
            // For example {5023, 5034, DialKey} gives a click row with code -2 and a command row
            // with code 0, both covering twelve ids.
            all.push_back({PanelEntry::Notify, kNotifyClick, key.first, key.last, key.command});
            all.push_back({PanelEntry::Command, 0, key.first, key.last, key.command});
        }
        // Appended last, so a key row would win over a one-way row with the same entry, code and
        // id.
        all.insert(all.end(), std::begin(kSingleRows), std::end(kSingleRows));
        return all;
    }();
    return rows;
}

// Listed by id, not by command: a further id for one of these commands has to be added here too,
// as 6423 and 6424 are beside 5019 for redial.
constexpr UINT kClearingKeys[] = {5010, 5011, 5013, 5004, 5006, 5015, 5017,
                                  5064, 5019, 6423, 6424, 5040, 5041};

} // namespace

std::span<const PanelCommandRow> CPanelCommandTable::Rows()
{
    return table();
}

const PanelCommandRow* CPanelCommandTable::Find(PanelEntry entry, int code, UINT id)
{
    // The code counts for Notify rows only; the other kinds ignore it and callers pass 0.
    // Find(Notify, 2, 5047) passes over the first-half row of 5047 and returns ListDown, while a
    // click, code -2, on 5047 finds nothing.
    for (const PanelCommandRow& row : table()) {
        if (row.entry == entry && (entry != PanelEntry::Notify || row.code == code) &&
            id >= row.first && id <= row.last)
            return &row;
    }
    return nullptr;
}

BOOL CPanelCommandTable::ClearsDeviceRequest(UINT id)
{
    // The digit is a character, so the "0" key, 5033, yields '0' and not the value 0, and counts
    // as a dial key like the rest.
    if (DialKeyDigit(id) != 0)
        return TRUE;
    return std::ranges::find(kClearingKeys, id) != std::end(kClearingKeys) ? TRUE : FALSE;
}

char CPanelCommandTable::DialKeyDigit(UINT id)
{
    // The order of the characters is the order of the ids: 5032 is index 9 and gives '*', 5034 is
    // index 11 and gives '#'.
    static constexpr char kMain[] = "123456789*0#"; // 5023 to 5034
    if (id >= 5023 && id <= 5034)
        return kMain[id - 5023];
    // 6403-6408: further "1", "2" and "4" keys, two of each.
    static constexpr char kDuplicates[] = "112244";
    // 6405 is index 2 and gives '2'. Widening the id range needs a longer string as well.
    if (id >= 6403 && id <= 6408)
        return kDuplicates[id - 6403];
    return 0;
}
