// The helper library's texts: the resource module start-up hands it and the first ids of its
// two blocks of strings.
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"

namespace {

// State shared by the setters and loaders below; until a module is set, every load gives nothing.
struct Texts
{
    std::shared_ptr<const CResourceModule> pModule;
    UINT nKxhelpBase = 950;
    UINT nIntlBase = 900;
};

Texts& texts()
{
    static Texts s_texts;
    return s_texts;
}

std::optional<std::string> loadString(UINT nBase, UINT nString)
{
    const Texts& t = texts();
    if (!t.pModule)
        return std::nullopt;
    // The caller's number counts from the block's base: with the base 950, number 3 loads id 953.
    return t.pModule->LoadString(nBase + nString);
}

} // namespace

BOOL kxhelpSetIntlResourceBase(UINT nBase)
{
    texts().nIntlBase = nBase;
    return TRUE;
}

BOOL kxhelpSetKxhelpResourceBase(UINT nBase)
{
    texts().nKxhelpBase = nBase;
    return TRUE;
}

// Shares ownership of the module and replaces the former one; a null pointer makes later loads
// give nothing.
BOOL kxhelpLoadKexoraResources(std::shared_ptr<const CResourceModule> pModule)
{
    texts().pModule = std::move(pModule);
    return TRUE;
}

std::optional<std::string> kxhelpLoadKxhelpString(UINT nString)
{
    return loadString(texts().nKxhelpBase, nString);
}

std::optional<std::string> kxhelpLoadIntlString(UINT nString)
{
    return loadString(texts().nIntlBase, nString);
}
