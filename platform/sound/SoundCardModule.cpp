// The sound-card module (kexora-soundcard): the one entry point through which CSoundCardModule
// makes the SoundCard, so that Qt Multimedia and the sound server's libraries load with this
// module on the program's first sound rather than with the program.
#include "platform/sound/CSoundCardModule.h"
#include "platform/sound/SoundCard.h"

kx::sound::SoundDevice* kxCreateSoundCard()
{
    return new kx::sound::SoundCard;
}
