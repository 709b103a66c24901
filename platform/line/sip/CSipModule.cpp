#include "platform/line/sip/CSipModule.h"

#include <QLibrary>

CSipModule::CSipModule(std::string strModulePath) : m_strModulePath(std::move(strModulePath)) {}

// The stack goes; the module stays loaded (QLibrary does not unload it).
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
CSipModule::makePasswordStore(std::string directory,
                              std::optional<std::chrono::milliseconds> deadline)
{
    CSipServices* pStack = Stack();
    if (!pStack)
        return kx::fail(m_strUnavailable);
    return pStack->makePasswordStore(std::move(directory), deadline);
}

CSipServices* CSipModule::Stack()
{
    if (m_bTried)
        return m_pStack.get();
    m_bTried = true;
    QLibrary module(QString::fromStdString(m_strModulePath));
    // Every symbol the module takes from the program is bound now, so that a module that does
    // not fit the program fails here rather than in the middle of a call.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        m_strUnavailable = "the SIP line cannot be loaded: " + module.errorString().toStdString();
        return nullptr;
    }
    const auto create =
        reinterpret_cast<decltype(&kxCreateSipServices)>(module.resolve(kSipServicesFactoryName));
    if (!create) {
        m_strUnavailable =
            "the SIP line cannot be loaded: " + m_strModulePath + " is no SIP module";
        return nullptr;
    }
    m_pStack.reset(create());
    return m_pStack.get();
}
