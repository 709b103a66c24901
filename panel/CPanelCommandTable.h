// CPanelCommandTable: the phone panel's command vocabulary as data.
//
// Every user action on the panel (a click on a skinned control, an accelerator or menu command,
// a slider or rocker notification, a window message) is looked up here by (entry kind,
// notification code, id) and leads to one PanelCommand. A key has two rows, a click half
// (WM_NOTIFY, NM_CLICK) and a command half (WM_COMMAND with the same id); several ids may name
// one command so that skins can reuse it. CPanelCommands runs what a row names; the table itself
// does nothing.
#pragma once

#include "platform/base/WinTypes.h"

#include <span>

enum class PanelCommand
{
    // Call keys.
    HandsFree,
    Pickup,
    Mute,
    Flash,
    FlashKey,
    Hold,
    ScreenCalls,
    Record,
    DoNotDisturb,
    ReceiveFax,
    FaxOrNewMessage,
    StopFax,
    // Video: the overlay-video key and the Internet key.
    OverlayVideo,
    Internet,
    // Dialling.
    DialKey,
    Redial,
    DialDialog,
    DialEntry,
    RemoveLastDigit,
    // Address book, speed dial and tray.
    SpeedDialList,
    SpeedDial,
    PersonNumbersMenu,
    SelectPersonEntry,
    AlphabetTab,
    AddressListUp,
    AddressListDown,
    CallLog,
    AddressBook,
    AddressBookDial,
    TrayNotify,
    ShowPanel,
    ListSelChange,
    // Mailboxes and messages.
    PreviousMailbox,
    NextMailbox,
    MailboxNameMenu,
    SwitchMailbox,
    MailboxWindowMenu,
    OpenMailbox,
    OpenMailboxWindow,
    NewMessage,
    PreviousMessage,
    NextMessage,
    Stop,
    Play,
    RecordGreeting,
    ListUp,
    ListDown,
    ListSlider,
    ListContextMenu,
    MessageShortcut,
    MailboxCommand,
    MessageCommand,
    ComponentCommand,
    // Volume, layout and window.
    SpeakerDown,
    SpeakerUp,
    SpeakerSlider,
    MicrophoneDown,
    MicrophoneUp,
    MicrophoneSlider,
    VolumePopup,
    PhoneLayout,
    VoiceMailLayout,
    PhoneBookLayout,
    CallLogLayout,
    LayoutAction,
    MinimizeKey,
    CloseKey,
    HelpKey,
    ClosePanel,
    Options,
    Terminal,
    Nothing,
};

// How a row is reached.
enum class PanelEntry
{
    Notify,  // WM_NOTIFY from a skinned control or list window, with its code
    Command, // WM_COMMAND: accelerators, menus, posted commands
    Update,  // the command-update pass of a menu item
    Message, // a window message; first and last are the message number
};

// Notification codes of the rows.
inline constexpr int kNotifyClick = -2;      // NM_CLICK
inline constexpr int kNotifyRightClick = -5; // NM_RCLICK of the message list
inline constexpr int kNotifyRightUp = 104;   // right button released over a control
inline constexpr int kNotifyFirstHalf = 1;   // rocker: first half
inline constexpr int kNotifySecondHalf = 2;  // rocker: second half; slider: tracking ended

struct PanelCommandRow
{
    PanelEntry entry;
    int code; // Notify rows only
    UINT first;
    UINT last;
    PanelCommand command;
};

class CPanelCommandTable
{
public:
    static std::span<const PanelCommandRow> Rows();
    // The row that an action reaches; null for none (the action does nothing).
    static const PanelCommandRow* Find(PanelEntry entry, int code, UINT id);
    // The keys whose click half clears the OEM device's request flag before the command runs.
    static BOOL ClearsDeviceRequest(UINT id);
    // The character of a dial key, 0 for an id that is no dial key.
    static char DialKeyDigit(UINT id);
};
