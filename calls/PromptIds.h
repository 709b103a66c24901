// The numbers of the voice prompts the call handling plays. Their words are in
// resources/prompts/prompts.tsv; the files are <prompt directory>/NNNN.wav
// (CSettings::GetPromptFilename).
#pragma once

inline constexpr int kPromptGoodbye = 3;
inline constexpr int kPromptEndOfMessage = 4;
inline constexpr int kPromptEndOfMessageShort = 375;
inline constexpr int kPromptStartFax = 12;
inline constexpr int kPromptSettingsMenu = 40;
inline constexpr int kPromptSpeechOff = 48;
inline constexpr int kPromptSpeechOn = 49;
inline constexpr int kPromptLocalCodeOff = 55;
inline constexpr int kPromptLocalCodeOn = 56;
inline constexpr int kPromptRemoteCodeOn = 57;
inline constexpr int kPromptRemoteCodeOff = 58;
inline constexpr int kPromptCodeMenu = 59;
inline constexpr int kPromptFirstMessage = 100;
inline constexpr int kPromptNextMessage = 101;
inline constexpr int kPromptAm = 105;
inline constexpr int kPromptPm = 106;
inline constexpr int kPromptReceived = 107;
inline constexpr int kPromptFrom = 108;
inline constexpr int kPromptJanuary = 110;    // to 121 December
inline constexpr int kPromptDayBase = 121;    // + day of the month: 122 the 1st to 152 the 31st
inline constexpr int kPromptMinuteBase = 159; // + minute 1-9: "oh one" to "oh nine"
inline constexpr int kPromptNumberBase = 200; // + 0-59
inline constexpr int kPromptFax = 277;
inline constexpr int kPromptOn = 278;
inline constexpr int kPromptText = 279;
inline constexpr int kPromptMailbox = 280;
inline constexpr int kPromptMenuOptions = 350;
inline constexpr int kPromptMainOptions = 351;
inline constexpr int kPromptPages = 377;
inline constexpr int kPromptTimeStart = 600;
inline constexpr int kPromptTimeEnd = 601;

// Composite prompts: a sequence the prompt queue expands.
inline constexpr int kPromptCodeSettings = 60;
inline constexpr int kPromptMainMenu = 500;
inline constexpr int kPromptSettings = 503;
inline constexpr int kPromptOwnerName = 10010; // the mailbox's recording of its owner's name

// Prompts of the voice menu's own making.
inline constexpr int kPromptInvalidKey = 180;
inline constexpr int kPromptRemoteCodeEmpty = 272; // no code is set: a switch cannot change
inline constexpr int kPromptSwitchOn = 62;
inline constexpr int kPromptSwitchOff = 63;
// Not prompt 3, which every caller hears as the goodbye: this one plays inside the forward menu.
inline constexpr int kPromptNoMailboxTransport = 270;
inline constexpr int kPromptNoPhoneTransport = 271;
inline constexpr int kPromptCodeTooShort = 67; // a new code of fewer than four digits
inline constexpr int kPromptCodeLocked = 183;  // telephone access is locked after wrong codes
