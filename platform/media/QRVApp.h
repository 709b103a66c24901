// QRVApp: the media framework's application object.
//
// One static object of the program. Initialize opens the line provider (the virtual lines' sockets
// in the user's runtime directory, and the lines of each kind of line added); QRVLine::New finds
// its lines through the object that was initialised last. Shutdown ends the use of every line:
// lines made before it belong to no device afterwards. The application hands in the computer's
// sound device (SoundCard) for the wave streams that play or record on the computer; without one
// those report no sound device.
#pragma once

#include "platform/base/WinTypes.h"

#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class CLineKind;
class CLineProvider;
class QRVLine;
namespace kx::sound {
class SoundDevice;
}

class QRVApp
{
public:
    QRVApp();
    ~QRVApp();
    QRVApp(const QRVApp&) = delete;
    QRVApp& operator=(const QRVApp&) = delete;

    // TRUE when the line provider is up. runtimeDir empty: the user's runtime directory.
    // lineNames: the virtual lines the provider offers; empty: those of the last Initialize that
    // named them, at first the one default line (a restart offers the same lines again).
    BOOL Initialize(const std::string& runtimeDir = {}, const QStringList& lineNames = {});
    void Shutdown();

    // A kind of line beside the virtual lines (SIP accounts, voice modems), whose lines every
    // Initialize makes afresh, after those of the kinds added before it. The kind stays the
    // caller's and outlives this object.
    void AddLineKind(CLineKind& kind) { m_lineKinds.push_back(&kind); }

    void SetSoundDevice(kx::sound::SoundDevice* device) { m_pSoundDevice = device; }
    kx::sound::SoundDevice* GetSoundDevice() const { return m_pSoundDevice; }

    // How long a stream that dials (fax, pager) waits for the answer before it hangs up.
    static constexpr std::chrono::milliseconds kDefaultNoAnswerTimeout{60000};
    void SetNoAnswerTimeout(std::chrono::milliseconds timeout) { m_noAnswerTimeout = timeout; }
    std::chrono::milliseconds GetNoAnswerTimeout() const { return m_noAnswerTimeout; }

    CLineProvider* GetLineProvider() const { return m_pProvider.get(); }

    // The initialised application object, or null.
    static QRVApp* Current();

private:
    friend class QRVLine;
    std::unique_ptr<CLineProvider> m_pProvider;
    QStringList m_lineNames;
    std::vector<CLineKind*> m_lineKinds;
    kx::sound::SoundDevice* m_pSoundDevice = nullptr;
    std::chrono::milliseconds m_noAnswerTimeout = kDefaultNoAnswerTimeout;
    unsigned m_nGeneration = 0; // grows with every Shutdown; lines of older ones are dead
};
