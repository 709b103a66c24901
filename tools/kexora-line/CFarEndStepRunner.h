// CFarEndStepRunner: the audio side of a far-end session: works through the script's steps
// frame by frame, records what is heard and picks the touch-tone digits out of it.
//
// CFarEndSession owns one for the connected part of a call and calls hear() with every frame the
// system sends and speak() for every frame it sends back. A step ends on its own line time (the
// frames heard), never on the clock. Progress goes out through the report function.
#pragma once

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/SilenceDetector.h"
#include "platform/line/LineTypes.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "tools/kexora-line/FarEndScript.h"

#include <functional>
#include <memory>
#include <optional>

class CFarEndStepRunner
{
public:
    using Report = std::function<void(const QString&)>;

    // calling: this end placed the call (its fax steps then play the calling fax machine).
    CFarEndStepRunner(const FarEndScript& script, bool calling, Report report);
    ~CFarEndStepRunner();
    CFarEndStepRunner(const CFarEndStepRunner&) = delete;
    CFarEndStepRunner& operator=(const CFarEndStepRunner&) = delete;

    // Whether every file of the script can be used (sound files to play and faxes to send read,
    // the recording and received faxes written), before any call is made; the reason in words.
    [[nodiscard]] static kx::Result<void, QString> check(const FarEndScript& script);

    // Opens the recording and starts the first step; the reason in words when either fails.
    [[nodiscard]] kx::Result<void, QString> begin();

    void hear(const LineAudioFrame& frame);
    LineAudioFrame speak();

    // Every step has finished.
    bool allDone() const { return m_nStep >= m_script.m_steps.size(); }
    // A step failed; the reason is in failure().
    bool failed() const { return !m_strFailure.isEmpty(); }
    const QString& failure() const { return m_strFailure; }
    // Whether the step now running is a fax whose terminal has not finished.
    bool inFax() const { return m_pFax && !m_pFax->finished(); }

    // Ends the call's audio: reports a step that has just completed, stops a fax still in
    // progress, puts the recording in place. The reason when the recording could not be written.
    [[nodiscard]] kx::Result<void, QString> end();

    const std::string& digits() const { return m_strDigits; }

private:
    void startStep();
    void finishStep();
    bool stepComplete();
    void fail(const QString& reason);

    const FarEndScript& m_script;
    bool m_bCalling;
    Report m_report;
    size_t m_nStep = 0;
    bool m_bEnding = false; // end() runs: no further step starts
    int m_nStepFrames = 0;
    std::optional<kx::sound::SoundFileReader> m_player;
    bool m_bPlayerDone = false;
    kx::dsp::DtmfGenerator m_tones;
    std::optional<kx::dsp::SilenceDetector> m_silence;
    bool m_bSilent = false;
    std::unique_ptr<kx::dsp::FaxTerminal> m_pFax;
    LineAudioFrame m_faxIn{};
    kx::dsp::DtmfReceiver m_dtmf;
    std::string m_strDigits;
    std::unique_ptr<kx::sound::SoundFileWriter> m_pRecorder;
    QString m_strFailure;
};
