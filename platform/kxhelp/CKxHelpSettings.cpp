/*
 * Implements the settings object as a thin layer over the kxhelp functions: each method passes its
 * arguments on and returns what the function gives back. No method here uses a member of the
 * object, checks an argument or caches a result, so every call goes to kxhelp again. Methods that
 * read are const and those that set or remove something are not, so a const reference gives read
 * access only. Three getters, for the two integer settings and the disk space level, drop the
 * function's status and return just the value.
 */
#include "platform/kxhelp/CKxHelpSettings.h"

#include "platform/kxhelp/kxhelp.h"

// An empty configuration name is the current configuration.
int CKxHelpSettings::GetConfigInt(std::string_view key, int nDefault) const
{
    // Starts as the default, so the caller gets nDefault if the function leaves the variable
    // alone. The status is dropped, so a stored value equal to the default looks the same as a
    // missing one.
    int nValue = nDefault;
    (void)kxhelpGetConfigInt("", key, nDefault, nValue);
    return nValue;
}

std::string CKxHelpSettings::GetConfigString(std::string_view key,
                                             std::string_view strDefault) const
{
    // The string form returns its result directly, so there is no status to drop; the default goes
    // along for kxhelp to apply.
    return kxhelpGetConfigString("", key, strDefault);
}

// Works as GetConfigInt does, with a line number added. nLine is passed on unchecked, so its valid
// range is for kxhelp to decide.
int CKxHelpSettings::GetConfigLineInt(int nLine, std::string_view key, int nDefault) const
{
    int nValue = nDefault;
    (void)kxhelpGetConfigLineInt("", nLine, key, nDefault, nValue);
    return nValue;
}

std::string CKxHelpSettings::GetConfigLineString(int nLine, std::string_view key,
                                                 std::string_view strDefault) const
{
    return kxhelpGetConfigLineString("", nLine, key, strDefault);
}

BOOL CKxHelpSettings::SetConfigInt(std::string_view key, int nValue)
{
    // The setters hand back kxhelp's BOOL unchanged. It is an integer type, so callers should test
    // it for zero rather than compare it with TRUE.
    return kxhelpSetConfigInt("", key, nValue);
}

BOOL CKxHelpSettings::SetConfigString(std::string_view key, std::string_view value)
{
    return kxhelpSetConfigString("", key, value);
}

BOOL CKxHelpSettings::SetConfigLineInt(int nLine, std::string_view key, int nValue)
{
    return kxhelpSetConfigLineInt("", nLine, key, nValue);
}

// Key and value have the same type, so swapping them still compiles; keep the order line, key,
// value.
BOOL CKxHelpSettings::SetConfigLineString(int nLine, std::string_view key, std::string_view value)
{
    return kxhelpSetConfigLineString("", nLine, key, value);
}

std::string CKxHelpSettings::GetCurrentConfigurationName() const
{
    return kxhelpGetCurrentConfigurationName();
}

BOOL CKxHelpSettings::SetCurrentConfigurationName(std::string_view name)
{
    return kxhelpSetCurrentConfigurationName(name);
}

// An empty optional means no result, which differs from a result of zero bytes. Callers must test
// the optional before using the vector.
std::optional<std::vector<BYTE>>
CKxHelpSettings::GetRegistryLocalBinary(std::string_view subkey, std::string_view value) const
{
    return kxhelpGetRegistryLocalBinary(subkey, value);
}

// The optional keeps a stored 0 apart from no result, which a plain DWORD could not do.
std::optional<DWORD> CKxHelpSettings::GetRegistryLocalDWord(std::string_view subkey,
                                                            std::string_view value) const
{
    return kxhelpGetRegistryLocalDWord(subkey, value);
}

std::optional<std::string> CKxHelpSettings::GetRegistryLocalString(std::string_view subkey,
                                                                   std::string_view value) const
{
    return kxhelpGetRegistryLocalString(subkey, value);
}

std::optional<std::vector<BYTE>>
CKxHelpSettings::GetRegistryUserBinary(std::string_view subkey, std::string_view value) const
{
    return kxhelpGetRegistryUserBinary(subkey, value);
}

std::optional<std::string> CKxHelpSettings::GetRegistryUserString(std::string_view subkey,
                                                                  std::string_view value) const
{
    return kxhelpGetRegistryUserString(subkey, value);
}

// The span carries pointer and length without owning the bytes, so the caller's buffer must stay
// alive during the call.
BOOL CKxHelpSettings::SetRegistryLocalBinary(std::string_view subkey, std::string_view value,
                                             std::span<const BYTE> data)
{
    return kxhelpSetRegistryLocalBinary(subkey, value, data);
}

BOOL CKxHelpSettings::SetRegistryUserBinary(std::string_view subkey, std::string_view value,
                                            std::span<const BYTE> data)
{
    return kxhelpSetRegistryUserBinary(subkey, value, data);
}

BOOL CKxHelpSettings::SetRegistryUserString(std::string_view subkey, std::string_view value,
                                            std::string_view text)
{
    return kxhelpSetRegistryUserString(subkey, value, text);
}

// Here the caller names the root through kx::Hive, whereas the Local and User methods have it
// fixed by the function they call.
std::optional<std::string> CKxHelpSettings::GetRegistryString(kx::Hive root, std::string_view path,
                                                              std::string_view value) const
{
    return kxhelpGetRegistryString(root, path, value);
}

// Path, value name and text are all string views, so the compiler does not notice two of them
// swapped.
BOOL CKxHelpSettings::SetRegistryString(kx::Hive root, std::string_view path,
                                        std::string_view value, std::string_view text)
{
    return kxhelpSetRegistryString(root, path, value, text);
}

BOOL CKxHelpSettings::RegistrySubKeyExists(kx::Hive root, std::string_view path) const
{
    return kxhelpRegistrySubKeyExists(root, path);
}

std::string CKxHelpSettings::GetDefaultDirectory() const
{
    return kxhelpGetDefaultDirectory();
}

std::string CKxHelpSettings::GetPromptFilename(int nPromptId) const
{
    return kxhelpGetPromptFilename(nPromptId);
}

std::string CKxHelpSettings::GetPromptFile(std::string_view name) const
{
    return kxhelpGetPromptFile(name);
}

std::string CKxHelpSettings::GetDefaultRecordQuality() const
{
    return kxhelpGetDefaultRecordQuality();
}

std::string CKxHelpSettings::GetDefaultPrinter() const
{
    return kxhelpGetDefaultPrinter();
}

BOOL CKxHelpSettings::SetDefaultPrinter(std::string_view name)
{
    return kxhelpSetDefaultPrinter(name);
}

std::string CKxHelpSettings::GetDefaultCoverPageDir() const
{
    return kxhelpGetDefaultCoverPageDir();
}

// The array type fixes the size at 60 bytes for reading and writing alike, so no length needs
// checking. An empty optional means no font was returned.
std::optional<std::array<BYTE, 60>> CKxHelpSettings::GetFont(std::string_view key) const
{
    return kxhelpGetFont(key);
}

BOOL CKxHelpSettings::SetFont(std::string_view key, const std::array<BYTE, 60>& font)
{
    return kxhelpSetFont(key, font);
}

DWORD CKxHelpSettings::GetDiskSpaceWarningLevel() const
{
    // Set to 0 because the status is dropped: if kxhelp does not fill it in, the caller gets 0 and
    // not a random value. A caller cannot tell that 0 from a stored one.
    DWORD dwBytes = 0;
    (void)kxhelpGetDiskSpaceWarningLevel(dwBytes);
    return dwBytes;
}

BOOL CKxHelpSettings::SetDiskSpaceWarningLevel(DWORD dwBytes)
{
    // Unlike the getter, this one passes the status on, so a caller can see whether the level was
    // accepted.
    return kxhelpSetDiskSpaceWarningLevel(dwBytes);
}

BOOL CKxHelpSettings::IsDiskFull() const
{
    return kxhelpIsDiskFull();
}

std::string CKxHelpSettings::GetKexoraRecordQuality() const
{
    return kxhelpGetKexoraRecordQuality();
}

// Optional, unlike GetCurrentConfigurationName, so having no name is distinct from having an empty
// one.
std::optional<std::string> CKxHelpSettings::GetCurrentCpiName() const
{
    return kxhelpGetCurrentCpiName();
}

BOOL CKxHelpSettings::SetCurrentCpiName(std::string_view name)
{
    return kxhelpSetCurrentCpiName(name);
}

// nKind goes through unchecked, and callers must be ready for an empty optional.
std::optional<std::string> CKxHelpSettings::GetCurrentCpiInfo(int nKind) const
{
    return kxhelpGetCurrentCpiInfo(nKind);
}

std::string CKxHelpSettings::GetProductName() const
{
    return kxhelpGetProductName();
}

BOOL CKxHelpSettings::IsTextToSpeechEnabled() const
{
    return kxhelpIsTextToSpeechEnabled();
}

BOOL CKxHelpSettings::AreToolTipsEnabled() const
{
    return kxhelpAreToolTipsEnabled();
}

BOOL CKxHelpSettings::SetupRunOnce(std::string_view name, std::string_view program,
                                   std::string_view argument)
{
    return kxhelpSetupRunOnce(name, program, argument);
}

// Takes only the name, so a caller must keep the name it gave SetupRunOnce to remove that entry
// later.
BOOL CKxHelpSettings::RemoveRunOnce(std::string_view name)
{
    return kxhelpRemoveRunOnce(name);
}

// Returns the translated number as a new string; the caller's text is only viewed and stays
// unchanged.
std::string CKxHelpSettings::TranslateDialString(std::string_view number) const
{
    return kxhelpTranslateDialString(number);
}

std::string CKxHelpSettings::TranslateCallerIdNumber(std::string_view number) const
{
    return kxhelpTranslateCallerIdNumber(number);
}

// The full number comes first and the city code second; both are string views, so a swap would
// compile.
BOOL CKxHelpSettings::CompareCityCodes(std::string_view number, std::string_view cityCode) const
{
    return kxhelpCompareCityCodes(number, cityCode);
}
