/*
 * Pushes the current skin's module on the resource stack and takes it off again in the destructor.
 * Two function-local statics support this: a cache of the last module read, and a record of the
 * open brackets that lets nested ones reuse the outermost module. Brackets must close in the
 * reverse order of opening, as scoped objects do, because each destructor removes whatever is on
 * top.
 */
#include "panel/CSkinBracket.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

struct CachedSkin
{
    std::string path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const CResourceModule> module;
};

CachedSkin& cache()
{
    static CachedSkin skin;
    return skin;
}

std::shared_ptr<const CResourceModule> openSkin(const std::string& file)
{
    const std::string path = CResourceModuleLocator::Resolve(file);
    const QFileInfo info(QString::fromStdString(path));
    CachedSkin& cached = cache();
    // Path, size and time must all match, so a file replaced under the same name is read again
    // once its size or time differs.
    if (cached.module && cached.path == path && cached.size == info.size() &&
        cached.modified == info.lastModified())
        return cached.module;
    auto module = CResourceModule::Open(path);
    // A failed open leaves the cache as it was, so going back to the earlier skin still finds its
    // module.
    if (!module)
        return nullptr;
    cached = CachedSkin{path, info.size(), info.lastModified(), module.value()};
    return cached.module;
}

// The skin of the outermost bracket open now, and how many are open inside it.
struct OpenSkin
{
    std::shared_ptr<const CResourceModule> module;
    int nOpen = 0;
};

OpenSkin& openBrackets()
{
    static OpenSkin open;
    return open;
}

} // namespace

CSkinBracket::CSkinBracket(CResourceModuleStack& resources, const CSettings& settings)
    : m_resources(resources)
{
    OpenSkin& open = openBrackets();
    std::shared_ptr<const CResourceModule> module = open.module;
    // An outer bracket that failed to open leaves no module here, so a nested one asks the
    // settings again.
    if (!module) {
        const std::string file = settings.GetCurrentCpiInfo(CPIINFO_MODULE).value_or(std::string());
        if (file.empty())
            return;
        module = openSkin(file);
        if (!module)
            return;
    }
    // Counted only after the early returns, in step with m_bOpen, so the destructor of a failed
    // bracket changes nothing. An outer bracket takes the count from 0 to 1 and records its
    // module, a nested one makes it 2; the module is let go when the count is back at 0.
    if (open.nOpen++ == 0)
        open.module = module;
    m_resources.PushModule(std::move(module));
    m_bOpen = true;
}

CSkinBracket::~CSkinBracket()
{
    if (!m_bOpen)
        return;
    m_resources.FreeResourceLibrary();
    OpenSkin& open = openBrackets();
    if (--open.nOpen == 0)
        open.module.reset();
}

const CResourceModule& CSkinBracket::Module() const
{
    return m_resources.Current();
}

std::shared_ptr<const CResourceModule> CSkinBracket::ModuleShared() const
{
    return m_resources.CurrentShared();
}
