/*
 * Keeps the current module in m_current and only the ones it displaced in m_stack, so at depth
 * zero the program's own module is current.
 */
#include "platform/resources/CResourceModuleStack.h"

#include "platform/resources/CResourceModuleLocator.h"

CResourceModuleStack::CResourceModuleStack(std::string programName)
    : m_program(CResourceModule::Empty(std::move(programName))), m_current(m_program)
{
}

CResourceModuleStack& CResourceModuleStack::Process()
{
    static CResourceModuleStack stack;
    return stack;
}

bool CResourceModuleStack::LoadResourceLibrary(const std::string& fileName)
{
    auto module = CResourceModule::Open(CResourceModuleLocator::Resolve(fileName));
    if (!module) {
        // A later success does not clear this, so LastError() is meaningful only after a false
        // return.
        m_lastError = module.error();
        return false;
    }
    PushModule(std::move(module).value());
    return true;
}

void CResourceModuleStack::PushModule(std::shared_ptr<const CResourceModule> module)
{
    m_stack.push_back(std::move(m_current));
    m_current = std::move(module);
}

bool CResourceModuleStack::FreeResourceLibrary()
{
    if (m_stack.empty() || m_current == m_program)
        return false;
    // This gives up one share of the old module; a reference got from Current() may dangle unless
    // CurrentShared() was kept.
    m_current = std::move(m_stack.back());
    m_stack.pop_back();
    return true;
}
