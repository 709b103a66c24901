// Paths of the modules the build compiled, for the tests.
#pragma once

#include <string>

inline std::string testModulePath(const char* fileName)
{
    return std::string(KX_TEST_MODULE_DIR) + "/" + fileName;
}
