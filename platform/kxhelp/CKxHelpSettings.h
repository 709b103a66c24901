// CKxHelpSettings: the program's settings kept by the helper library (kxhelp.h) in the registry
// hives and the data directory. Start-up makes one and hands it to the layers it builds; it holds
// nothing of its own, so every copy reads and writes the same values.
#pragma once

#include "platform/kxhelp/CSettings.h"

// Makes the abstract CSettings interface concrete, so that code can hold a CSettings reference and
// leave the choice of store to start-up. A new setting needs a pure virtual there and an override
// here; with the first alone this class stays abstract and cannot be created. The readers are
// const and the writers are not, so a const CSettings& gives read access only. Configuration reads
// fall back on the caller's default, registry reads return an empty optional, and writes report
// through their BOOL, so a write whose result is dropped can fail unnoticed.
class CKxHelpSettings final : public CSettings
{
public:
    // The result does not tell a stored value from the fallback: with nDefault 5, a stored 5 and a
    // missing value both read as 5. Pick a default that is a sensible setting in itself, not an
    // error mark that a user could also store.
    int GetConfigInt(std::string_view key, int nDefault) const override;
    std::string GetConfigString(std::string_view key, std::string_view strDefault) const override;
    int GetConfigLineInt(int nLine, std::string_view key, int nDefault) const override;
    std::string GetConfigLineString(int nLine, std::string_view key,
                                    std::string_view strDefault) const override;
    BOOL SetConfigInt(std::string_view key, int nValue) override;
    BOOL SetConfigString(std::string_view key, std::string_view value) override;
    BOOL SetConfigLineInt(int nLine, std::string_view key, int nValue) override;
    BOOL SetConfigLineString(int nLine, std::string_view key, std::string_view value) override;
    std::string GetCurrentConfigurationName() const override;
    BOOL SetCurrentConfigurationName(std::string_view name) override;

    // Test the optional before its content: an empty optional means that no value was delivered,
    // while an engaged one may still hold a vector of no bytes.
    std::optional<std::vector<BYTE>> GetRegistryLocalBinary(std::string_view subkey,
                                                            std::string_view value) const override;
    std::optional<DWORD> GetRegistryLocalDWord(std::string_view subkey,
                                               std::string_view value) const override;
    std::optional<std::string> GetRegistryLocalString(std::string_view subkey,
                                                      std::string_view value) const override;
    std::optional<std::vector<BYTE>> GetRegistryUserBinary(std::string_view subkey,
                                                           std::string_view value) const override;
    std::optional<std::string> GetRegistryUserString(std::string_view subkey,
                                                     std::string_view value) const override;
    BOOL SetRegistryLocalBinary(std::string_view subkey, std::string_view value,
                                std::span<const BYTE> data) override;
    BOOL SetRegistryUserBinary(std::string_view subkey, std::string_view value,
                               std::span<const BYTE> data) override;
    BOOL SetRegistryUserString(std::string_view subkey, std::string_view value,
                               std::string_view text) override;
    std::optional<std::string> GetRegistryString(kx::Hive root, std::string_view path,
                                                 std::string_view value) const override;
    BOOL SetRegistryString(kx::Hive root, std::string_view path, std::string_view value,
                           std::string_view text) override;
    BOOL RegistrySubKeyExists(kx::Hive root, std::string_view path) const override;

    std::string GetDefaultDirectory() const override;
    std::string GetPromptFilename(int nPromptId) const override;
    std::string GetPromptFile(std::string_view name) const override;
    std::string GetDefaultRecordQuality() const override;
    std::string GetDefaultPrinter() const override;
    BOOL SetDefaultPrinter(std::string_view name) override;
    std::string GetDefaultCoverPageDir() const override;
    // The size is fixed by the LOGFONT layout with single-byte characters: five 4-byte numbers,
    // eight single bytes and a 32-character face name, 20 + 8 + 32 = 60. A wide-character LOGFONT
    // is larger and does not fit this type.
    std::optional<std::array<BYTE, 60>> GetFont(std::string_view key) const override;
    BOOL SetFont(std::string_view key, const std::array<BYTE, 60>& font) override;
    // A DWORD of bytes ends at 4,294,967,295, so no warning level of 4 GiB or more can be
    // expressed, however large the disk is.
    DWORD GetDiskSpaceWarningLevel() const override;
    BOOL SetDiskSpaceWarningLevel(DWORD dwBytes) override;
    BOOL IsDiskFull() const override;
    std::string GetKexoraRecordQuality() const override;
    std::optional<std::string> GetCurrentCpiName() const override;
    BOOL SetCurrentCpiName(std::string_view name) override;
    std::optional<std::string> GetCurrentCpiInfo(int nKind) const override;
    std::string GetProductName() const override;
    BOOL IsTextToSpeechEnabled() const override;
    BOOL AreToolTipsEnabled() const override;
    BOOL SetupRunOnce(std::string_view name, std::string_view program,
                      std::string_view argument) override;
    BOOL RemoveRunOnce(std::string_view name) override;

    std::string TranslateDialString(std::string_view number) const override;
    std::string TranslateCallerIdNumber(std::string_view number) const override;
    BOOL CompareCityCodes(std::string_view number, std::string_view cityCode) const override;
};
