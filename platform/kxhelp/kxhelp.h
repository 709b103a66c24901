// The helper library: configuration, registry values under the product key, the default data
// directory and the path macro, the current skin, the default printer, formatting of names,
// dates and time spans, prompt files, dial-string and caller-ID translation and password
// translation. Every subsystem calls it; it keeps its values in the registry (CRegistry) and
// holds one open connection per hive file for the life of the process.
//
// Conventions of this header (the functions keep their historical names and argument order):
//  - Text comes back as std::string in place of a caller's buffer and size.
//  - A result that can be absent is std::optional (empty = "not read", where the old calls
//    answered zero). Where callers rely on "nonzero when a value was delivered" and still want
//    the default in hand, the call takes an out-parameter and answers a BOOL.
//  - Setters answer BOOL: TRUE when the value is stored.
//  - An empty configuration name means the current configuration. Configurations and per-line
//    values (lines 1 to 4) live in the user hive; configuration keys are single keys whatever
//    their case ("TamGreeting" and "TAMGreeting" are one key).
//  - "Local" registry values live under the product key of the machine hive, "User" values
//    under the product key of the user hive. A subkey is written with '\' separators, with or
//    without a leading '\'; "" is the product key itself.
//  - Stored paths use '/'.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/file/NewSqliteFile.h"
#include "platform/kxhelp/SystemTime.h"
#include "platform/registry/RegistryTypes.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CResourceModule;

// Root keys of kxhelpGetRegistryString and kxhelpRegistrySubKeyExists.
using HKEY = kx::Hive;
inline constexpr HKEY HKEY_CURRENT_USER = kx::Hive::User;
inline constexpr HKEY HKEY_LOCAL_MACHINE = kx::Hive::Machine;

// --- Product ---------------------------------------------------------------------------------

// The product name names the product key: "Software\Marbek Corporation\<product name>".
// Until it is set the name is "Marbek Kexora".
BOOL kxhelpSetProductName(std::string_view name);
std::string kxhelpGetProductName();
// The product key's path inside either hive.
std::string kxhelpGetProductKey();

// --- The library's texts --------------------------------------------------------------------

// The library's texts live in the resource module that start-up hands it, in two blocks of
// strings whose first ids the bases give: its own strings from the kxhelp base (950 in this
// system: its string 0 is the text for a number that cannot be shown), and the international
// ones from the intl base (900: the fax page header's font name and character set are its
// strings 15 and 16). A module that moves a block needs only another base.
inline constexpr UINT KXHELP_STRING_NO_NUMBER = 0;
BOOL kxhelpSetIntlResourceBase(UINT nBase);
BOOL kxhelpSetKxhelpResourceBase(UINT nBase);
// The module to read the texts from; null withdraws it (the exit does, before unloading it).
BOOL kxhelpLoadKexoraResources(std::shared_ptr<const CResourceModule> pModule);
// String n of either block; empty without a module or when the module lacks that string.
std::optional<std::string> kxhelpLoadKxhelpString(UINT nString);
std::optional<std::string> kxhelpLoadIntlString(UINT nString);

// --- Configurations ----------------------------------------------------------------------------

// The current configuration's name; "Default" until one is set.
std::string kxhelpGetCurrentConfigurationName();
BOOL kxhelpSetCurrentConfigurationName(std::string_view name);

// nValue receives the stored value, else nDefault; TRUE when a stored value was delivered.
BOOL kxhelpGetConfigInt(std::string_view configuration, std::string_view key, int nDefault,
                        int& nValue);
std::string kxhelpGetConfigString(std::string_view configuration, std::string_view key,
                                  std::string_view strDefault);
BOOL kxhelpSetConfigInt(std::string_view configuration, std::string_view key, int nValue);
BOOL kxhelpSetConfigString(std::string_view configuration, std::string_view key,
                           std::string_view value);

// Per-line values, lines 1 to 4; another line number reads the default and stores nothing.
BOOL kxhelpGetConfigLineInt(std::string_view configuration, int nLine, std::string_view key,
                            int nDefault, int& nValue);
std::string kxhelpGetConfigLineString(std::string_view configuration, int nLine,
                                      std::string_view key, std::string_view strDefault);
BOOL kxhelpSetConfigLineInt(std::string_view configuration, int nLine, std::string_view key,
                            int nValue);
BOOL kxhelpSetConfigLineString(std::string_view configuration, int nLine, std::string_view key,
                               std::string_view value);

// --- Registry under the product key ----------------------------------------------------------

// Binary reads deliver any value's bytes (a DWORD as four little-endian bytes); DWORD reads
// accept a DWORD or a four-byte binary value; string reads only a string value.
std::optional<std::vector<BYTE>> kxhelpGetRegistryLocalBinary(std::string_view subkey,
                                                              std::string_view value);
std::optional<DWORD> kxhelpGetRegistryLocalDWord(std::string_view subkey, std::string_view value);
std::optional<std::string> kxhelpGetRegistryLocalString(std::string_view subkey,
                                                        std::string_view value);
std::optional<std::vector<BYTE>> kxhelpGetRegistryUserBinary(std::string_view subkey,
                                                             std::string_view value);
std::optional<std::string> kxhelpGetRegistryUserString(std::string_view subkey,
                                                       std::string_view value);

BOOL kxhelpSetRegistryLocalBinary(std::string_view subkey, std::string_view value,
                                  std::span<const BYTE> data);
BOOL kxhelpSetRegistryLocalString(std::string_view subkey, std::string_view value,
                                  std::string_view text);
BOOL kxhelpSetRegistryUserBinary(std::string_view subkey, std::string_view value,
                                 std::span<const BYTE> data);
BOOL kxhelpSetRegistryUserString(std::string_view subkey, std::string_view value,
                                 std::string_view text);

// Any key of either hive, the path from the hive's root.
std::optional<std::string> kxhelpGetRegistryString(HKEY root, std::string_view path,
                                                   std::string_view value);
BOOL kxhelpSetRegistryString(HKEY root, std::string_view path, std::string_view value,
                             std::string_view text);
BOOL kxhelpRegistrySubKeyExists(HKEY root, std::string_view path);

// --- Default directory and the path macro ----------------------------------------------------

// The default data directory (see platform/registry/KxPaths.h), created the first time it is
// asked for; '/' separators, no trailing separator.
std::string kxhelpGetDefaultDirectory();

// Collapse: a path that is the directory or lies below it, with the directory replaced by the
// macro name ("/home/u/.local/share/kexora/00000003.mbx/A.WAV" with ("<<DefDir>>", that
// directory) gives "<<DefDir>>/00000003.mbx/A.WAV"). Expand: a path that starts with the macro
// name (any case) with the name replaced by the directory. A trailing separator of the
// directory is ignored; directory names match only whole (".../kexora2" is not under
// ".../kexora"). Paths from old files are mapped first: '\' becomes '/' and a drive letter
// ("C:") is dropped. Empty when the path stays as it is (nothing to replace or map).
std::optional<std::string> kxhelpCollapseMacro(std::string_view path, std::string_view macro,
                                               std::string_view directory);
// What follows the directory in a path that lies below it, as collapsing sees it: "" for the
// directory itself, else the rest from its separator on (the whole path when the directory is
// "/"); empty when the path does not lie below it. The view is into path, or into storage where
// an old path had to be mapped. Storing a path with the macro writes the macro and this rest
// without building the collapsed string.
std::optional<std::string_view> kxhelpPathBelow(std::string_view path, std::string_view directory,
                                                std::string& storage);
std::optional<std::string> kxhelpExpandMacro(std::string_view path, std::string_view macro,
                                             std::string_view directory);

// --- Skins -----------------------------------------------------------------------------------

// Installed skins are the subkeys of the local key "\CPI", one per skin name, with the string
// values "Filename" (the skin module file) and "SplashBitmap" (the splash picture file) and the
// DWORD "AnswersCalls" (whether the skin runs the answering machine). The current skin's name
// is the user value "Current" under "\CPI"; while none is chosen it is the first installed skin.
inline constexpr int CPIINFO_MODULE = 2;
inline constexpr int CPIINFO_ANSWERS_CALLS = 3;
inline constexpr int CPIINFO_SPLASH = 4;

std::optional<std::string> kxhelpGetCurrentCpiName();
// FALSE, and nothing changes, for a name that is no installed skin.
BOOL kxhelpSetCurrentCpiName(std::string_view name);
// Kinds 2 and 4 give the file path, kind 3 the flag as "0" or "1"; empty when not known.
std::optional<std::string> kxhelpGetCurrentCpiInfo(int nKind);
// Installs the default skins under the names start-up loads, "Sleekset Advanced" (module
// sleekset.kxr, answers calls) and "Sleekset Basic" (sleekset-basic.kxr, a phone only), with
// their display fonts (see kxhelpCpiFonts.h), each only when that name is not installed yet. A
// basic skin that still names sleekset.kxr, as earlier versions installed it, gets its module.
BOOL kxhelpInstallDefaultSkins();
// The machine hive's file as a first start makes it, with the default skins already installed,
// for a start that makes it together with other new files (kx::MakeSqliteFilesIfMissing).
kx::NewSqliteFile kxhelpNewMachineHive();

// --- Run once at the next session -----------------------------------------------------------

// Starts the program at the user's next logon, once: an autostart entry of the desktop
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart) named after name, that runs program with
// the argument. The started program removes it again (kxhelpRemoveRunOnce). FALSE when the entry
// cannot be written or the program's path holds a line break.
BOOL kxhelpSetupRunOnce(std::string_view name, std::string_view program, std::string_view argument);
BOOL kxhelpRemoveRunOnce(std::string_view name);
// The entry's file for name.
std::string kxhelpRunOnceFile(std::string_view name);

// --- Printer, recording, disk space, prompts, user-interface flags ---------------------------

// The printer chosen with kxhelpSetDefaultPrinter; while none is chosen, the system's default
// print queue (CUPS, "lpstat -d"); empty when there is none.
std::string kxhelpGetDefaultPrinter();
BOOL kxhelpSetDefaultPrinter(std::string_view name);

// The recording quality (a sound-format name) new recordings take: the user value
// "DefaultRecordQuality" of the product key, else the library's own quality.
std::string kxhelpGetDefaultRecordQuality();
// The library's own quality, "Telephone Quality": 8 kHz mono, the line's own format.
std::string kxhelpGetKexoraRecordQuality();

// The free space (bytes) below which the system warns; 10 MB until one is set.
BOOL kxhelpGetDiskSpaceWarningLevel(DWORD& dwBytes);
BOOL kxhelpSetDiskSpaceWarningLevel(DWORD dwBytes);
// TRUE when the free space of the default data directory's disk is below that level.
BOOL kxhelpIsDiskFull();

// The sound file of a numbered voice prompt: "<prompts>/<id, four digits>.wav", where the
// prompts directory is $KEXORA_PROMPT_DIR, else "prompts" among the program's shipped files
// (CShippedFiles). The file need not exist.
std::string kxhelpGetPromptFilename(int nPromptId);
// A sound shipped by name with the prompts ("On-Hold Music.wav"), in the same directory.
std::string kxhelpGetPromptFile(std::string_view name);

// The folder of the default cover pages: the machine value "DefaultCoverPageDir" where one is set,
// else the cover pages shipped with the program (CShippedFiles).
std::string kxhelpGetDefaultCoverPageDir();

// Fonts by name ("FaxMarkup"), kept as the 60 bytes of a LOGFONT (platform/win/ui/LogFont.h)
// in the user value of that name under "\Fonts". Empty when nothing of that size is stored.
std::optional<std::array<BYTE, 60>> kxhelpGetFont(std::string_view key);
BOOL kxhelpSetFont(std::string_view key, const std::array<BYTE, 60>& font);

// The configuration integer "ToolTips" of the current configuration (default 1).
BOOL kxhelpAreToolTipsEnabled();
// TRUE when a speech synthesiser (espeak-ng) is installed.
BOOL kxhelpIsTextToSpeechEnabled();

// --- Formatting --------------------------------------------------------------------------------

// Style 1: "First Last"; either part may be empty (no stray blank). Other styles format alike.
std::string kxhelpGetFormattedName(int nStyle, std::string_view first, std::string_view last);

// nParts: 1 date, 2 time, 3 date and time. nDateFormat and nTimeFormat: 1 long, 2 short, in the
// default locale (QLocale). Empty for a time that is no valid calendar time.
std::string kxhelpGetFormattedDateTime(int nParts, const SYSTEMTIME& time, int nDateFormat,
                                       int nTimeFormat);
// "H:MM:SS", or "MM:SS" below an hour; empty for negative parts or minutes/seconds above 59.
std::optional<std::string> kxhelpGetFormattedTimeSpan(int nHours, int nMinutes, int nSeconds);

// --- Numbers and passwords --------------------------------------------------------------------

// The canonical form "+cc (area) number" of a number as dialled or as caller ID delivers it,
// with the current telephony location (kxhelp/CLocationCodes.h) filling in what the number
// leaves out. "+cc number" when the area cannot be told. Short numbers (four digits or fewer,
// service and emergency numbers) and numbers with '*' or '#' come back as their dialable
// characters only; a text without digits comes back trimmed, unchanged.
std::string kxhelpTranslateDialString(std::string_view number);
std::string kxhelpTranslateCallerIdNumber(std::string_view number);

// Dialable characters: 0-9, '*' and '#'. Readable characters (those the voice menu can speak):
// the digits 0-9.
int kxhelpCountDialableCharacters(std::string_view text);
int kxhelpCountReadableCharacters(std::string_view text);

// Nonzero when the number lies in the area of that city code in the current location's country.
BOOL kxhelpCompareCityCodes(std::string_view number, std::string_view cityCode);

// Letters become the digits of their phone keys (ABC 2 ... PQRS 7, TUV 8, WXYZ 9, any case),
// digits, '*' and '#' stay, everything else is dropped; at most 255 characters. So a typed
// password and the touch-tone code a caller keys for it give the same text.
std::string kxhelpTranslatePasswordString(std::string_view text);
