// Product name, product key and the registry families of the helper library.
#include "platform/kxhelp/KxHelpHives.h"
#include "platform/kxhelp/kxhelp.h"

namespace {

using kx::Hive;
using kx::RegistryValueType;
using kx::kxhelp::hive;
using kx::kxhelp::joinKey;

// The one stored product name, built on first use, so it is ready even for a caller that runs
// during static initialisation. The reference lets kxhelpSetProductName replace the text in place.
std::string& productName()
{
    static std::string s_strName = "Marbek Kexora";
    return s_strName;
}

// The key of a subkey of the product key.
std::string productPath(std::string_view subkey)
{
    // Built anew for each access, so a changed product name takes effect with the next read or
    // write.
    return joinKey(kxhelpGetProductKey(), subkey);
}

// Takes the full path below the hive's root; callers with a product subkey pass it through
// productPath first. A hive that cannot be had and a value that cannot be read both give nothing,
// so callers cannot tell them apart.
std::optional<kx::RegistryValue> readValue(Hive which, std::string_view path, std::string_view name)
{
    kx::CRegistry* pHive = hive(which);
    if (!pHive)
        return std::nullopt;
    auto found = pHive->value(path, name);
    if (!found)
        return std::nullopt;
    return std::move(found.value());
}

// The stored type is not checked: a string or a number comes back as its raw bytes.
std::optional<std::vector<BYTE>> readBinary(Hive which, std::string_view path,
                                            std::string_view name)
{
    auto found = readValue(which, path, name);
    if (!found)
        return std::nullopt;
    return std::move(found->data);
}

// Only a value stored as a string counts. An empty one gives an empty string, not nothing, so a
// caller can tell it from a missing value.
std::optional<std::string> readString(Hive which, std::string_view path, std::string_view name)
{
    auto found = readValue(which, path, name);
    if (!found || found->type != RegistryValueType::String)
        return std::nullopt;
    return std::string(found->data.begin(), found->data.end());
}

// Unlike the read helpers, this takes a subkey of the product key and adds the product path
// itself, so a full path must not be passed.
BOOL writeBinary(Hive which, std::string_view subkey, std::string_view name,
                 std::span<const BYTE> data)
{
    kx::CRegistry* pHive = hive(which);
    return pHive && pHive->setBinary(productPath(subkey), name, data).ok();
}

BOOL writeString(Hive which, std::string_view subkey, std::string_view name, std::string_view text)
{
    kx::CRegistry* pHive = hive(which);
    return pHive && pHive->setString(productPath(subkey), name, text).ok();
}

} // namespace

BOOL kxhelpSetProductName(std::string_view name)
{
    // The name becomes part of the key path, so an empty or not plain one is refused and the
    // former name stays in force.
    if (name.empty() || !kx::kxhelp::isPlainName(name))
        return FALSE;
    // Later product-key calls use the new key; values stored under the former name are not moved,
    // so the name has to be set before the first of them.
    productName() = std::string(name);
    return TRUE;
}

std::string kxhelpGetProductName()
{
    return productName();
}

std::string kxhelpGetProductKey()
{
    return "Software\\Marbek Corporation\\" + productName();
}

std::optional<std::vector<BYTE>> kxhelpGetRegistryLocalBinary(std::string_view subkey,
                                                              std::string_view value)
{
    return readBinary(Hive::Machine, productPath(subkey), value);
}

std::optional<DWORD> kxhelpGetRegistryLocalDWord(std::string_view subkey, std::string_view value)
{
    auto found = readValue(Hive::Machine, productPath(subkey), value);
    // Any type but a string will do, so four bytes stored as binary also read as a number; any
    // other length gives nothing.
    if (!found || found->type == RegistryValueType::String || found->data.size() != 4)
        return std::nullopt;
    const auto& d = found->data;
    // The lowest byte comes first: 2C 01 00 00 gives 44 + 1 * 256 = 300. Each byte is widened
    // before its shift, since a byte promoted to int could be shifted into the sign bit by 24.
    return static_cast<DWORD>(d[0]) | static_cast<DWORD>(d[1]) << 8 |
           static_cast<DWORD>(d[2]) << 16 | static_cast<DWORD>(d[3]) << 24;
}

std::optional<std::string> kxhelpGetRegistryLocalString(std::string_view subkey,
                                                        std::string_view value)
{
    return readString(Hive::Machine, productPath(subkey), value);
}

std::optional<std::vector<BYTE>> kxhelpGetRegistryUserBinary(std::string_view subkey,
                                                             std::string_view value)
{
    return readBinary(Hive::User, productPath(subkey), value);
}

std::optional<std::string> kxhelpGetRegistryUserString(std::string_view subkey,
                                                       std::string_view value)
{
    return readString(Hive::User, productPath(subkey), value);
}

BOOL kxhelpSetRegistryLocalBinary(std::string_view subkey, std::string_view value,
                                  std::span<const BYTE> data)
{
    return writeBinary(Hive::Machine, subkey, value, data);
}

BOOL kxhelpSetRegistryLocalString(std::string_view subkey, std::string_view value,
                                  std::string_view text)
{
    return writeString(Hive::Machine, subkey, value, text);
}

BOOL kxhelpSetRegistryUserBinary(std::string_view subkey, std::string_view value,
                                 std::span<const BYTE> data)
{
    return writeBinary(Hive::User, subkey, value, data);
}

BOOL kxhelpSetRegistryUserString(std::string_view subkey, std::string_view value,
                                 std::string_view text)
{
    return writeString(Hive::User, subkey, value, text);
}

// The path is taken from the root as given, without the product key in front.
std::optional<std::string> kxhelpGetRegistryString(HKEY root, std::string_view path,
                                                   std::string_view value)
{
    return readString(root, path, value);
}

BOOL kxhelpSetRegistryString(HKEY root, std::string_view path, std::string_view value,
                             std::string_view text)
{
    kx::CRegistry* pHive = hive(root);
    return pHive && pHive->setString(path, value, text).ok();
}

BOOL kxhelpRegistrySubKeyExists(HKEY root, std::string_view path)
{
    kx::CRegistry* pHive = kx::kxhelp::existingHive(root);
    if (!pHive)
        return FALSE;
    // A failed lookup gives FALSE just like an absent key, so FALSE does not prove that the key is
    // missing.
    auto exists = pHive->keyExists(path);
    return exists && exists.value();
}
