// CSoundCardModule: the computer's sound card (SoundCard) as the program uses it, loaded from its
// own module file (kexora-soundcard) when the first stream opens.
//
// Qt Multimedia brings the sound server's client libraries with it; linked into the program they
// would be loaded and bound at every start, though most runs never play on the computer. The
// module is loaded once and stays for the process (the streams it makes run its code). A module
// that cannot be loaded is no sound device: play and record give NoSoundDevice, and the reason is
// told once in the error log. A stream the card cannot open is told there too, once until a
// stream opens again, so that a user who presses Play again and again finds one line for it.
#pragma once

#include "platform/sound/SoundDevice.h"

class CErrorLog;

#include <memory>
#include <string>

namespace kx::sound {

class CSoundCardModule : public SoundDevice
{
public:
    // The module file to load on first use; failures go to errorLog, which outlives the card.
    CSoundCardModule(std::string strModulePath, CErrorLog& errorLog);
    ~CSoundCardModule() override;

    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> play(Source source,
                                                                       Ended ended) override;
    [[nodiscard]] kx::Result<std::unique_ptr<Stream>, SoundError> record(Sink sink,
                                                                         Ended ended) override;

private:
    // The sound card, loading the module on the first call; null when it cannot be loaded.
    SoundDevice* Card();
    // Tells the log of a stream the card could not open, unless it was told since the last
    // stream that opened.
    void NoteOpened(const kx::Result<std::unique_ptr<Stream>, SoundError>& stream);

    std::string m_strModulePath;
    CErrorLog& m_errorLog;
    bool m_bTried = false;
    bool m_bFailureTold = false;
    std::unique_ptr<SoundDevice> m_pCard;
};

} // namespace kx::sound

// The function the module exports, by this name: a new SoundCard, which the caller owns.
extern "C" kx::sound::SoundDevice* kxCreateSoundCard();
inline constexpr const char* kSoundCardFactoryName = "kxCreateSoundCard";
