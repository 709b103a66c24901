// Named configurations and their per-line values, kept in the user hive:
//   <product key>\Configurations            "Current": the current configuration's name
//   <product key>\Configurations\<name>     the configuration's values
//   <product key>\Configurations\<name>\Line<n>   the values of line n (1 to 4)
// Integers are stored as DWORDs (two's complement), texts as strings; an integer read accepts
// a string holding a whole decimal number, a text read delivers a DWORD as decimal text.
#include "platform/kxhelp/KxHelpHives.h"
#include "platform/kxhelp/kxhelp.h"

#include <charconv>

namespace {

using kx::RegistryValueType;
using kx::kxhelp::hive;
using kx::kxhelp::isPlainName;
using kx::kxhelp::joinKey;

constexpr int kFirstLine = 1;
constexpr int kLastLine = 4;

std::string configurationsKey()
{
    return joinKey(kxhelpGetProductKey(), "Configurations");
}

// The key of a configuration (and line, when nLine is not 0); empty when the name or line
// number cannot be used.
std::optional<std::string> configKey(std::string_view configuration, int nLine)
{
    // An empty name means the current configuration, looked up anew on each call, so a switch of
    // configuration takes effect with the next read or write.
    std::string strName =
        configuration.empty() ? kxhelpGetCurrentConfigurationName() : std::string(configuration);
    if (!isPlainName(strName) || strName.empty())
        return std::nullopt;
    std::string strKey = joinKey(configurationsKey(), strName);
    if (nLine != 0) {
        if (nLine < kFirstLine || nLine > kLastLine)
            return std::nullopt;
        strKey = joinKey(strKey, "Line" + std::to_string(nLine));
    }
    return strKey;
}

// An unusable name or line, a hive that does not open, a missing value and data that is no integer
// all give the same empty result, so the callers need only one fallback.
std::optional<int> readInt(std::string_view configuration, int nLine, std::string_view key)
{
    auto strKey = configKey(configuration, nLine);
    kx::CRegistry* pHive = hive(kx::Hive::User);
    if (!strKey || !pHive)
        return std::nullopt;
    auto found = pHive->value(*strKey, key);
    if (!found)
        return std::nullopt;
    const auto& d = found.value().data;
    if (found.value().type == RegistryValueType::String) {
        const auto* pBegin = reinterpret_cast<const char*>(d.data());
        const auto* pEnd = pBegin + d.size();
        int nValue = 0;
        const auto [pStop, ec] = std::from_chars(pBegin, pEnd, nValue);
        // The whole text must be the number: "12" reads as 12, but "12a" stops early, " 12" and
        // "+12" do not start with a digit or minus, and "2147483648" overflows an int. Each of
        // these counts as not found.
        if (ec != std::errc() || pStop != pEnd || d.empty())
            return std::nullopt;
        return nValue;
    }
    // The type is not looked at again here: whatever is not a string is taken as an integer if it
    // has exactly four bytes.
    if (d.size() != 4)
        return std::nullopt;
    // The low byte comes first: FE FF FF FF gives 0xFFFFFFFE, which is -2 as an int. The bytes are
    // widened to DWORD before the shift so that the top one does not run into the sign of an int.
    return static_cast<int>(static_cast<DWORD>(d[0]) | static_cast<DWORD>(d[1]) << 8 |
                            static_cast<DWORD>(d[2]) << 16 | static_cast<DWORD>(d[3]) << 24);
}

std::string readString(std::string_view configuration, int nLine, std::string_view key,
                       std::string_view strDefault)
{
    auto strKey = configKey(configuration, nLine);
    kx::CRegistry* pHive = hive(kx::Hive::User);
    if (!strKey || !pHive)
        return std::string(strDefault);
    auto found = pHive->value(*strKey, key);
    if (!found)
        return std::string(strDefault);
    // A stored empty text is returned as it is; the default stands in only for a missing or
    // unreadable value.
    if (found.value().type == RegistryValueType::String)
        return std::string(found.value().data.begin(), found.value().data.end());
    // The value is no string, so readInt looks it up again and decodes it as signed: FF FF FF FF
    // becomes "-1", not "4294967295".
    if (auto nValue = readInt(configuration, nLine, key))
        return std::to_string(*nValue);
    return std::string(strDefault);
}

BOOL writeInt(std::string_view configuration, int nLine, std::string_view key, int nValue)
{
    auto strKey = configKey(configuration, nLine);
    kx::CRegistry* pHive = hive(kx::Hive::User);
    // The order of the tests matters: strKey and pHive must be known to be set before they are
    // dereferenced. A negative value survives the cast, as readInt turns the same bits back into
    // an int.
    return strKey && pHive && pHive->setDWord(*strKey, key, static_cast<DWORD>(nValue)).ok();
}

BOOL writeString(std::string_view configuration, int nLine, std::string_view key,
                 std::string_view value)
{
    auto strKey = configKey(configuration, nLine);
    kx::CRegistry* pHive = hive(kx::Hive::User);
    return strKey && pHive && pHive->setString(*strKey, key, value).ok();
}

// nValue is set in both cases, so a caller may use it without looking at the result; FALSE only
// tells that it is the default.
BOOL deliverInt(std::optional<int> found, int nDefault, int& nValue)
{
    nValue = found.value_or(nDefault);
    return found ? TRUE : FALSE;
}

} // namespace

std::string kxhelpGetCurrentConfigurationName()
{
    kx::CRegistry* pHive = hive(kx::Hive::User);
    if (pHive) {
        auto name = pHive->getString(configurationsKey(), "Current");
        // The stored name is checked as strictly as a new one, so configKey, which calls this for
        // an empty name, gets one that it accepts.
        if (name && !name.value().empty() && isPlainName(name.value()))
            return name.value();
    }
    return "Default";
}

BOOL kxhelpSetCurrentConfigurationName(std::string_view name)
{
    kx::CRegistry* pHive = hive(kx::Hive::User);
    // Only the form of the name is checked, not whether such a configuration has values; an unused
    // name simply reads as defaults until something is written under it.
    if (name.empty() || !isPlainName(name) || !pHive)
        return FALSE;
    return pHive->setString(configurationsKey(), "Current", name).ok();
}

BOOL kxhelpGetConfigInt(std::string_view configuration, std::string_view key, int nDefault,
                        int& nValue)
{
    return deliverInt(readInt(configuration, 0, key), nDefault, nValue);
}

std::string kxhelpGetConfigString(std::string_view configuration, std::string_view key,
                                  std::string_view strDefault)
{
    return readString(configuration, 0, key, strDefault);
}

BOOL kxhelpSetConfigInt(std::string_view configuration, std::string_view key, int nValue)
{
    return writeInt(configuration, 0, key, nValue);
}

BOOL kxhelpSetConfigString(std::string_view configuration, std::string_view key,
                           std::string_view value)
{
    return writeString(configuration, 0, key, value);
}

BOOL kxhelpGetConfigLineInt(std::string_view configuration, int nLine, std::string_view key,
                            int nDefault, int& nValue)
{
    if (nLine == 0)
        return deliverInt(std::nullopt, nDefault, nValue);
    return deliverInt(readInt(configuration, nLine, key), nDefault, nValue);
}

std::string kxhelpGetConfigLineString(std::string_view configuration, int nLine,
                                      std::string_view key, std::string_view strDefault)
{
    if (nLine == 0)
        return std::string(strDefault);
    return readString(configuration, nLine, key, strDefault);
}

BOOL kxhelpSetConfigLineInt(std::string_view configuration, int nLine, std::string_view key,
                            int nValue)
{
    // Without the test for 0 this would overwrite the configuration-wide value of the same key.
    return nLine != 0 && writeInt(configuration, nLine, key, nValue);
}

BOOL kxhelpSetConfigLineString(std::string_view configuration, int nLine, std::string_view key,
                               std::string_view value)
{
    return nLine != 0 && writeString(configuration, nLine, key, value);
}
