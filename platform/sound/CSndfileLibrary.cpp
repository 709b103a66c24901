/*
 * Resolves the libsndfile functions by name once and hands out one shared, read-only table of
 * their pointers. The table is given out only when every look-up succeeded, so callers test a
 * single pointer instead of each function.
 */
#include "platform/sound/CSndfileLibrary.h"

#include "platform/base/CModuleLibrary.h"

#include <optional>
#include <type_traits>

namespace kx::sound {

namespace {

std::optional<CSndfileLibrary> load()
{
    auto library = kx::CModuleLibrary::LoadSystem(CSndfileLibrary::kSoname);
    if (!library)
        return std::nullopt;
    CSndfileLibrary functions;
    bool bWhole = true;
    auto find = [&](auto& function, const char* name) {
        // The pointer type comes from the member being filled, which takes its own from sndfile.h,
        // so the signatures cannot drift apart.
        function = library.value().Find<std::remove_reference_t<decltype(function)>>(name);
        bWhole = bWhole && function;
    };
    find(functions.open, "sf_open");
    find(functions.openVirtual, "sf_open_virtual");
    find(functions.close, "sf_close");
    find(functions.command, "sf_command");
    find(functions.readFramesFloat, "sf_readf_float");
    find(functions.writeShort, "sf_write_short");
    find(functions.writeSync, "sf_write_sync");
    if (!bWhole)
        return std::nullopt;
    return functions;
}

} // namespace

const CSndfileLibrary* CSndfileLibrary::Get()
{
    // A static local is initialised once, even with several threads calling; a failed load is kept
    // too and is not retried.
    static const std::optional<CSndfileLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace kx::sound
