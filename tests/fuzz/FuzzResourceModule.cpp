// Resource and skin module files: the module's directory, then every resource in it through the
// parser of its type (dialog templates, menus, accelerators, version records, strings, bitmaps,
// icons). A module that loads is built again from its resources and loads to the same.
#include "platform/resources/CAcceleratorTable.h"
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CMenuResource.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/resources/CVersionResource.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Sends one payload to the parser its type calls for. A payload may be malformed even though the
// module loads, so the results are dropped except in two cases: a version record that parses must
// save stably, and a listed string must load.
void ReadResource(const CResourceModule& module, const CResourceName& type,
                  const CResourceName& name, const QByteArray& data)
{
    // A type given by name has no ordinal to switch on, so its bytes go unparsed.
    if (!type.IsOrdinal())
        return;
    switch (type.Ordinal()) {
    case RT_DIALOG:
        (void)CDialogTemplate::Parse(data);
        break;
    case RT_MENU:
        (void)CMenuResource::Parse(data);
        break;
    case RT_ACCELERATOR:
        (void)CAcceleratorTable::Parse(data);
        break;
    case RT_VERSION:
        // The check compares two saves, not a save with the input, so a record laid out
        // differently from what Serialize writes can still pass.
        if (auto version = CVersionResource::Parse(data)) {
            const QByteArray saved = version.value().Serialize();
            auto again = CVersionResource::Parse(saved);
            kx::fuzz::Expect(again && again.value().Serialize() == saved,
                             "a version record saves and loads to the same");
        }
        break;
    case RT_STRING:
        // Strings, bitmaps and icons load through the module by ordinal instead of from the
        // payload passed in, so those with a text name are left out.
        if (name.IsOrdinal())
            kx::fuzz::Expect(module.LoadString(name.Ordinal()).has_value(),
                             "a listed string loads");
        break;
    case RT_BITMAP:
        if (name.IsOrdinal())
            (void)module.LoadBitmap(name.Ordinal());
        break;
    case RT_ICON:
        if (name.IsOrdinal())
            (void)module.LoadIcon(name.Ordinal());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto module = CResourceModule::FromData(kx::fuzz::Bytes(data, size), "fuzz");
    if (!module)
        return 0;
    const auto resources = module.value()->Resources();
    kx::fuzz::Expect(resources.size() == module.value()->Count(), "every resource is listed");
    CResourceModuleWriter writer;
    for (const auto& [type, name] : resources) {
        auto payload = module.value()->Find(type, name);
        kx::fuzz::Expect(payload.ok(), "a listed resource is found");
        ReadResource(*module.value(), type, name, payload.value());
        // Add turns down a type and name it already holds, so a module that lists the same pair
        // twice stops here.
        kx::fuzz::Expect(writer.Add(type, name, payload.value()), "listed resources are unique");
    }
    auto again = CResourceModule::FromData(writer.Build(), "fuzz again");
    // This compares types and names, not payloads. It has to hold before the loop below, which
    // takes the value of each Find in both modules without asking whether it succeeded.
    kx::fuzz::Expect(again.ok() && again.value()->Resources() == resources,
                     "a module built from a loaded module's resources loads to the same");
    for (const auto& [type, name] : resources)
        kx::fuzz::Expect(again.value()->Find(type, name).value() ==
                             module.value()->Find(type, name).value(),
                         "every resource keeps its bytes");
    return 0;
}
