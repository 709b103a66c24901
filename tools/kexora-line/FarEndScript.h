// FarEndScript: what one far-end session of the virtual line does, as kexora-line's command line
// gives it (CFarEndCommandLine) or a test writes it. CFarEndSession carries it out.
#pragma once

#include "platform/line/LineTypes.h"

#include <QString>
#include <vector>

struct FarEndStep
{
    enum class Kind
    {
        Play,       // a sound file of any format and rate
        Tones,      // touch-tone digits
        Listen,     // m_nMilliseconds of line time, or less with m_bUntilSilence
        SendFax,    // a TIFF, every page
        ReceiveFax, // into a new multi-page TIFF
    };

    Kind m_kind = Kind::Listen;
    QString m_strArgument; // file or digits
    int m_nMilliseconds = 0;
    bool m_bUntilSilence = false;
};

struct FarEndScript
{
    enum class Role
    {
        Call,   // ring the system
        Answer, // wait for the system's call
    };
    enum class Pace
    {
        Fast,     // the next frame as soon as the system answered the last one
        Realtime, // one frame each 20 ms
    };

    Role m_role = Role::Call;
    Pace m_pace = Pace::Fast;
    // Calling: the caller ID (none when both are empty), the rings before giving up, the media
    // mode the call announces.
    QString m_strCallerNumber;
    QString m_strCallerName;
    int m_nRings = 4;
    DWORD m_dwMediaMode = kLineMediaInteractiveVoice;
    // Answering: refuse the system's call as busy.
    bool m_bBusy = false;
    // Everything heard while connected goes to this WAV file (16-bit PCM, 8 kHz); empty: none.
    QString m_strRecordPath;
    // The station id a fax step sends.
    QString m_strStationId = QStringLiteral("kexora-line");
    // Silence that ends a listen step with m_bUntilSilence, and its level.
    int m_nSilenceMilliseconds = 3000;
    float m_fSilenceDbm0 = -43.0f;
    std::vector<FarEndStep> m_steps;
};
