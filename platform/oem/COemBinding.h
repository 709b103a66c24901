// COemBinding: one OEM device library bound with its entry points, the one mechanism of every
// device library's wrapper (COsdLibrary, CPxaLibrary, CProxyLibrary).
//
// Entries is the wrapper's struct of entry-point pointers, all null when default-made. Bind opens
// the library from the device directory (COemModule::Open), lets the wrapper look up its exports
// into a fresh Entries, and keeps library and entries only when the wrapper says every export it
// needs was found; otherwise nothing stays bound. Release unbinds; the entries are null again, so
// a wrapper called while unbound answers its defaults.
#pragma once

#include "platform/base/Result.h"
#include "platform/oem/COemModule.h"

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace kx::oem {

template <typename Entries> class COemBinding
{
public:
    // Looks up the exports into the entries; true when every required one is there.
    using Lookup = std::function<bool(const COemModule&, Entries&)>;

    COemBinding() = default;
    COemBinding(const COemBinding&) = delete;
    COemBinding& operator=(const COemBinding&) = delete;

    // Releases any earlier binding first.
    [[nodiscard]] Result<void, OemLoadError> Bind(std::string_view fileName, const Lookup& lookup)
    {
        Release();
        auto opened = COemModule::Open(fileName);
        if (!opened)
            return fail(opened.error());
        Entries found;
        if (!lookup(opened.value(), found))
            return fail(OemLoadError::MissingExport);
        m_module = std::move(opened.value());
        m_entries = found;
        return {};
    }

    void Release()
    {
        m_entries = Entries{};
        m_module.reset();
    }

    bool IsLoaded() const { return m_module.has_value(); }
    const Entries* operator->() const { return &m_entries; }

private:
    std::optional<COemModule> m_module;
    Entries m_entries;
};

} // namespace kx::oem
