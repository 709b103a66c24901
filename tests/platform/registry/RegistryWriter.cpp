// A second process for the registry tests: writes <count> values named <prefix><i> into the key
// "Shared" of the user hive, each in its own transaction, plus one subkey per value, and exits
// 0 when every write succeeded. KEXORA_CONFIG_DIR chooses the hive.
#include "platform/registry/CRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string strPrefix = argv[1];
    const int nCount = std::atoi(argv[2]);
    auto registry = kx::CRegistry::open(kx::Hive::User);
    if (!registry)
        return 3;
    for (int i = 0; i < nCount; ++i) {
        const std::string strName = strPrefix + std::to_string(i);
        if (!registry.value()->setDWord("Shared", strName, static_cast<DWORD>(i)) ||
            !registry.value()->createKey("Shared\\" + strName)) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
