/*
 * Stands in for the real sound device and forwards play and record to it. Both go through Card,
 * which loads the module, has its factory make the device and keeps the result, then through
 * NoteOpened, which decides whether a failure is logged. Two flags carry the state between calls:
 * one for the load attempt, one for a stream failure already told.
 */
#include "platform/sound/CSoundCardModule.h"

#include "platform/base/CErrorLog.h"
#include "platform/base/CModuleLibrary.h"

namespace kx::sound {

CSoundCardModule::CSoundCardModule(std::string strModulePath, CErrorLog& errorLog)
    : m_strModulePath(std::move(strModulePath)), m_errorLog(errorLog)
{
}

// The card goes; the module stays loaded.
CSoundCardModule::~CSoundCardModule() = default;

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> CSoundCardModule::play(Source source,
                                                                                    Ended ended)
{
    SoundDevice* pCard = Card();
    // Card has logged the reason itself, so this path leaves NoteOpened out and its flag
    // unchanged.
    if (!pCard)
        return kx::fail(SoundError::NoSoundDevice);
    auto stream = pCard->play(std::move(source), std::move(ended));
    NoteOpened(stream);
    return stream;
}

kx::Result<std::unique_ptr<SoundDevice::Stream>, SoundError> CSoundCardModule::record(Sink sink,
                                                                                      Ended ended)
{
    SoundDevice* pCard = Card();
    if (!pCard)
        return kx::fail(SoundError::NoSoundDevice);
    auto stream = pCard->record(std::move(sink), std::move(ended));
    NoteOpened(stream);
    return stream;
}

SoundDevice* CSoundCardModule::Card()
{
    if (m_bTried)
        return m_pCard.get();
    // Set before the attempt, so a failed load is neither repeated nor logged again: later calls
    // return the null m_pCard above.
    m_bTried = true;
    auto module = kx::CModuleLibrary::Load(m_strModulePath, kx::CModuleLibrary::Unload::Never);
    if (!module) {
        m_errorLog.Report("The sound card cannot be used: " + module.error() + ".");
        return nullptr;
    }
    const auto create = module.value().Find<decltype(&kxCreateSoundCard)>(kSoundCardFactoryName);
    if (!create) {
        m_errorLog.Report("The sound card cannot be used: " + m_strModulePath +
                          " is no sound-card module.");
        return nullptr;
    }
    m_pCard.reset(create());
    return m_pCard.get();
}

void CSoundCardModule::NoteOpened(const kx::Result<std::unique_ptr<Stream>, SoundError>& stream)
{
    if (stream.ok()) {
        // A success rearms the log: of the results fail, fail, success, fail, the first and the
        // last are reported.
        m_bFailureTold = false;
        return;
    }
    if (m_bFailureTold)
        return;
    m_bFailureTold = true;
    m_errorLog.Report(std::string("The sound card cannot be used: ") + toString(stream.error()) +
                      ".");
}

} // namespace kx::sound
