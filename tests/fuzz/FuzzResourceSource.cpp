// Resource sources (rc text) through the resource compiler, as the build runs it: preprocessor,
// statements, dialogs, menus, images. A source that compiles gives a module that loads with
// every resource the compiler added.
#include "platform/resources/CResourceModule.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/kxrc/CRcCompiler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kx::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = kx::fuzz::Bytes(data, size);
    // The compiler reads the files a source names; the machine's special files are no input.
    for (const char* special : {"/dev", "/proc", "/sys"})
        if (input.contains(special))
            return 0;
    const QString path = kx::fuzz::WriteInput(input, "fuzz.rc");
    CRcCompiler compiler({});
    if (!compiler.Compile(path.toStdString()))
        return 0;
    auto module = CResourceModule::FromData(compiler.Module().Build(), "compiled");
    kx::fuzz::Expect(module.ok(), "a compiled module loads");
    for (const auto& [type, name] : module.value()->Resources())
        kx::fuzz::Expect(compiler.Module().Contains(type, name),
                         "a compiled module holds what the compiler added");
    return 0;
}
