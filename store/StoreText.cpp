/*
 * Builds length-limited texts from checked formats; the id version loads its format from the host
 * and then takes the same path.
 */
#include "store/StoreText.h"

#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

std::string FormatStoreText(const std::string& format, std::initializer_list<FormatArg> args,
                            std::size_t maxLength)
{
    auto text = CStringFormatter::Format(format, args);
    if (!text)
        return {};
    std::string result = std::move(text.value());
    // Without this test resize would pad a shorter text with null characters.
    if (result.size() > maxLength)
        result.resize(maxLength);
    return result;
}

std::string FormatStoreString(const CStoreContext& context, UINT id,
                              std::initializer_list<FormatArg> args, std::size_t maxLength)
{
    return FormatStoreText(context.Host().LoadString(id), args, maxLength);
}
