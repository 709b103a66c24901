/*
 * Looks up version record 1 in the current module and takes the language of its first translation.
 * A missing record, a failed parse and an empty translation list each end in the default 1033.
 */
#include "uisupport/ResourceLanguage.h"

#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CVersionResource.h"
#include "platform/resources/ResourceTypes.h"

WORD CurrentResourceLanguage(const CResourceModuleStack& resources)
{
    constexpr WORD kVersionRecordId = 1;
    constexpr WORD kUsEnglish = 1033;
    const auto data = resources.Current().Find(RT_VERSION, kVersionRecordId);
    if (!data)
        return kUsEnglish;
    const auto version = CVersionResource::Parse(data.value());
    if (!version || version.value().m_translations.empty())
        return kUsEnglish;
    return version.value().m_translations.front().language;
}
