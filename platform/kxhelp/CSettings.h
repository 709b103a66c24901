// CSettings: the program's settings as the layers above the platform read and write them.
//
// Configuration values (of the current configuration, and of its lines 1 to 4), values under
// the product key of either hive, the data and prompt files, the current skin and the other
// settings of the helper library. Start-up makes the one real implementation (CKxHelpSettings,
// over the helper library of kxhelp.h, whose conventions these calls keep) and hands it to what
// it builds; nothing below app/ finds its settings by itself. What reads no setting (counting
// or formatting text) stays a free function of the helper library.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/registry/RegistryTypes.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSettings
{
public:
    virtual ~CSettings() = default;

    // --- The current configuration ---------------------------------------------------------
    // The stored value, else the default.
    virtual int GetConfigInt(std::string_view key, int nDefault) const = 0;
    virtual std::string GetConfigString(std::string_view key,
                                        std::string_view strDefault) const = 0;
    // Per-line values, lines 1 to 4; another line reads the default and stores nothing.
    virtual int GetConfigLineInt(int nLine, std::string_view key, int nDefault) const = 0;
    virtual std::string GetConfigLineString(int nLine, std::string_view key,
                                            std::string_view strDefault) const = 0;
    // TRUE when the value is stored.
    virtual BOOL SetConfigInt(std::string_view key, int nValue) = 0;
    virtual BOOL SetConfigString(std::string_view key, std::string_view value) = 0;
    virtual BOOL SetConfigLineInt(int nLine, std::string_view key, int nValue) = 0;
    virtual BOOL SetConfigLineString(int nLine, std::string_view key, std::string_view value) = 0;
    // The current configuration's name ("Default" until one is set), and keeping it by name.
    virtual std::string GetCurrentConfigurationName() const = 0;
    virtual BOOL SetCurrentConfigurationName(std::string_view name) = 0;

    // --- Values under the product key --------------------------------------------------------
    // "Local" values live in the machine hive, "User" values in the user hive; a subkey is
    // written with '\' separators.
    virtual std::optional<std::vector<BYTE>>
    GetRegistryLocalBinary(std::string_view subkey, std::string_view value) const = 0;
    virtual std::optional<DWORD> GetRegistryLocalDWord(std::string_view subkey,
                                                       std::string_view value) const = 0;
    virtual std::optional<std::string> GetRegistryLocalString(std::string_view subkey,
                                                              std::string_view value) const = 0;
    virtual std::optional<std::vector<BYTE>>
    GetRegistryUserBinary(std::string_view subkey, std::string_view value) const = 0;
    virtual std::optional<std::string> GetRegistryUserString(std::string_view subkey,
                                                             std::string_view value) const = 0;
    virtual BOOL SetRegistryLocalBinary(std::string_view subkey, std::string_view value,
                                        std::span<const BYTE> data) = 0;
    virtual BOOL SetRegistryUserBinary(std::string_view subkey, std::string_view value,
                                       std::span<const BYTE> data) = 0;
    virtual BOOL SetRegistryUserString(std::string_view subkey, std::string_view value,
                                       std::string_view text) = 0;
    // Any key of either hive, the path from the hive's root.
    virtual std::optional<std::string> GetRegistryString(kx::Hive root, std::string_view path,
                                                         std::string_view value) const = 0;
    virtual BOOL SetRegistryString(kx::Hive root, std::string_view path, std::string_view value,
                                   std::string_view text) = 0;
    virtual BOOL RegistrySubKeyExists(kx::Hive root, std::string_view path) const = 0;

    // --- Files, disk and the product ---------------------------------------------------------
    // The default data directory, '/' separators, no trailing separator.
    virtual std::string GetDefaultDirectory() const = 0;
    // The sound file of a numbered voice prompt (it need not exist).
    virtual std::string GetPromptFilename(int nPromptId) const = 0;
    // A sound shipped by name with the prompts ("On-Hold Music.wav"), in the same directory.
    virtual std::string GetPromptFile(std::string_view name) const = 0;
    // The recording quality (a sound-format name) new recordings take.
    virtual std::string GetDefaultRecordQuality() const = 0;
    // The printer documents print on when none is named; empty when there is none.
    virtual std::string GetDefaultPrinter() const = 0;
    // Makes the printer of that name the one documents print on; FALSE when it is not kept.
    virtual BOOL SetDefaultPrinter(std::string_view name) = 0;
    // The folder of the default cover pages.
    virtual std::string GetDefaultCoverPageDir() const = 0;
    // A font kept by name ("FaxMarkup"): the 60 bytes of a LOGFONT; none when none is stored.
    virtual std::optional<std::array<BYTE, 60>> GetFont(std::string_view key) const = 0;
    virtual BOOL SetFont(std::string_view key, const std::array<BYTE, 60>& font) = 0;
    // The free space (bytes) below which the system warns, and whether the data directory's disk
    // is below it.
    virtual DWORD GetDiskSpaceWarningLevel() const = 0;
    virtual BOOL SetDiskSpaceWarningLevel(DWORD dwBytes) = 0;
    virtual BOOL IsDiskFull() const = 0;
    // The quality recordings take when the user chose none, "Telephone Quality" (8 kHz mono,
    // the line's own format).
    virtual std::string GetKexoraRecordQuality() const = 0;
    // The current skin's name (empty while none is installed), a change of it (FALSE, and
    // nothing changes, for a name that is no installed skin), and what it says of itself
    // (CPIINFO_* of kxhelp.h; empty when not known).
    virtual std::optional<std::string> GetCurrentCpiName() const = 0;
    virtual BOOL SetCurrentCpiName(std::string_view name) = 0;
    virtual std::optional<std::string> GetCurrentCpiInfo(int nKind) const = 0;
    virtual std::string GetProductName() const = 0;
    virtual BOOL IsTextToSpeechEnabled() const = 0;
    // The configuration's "ToolTips" switch.
    virtual BOOL AreToolTipsEnabled() const = 0;
    // Starts the program once at the user's next logon (kxhelpSetupRunOnce), or no longer.
    virtual BOOL SetupRunOnce(std::string_view name, std::string_view program,
                              std::string_view argument) = 0;
    virtual BOOL RemoveRunOnce(std::string_view name) = 0;

    // --- Numbers ---------------------------------------------------------------------------
    // The canonical form of a number as dialled or as caller ID delivers it, the current
    // telephony location filling in what it leaves out.
    virtual std::string TranslateDialString(std::string_view number) const = 0;
    virtual std::string TranslateCallerIdNumber(std::string_view number) const = 0;
    // Nonzero when the number lies in the area of that city code in the current location's
    // country.
    virtual BOOL CompareCityCodes(std::string_view number, std::string_view cityCode) const = 0;
};
