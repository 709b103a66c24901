/*
 * Forwards both factory calls to a stack loaded from a module file on first use. Each call goes
 * through Stack() first, which returns the stack or, when loading fails, leaves the reason in
 * m_strUnavailable for the error result.
 */
#include "platform/line/sip/CSipModule.h"

#include "platform/base/CModuleLibrary.h"

CSipModule::CSipModule(std::string strModulePath) : m_strModulePath(std::move(strModulePath)) {}

// The stack goes; the module stays loaded.
CSipModule::~CSipModule() = default;

kx::Result<std::unique_ptr<CSipLineDevice>, CSipServices::Unavailable>
CSipModule::makeLine(const SipAccount& account, std::string password)
{
    CSipServices* pStack = Stack();
    if (!pStack)
        return kx::fail(m_strUnavailable);
    return pStack->makeLine(account, std::move(password));
}

kx::Result<std::unique_ptr<CSipPasswords>, CSipServices::Unavailable>
CSipModule::makePasswordStore(std::string directory)
{
    CSipServices* pStack = Stack();
    if (!pStack)
        return kx::fail(m_strUnavailable);
    return pStack->makePasswordStore(std::move(directory));
}

CSipServices* CSipModule::Stack()
{
    // Loading is tried once: after a failure, later calls get null at once and the reason recorded
    // then.
    if (m_bTried)
        return m_pStack.get();
    m_bTried = true;
    // The local handle ends with this call while m_pStack still runs the module's code, hence
    // Unload::Never.
    auto module = kx::CModuleLibrary::Load(m_strModulePath, kx::CModuleLibrary::Unload::Never);
    if (!module) {
        m_strUnavailable = "the SIP line cannot be loaded: " + module.error();
        return nullptr;
    }
    const auto create =
        module.value().Find<decltype(&kxCreateSipServices)>(kSipServicesFactoryName);
    if (!create) {
        m_strUnavailable =
            "the SIP line cannot be loaded: " + m_strModulePath + " is no SIP module";
        return nullptr;
    }
    m_pStack.reset(create());
    return m_pStack.get();
}
