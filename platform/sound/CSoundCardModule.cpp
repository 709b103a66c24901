#include "platform/sound/CSoundCardModule.h"

#include <QLibrary>
#include <cstdio>

namespace kx::sound {

CSoundCardModule::CSoundCardModule(std::string strModulePath)
    : m_strModulePath(std::move(strModulePath))
{
}

// The card goes; the module stays loaded (QLibrary does not unload it).
CSoundCardModule::~CSoundCardModule() = default;

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> CSoundCardModule::play(Source source,
                                                                                    Ended ended)
{
    SoundDevice* pCard = Card();
    if (!pCard)
        return kx::fail(SoundError::NoSoundDevice);
    return pCard->play(std::move(source), std::move(ended));
}

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> CSoundCardModule::record(Sink sink,
                                                                                      Ended ended)
{
    SoundDevice* pCard = Card();
    if (!pCard)
        return kx::fail(SoundError::NoSoundDevice);
    return pCard->record(std::move(sink), std::move(ended));
}

SoundDevice* CSoundCardModule::Card()
{
    if (m_bTried)
        return m_pCard.get();
    m_bTried = true;
    QLibrary module(QString::fromStdString(m_strModulePath));
    if (!module.load()) {
        std::fprintf(stderr, "kexora: the sound card cannot be used: %s\n",
                     qPrintable(module.errorString()));
        return nullptr;
    }
    const auto create =
        reinterpret_cast<decltype(&kxCreateSoundCard)>(module.resolve(kSoundCardFactoryName));
    if (!create) {
        std::fprintf(stderr, "kexora: the sound card cannot be used: %s is no sound-card module\n",
                     m_strModulePath.c_str());
        return nullptr;
    }
    m_pCard.reset(create());
    return m_pCard.get();
}

} // namespace kx::sound
