// The current resource module and the stack of the modules made current before it.
//
// Dialogs, menus, strings and bitmaps are loaded from the current module. At start it is the
// program's own module, which holds no resources and is never freed. LoadResourceLibrary makes
// another module current (start-up loads the resource module named by the "ResourceDll" value,
// the phone panel brackets every read of its skin); FreeResourceLibrary returns to the module
// that was current before. Loads and frees pair up and nest.
//
// The process has one stack, Process(), shared by the UI thread's code; a test may build its own.
// The application object (CHaldenApp) offers LoadResourceLibrary/FreeResourceLibrary over it.
#pragma once

#include "platform/resources/CResourceModule.h"

#include <memory>
#include <string>
#include <vector>

class CResourceModuleStack
{
public:
    explicit CResourceModuleStack(std::string programName = "kexora");

    static CResourceModuleStack& Process();

    // Opens the module file (a name without directory is looked for with
    // CResourceModuleLocator) and makes it current. FALSE when it cannot be loaded: the current
    // module stays as it was and LastError() says why.
    [[nodiscard]] bool LoadResourceLibrary(const std::string& fileName);
    // Makes a module already loaded current, as LoadResourceLibrary does with a file.
    void PushModule(std::shared_ptr<const CResourceModule> module);
    // Releases the current module and makes the one before it current. FALSE, and nothing done,
    // when the stack is empty or the current module is the program's own.
    bool FreeResourceLibrary();

    const CResourceModule& Current() const { return *m_current; }
    std::shared_ptr<const CResourceModule> CurrentShared() const { return m_current; }
    std::size_t Depth() const { return m_stack.size(); }
    const ResourceFault& LastError() const { return m_lastError; }

private:
    std::shared_ptr<const CResourceModule> m_program;
    std::shared_ptr<const CResourceModule> m_current;
    // The modules that were current before each push, the latest at the back.
    std::vector<std::shared_ptr<const CResourceModule>> m_stack;
    ResourceFault m_lastError{ResourceError::NotFound, {}};
};
