// CSoundCardModule: the computer's sound card (SoundCard) as the program uses it, loaded from its
// own module file (kexora-soundcard) when the first stream opens.
//
// Qt Multimedia brings the sound server's client libraries with it; linked into the program they
// would be loaded and bound at every start, though most runs never play on the computer. The
// module is loaded once and stays for the process (the streams it makes run its code). A module
// that cannot be loaded is no sound device: play and record give NoSoundDevice, and the reason is
// told once on standard error.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <memory>
#include <string>

namespace kx::sound {

class CSoundCardModule : public SoundDevice
{
public:
    // The module file to load on first use.
    explicit CSoundCardModule(std::string strModulePath);
    ~CSoundCardModule() override;

    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> play(Source source,
                                                                       Ended ended) override;
    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> record(Sink sink,
                                                                         Ended ended) override;

private:
    // The sound card, loading the module on the first call; null when it cannot be loaded.
    SoundDevice* Card();

    std::string m_strModulePath;
    bool m_bTried = false;
    std::unique_ptr<SoundDevice> m_pCard;
};

} // namespace kx::sound

// The function the module exports, by this name: a new SoundCard, which the caller owns.
extern "C" kx::sound::SoundDevice* kxCreateSoundCard();
inline constexpr const char* kSoundCardFactoryName = "kxCreateSoundCard";
