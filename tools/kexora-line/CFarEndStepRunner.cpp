/*
 * Carries out a far-end script against a stream of line frames. A step is set up by startStep(),
 * tested by stepComplete() and closed by finishStep(), which advances m_nStep and starts the next
 * one; hear() and speak() both run this cycle, since some steps end by what arrives and others by
 * what was sent. check() comes before the call, then begin(), then hear() and speak() frame by
 * frame, and end() last. The first failure stops the steps for good, while digit detection goes
 * on.
 */
#include "tools/kexora-line/CFarEndStepRunner.h"

#include "platform/dsp/LineAudio.h"

#include <QFileInfo>
#include <span>

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

// Whether a file can be written at path: an existing file that may be written, or a new one in a
// folder that exists and may be written.
bool writable(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.isFile() && file.isWritable();
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && folder.isWritable();
}

const char* const kNotWritable = "the folder does not exist or the file cannot be written";

} // namespace

// Stops at the first problem: the recording path, then the steps in script order. Nothing opened
// here is kept; startStep() opens the files again and can still fail. Digits are not tested here,
// so a string the generator refuses fails its step during the call.
kx::Result<void, QString> CFarEndStepRunner::check(const FarEndScript& script)
{
    // Both texts go into one arg() call, which fills the markers in a single pass, so a %2 inside
    // a file name is not taken for a marker.
    if (!script.m_strRecordPath.isEmpty() && !writable(script.m_strRecordPath))
        return kx::fail(QStringLiteral("cannot record into %1: %2")
                            .arg(quoted(script.m_strRecordPath), kNotWritable));
    for (const FarEndStep& step : script.m_steps) {
        const QString& file = step.m_strArgument;
        switch (step.m_kind) {
        case FarEndStep::Kind::Play:
            if (auto player = kx::sound::SoundFileReader::open(file.toStdString()); !player)
                return kx::fail(QStringLiteral("cannot play %1: %2")
                                    .arg(quoted(file), kx::sound::toString(player.error())));
            break;
        case FarEndStep::Kind::SendFax:
            if (auto document = kx::dsp::FaxTerminal::checkDocument(file.toStdString()); !document)
                return kx::fail(QStringLiteral("cannot send the fax %1: %2")
                                    .arg(quoted(file), kx::dsp::toString(document.error())));
            break;
        case FarEndStep::Kind::ReceiveFax:
            if (!writable(file))
                return kx::fail(QStringLiteral("cannot receive the fax %1: %2")
                                    .arg(quoted(file), kNotWritable));
            break;
        case FarEndStep::Kind::Tones:
        case FarEndStep::Kind::Listen:
            break;
        }
    }
    return {};
}

// The script is kept by reference, so it must outlive the runner.
CFarEndStepRunner::CFarEndStepRunner(const FarEndScript& script, bool calling, Report report)
    : m_script(script), m_bCalling(calling), m_report(std::move(report))
{
}

CFarEndStepRunner::~CFarEndStepRunner() = default;

kx::Result<void, QString> CFarEndStepRunner::begin()
{
    if (!m_script.m_strRecordPath.isEmpty()) {
        auto recorder = kx::sound::SoundFileWriter::create(m_script.m_strRecordPath.toStdString(),
                                                           kx::sound::RecordFormat::Pcm16);
        if (!recorder)
            return kx::fail(
                QStringLiteral("cannot record into %1: %2")
                    .arg(quoted(m_script.m_strRecordPath), kx::sound::toString(recorder.error())));
        m_pRecorder = std::move(recorder).value();
    }
    // An empty script has no step 0 to index. startStep() returns nothing, so its failure is read
    // back through failed().
    if (!allDone())
        startStep();
    if (failed())
        return kx::fail(m_strFailure);
    return {};
}

void CFarEndStepRunner::hear(const LineAudioFrame& frame)
{
    // Recording and digit detection come before the early return below, so they also cover frames
    // heard after the last step. A failed write stops the steps.
    if (m_pRecorder && !m_pRecorder->write(frame).ok())
        fail(QStringLiteral("cannot write the recording %1").arg(quoted(m_script.m_strRecordPath)));
    const std::string digits = m_dtmf.process(frame);
    if (!digits.empty()) {
        m_strDigits += digits;
        m_report(QStringLiteral("heard tones %1").arg(QString::fromStdString(digits)));
    }
    if (allDone() || failed())
        return;
    ++m_nStepFrames;
    switch (m_script.m_steps[m_nStep].m_kind) {
    case FarEndStep::Kind::Listen:
        if (m_silence && m_silence->process(frame))
            m_bSilent = true;
        break;
    case FarEndStep::Kind::SendFax:
    case FarEndStep::Kind::ReceiveFax:
        m_faxIn = frame;
        break;
    case FarEndStep::Kind::Play:
    case FarEndStep::Kind::Tones:
        break;
    }
    // Several steps can end on one frame, hence the loop. The order of the tests matters:
    // allDone() guards the index into m_steps, and failed() keeps stepComplete() from using
    // m_pFax, which is null after a failed fax while m_nStep still points at that step.
    while (!allDone() && !failed() && stepComplete())
        finishStep();
}

LineAudioFrame CFarEndStepRunner::speak()
{
    while (!allDone() && !failed() && stepComplete())
        finishStep();
    LineAudioFrame out{};
    if (m_bEnding)
        return out;
    if (allDone() || failed())
        return out;
    switch (m_script.m_steps[m_nStep].m_kind) {
    case FarEndStep::Kind::Play:
        // A short read marks the end of the sound; the rest of the frame keeps the zeros it was
        // created with. A file that fills its last frame exactly is noticed one frame later, by an
        // empty read that sends silence.
        if (m_player->read(out) < out.size())
            m_bPlayerDone = true;
        break;
    case FarEndStep::Kind::Tones:
        m_tones.generate(out);
        break;
    case FarEndStep::Kind::SendFax:
    case FarEndStep::Kind::ReceiveFax:
        m_pFax->process(m_faxIn, out);
        // If speak() is called again before hear(), the terminal gets silence instead of the same
        // audio twice.
        m_faxIn.fill(0);
        break;
    case FarEndStep::Kind::Listen:
        break;
    }
    return out;
}

// The result tells of the recording alone. A fax that fails while ending is noted through fail(),
// so the caller has to ask failed() as well.
kx::Result<void, QString> CFarEndStepRunner::end()
{
    // A step that completed with the last frame still gets its report.
    m_bEnding = true;
    while (!allDone() && !failed() && stepComplete())
        finishStep();
    // A fax cut off by the hang-up: the pages confirmed so far decide whether it went through.
    if (m_pFax && !m_pFax->finished()) {
        m_pFax->terminate();
        finishStep();
    }
    if (m_pRecorder) {
        const bool committed = m_pRecorder->commit().ok();
        const auto seconds = m_pRecorder->samplesWritten() / kLineSampleRate;
        m_pRecorder.reset();
        if (!committed)
            return kx::fail(QStringLiteral("cannot write the recording %1")
                                .arg(quoted(m_script.m_strRecordPath)));
        m_report(QStringLiteral("recorded %1 s into %2")
                     .arg(seconds)
                     .arg(quoted(m_script.m_strRecordPath)));
    }
    return {};
}

void CFarEndStepRunner::startStep()
{
    const FarEndStep& step = m_script.m_steps[m_nStep];
    m_nStepFrames = 0;
    switch (step.m_kind) {
    case FarEndStep::Kind::Play: {
        auto player = kx::sound::SoundFileReader::open(step.m_strArgument.toStdString());
        if (!player) {
            fail(QStringLiteral("cannot play %1: %2")
                     .arg(quoted(step.m_strArgument), kx::sound::toString(player.error())));
            return;
        }
        m_player.emplace(std::move(player).value());
        m_bPlayerDone = false;
        m_report(QStringLiteral("playing %1").arg(quoted(step.m_strArgument)));
        return;
    }
    case FarEndStep::Kind::Tones:
        if (!m_tones.queue(step.m_strArgument.toStdString()).ok()) {
            fail(QStringLiteral("cannot send the tones %1").arg(quoted(step.m_strArgument)));
            return;
        }
        m_report(QStringLiteral("sending tones %1").arg(step.m_strArgument));
        return;
    case FarEndStep::Kind::Listen: {
        m_bSilent = false;
        // Dropped even when no new detector follows, as hear() would otherwise let an earlier
        // step's detector end a purely timed one.
        m_silence.reset();
        if (step.m_bUntilSilence) {
            // Starting in 64 bits keeps the product from overflowing: at 8 kHz an int would run
            // over beyond about 268 s. The default 3000 ms gives 3000 * 8000 / 1000 = 24000
            // samples.
            const auto samples =
                std::int64_t{m_script.m_nSilenceMilliseconds} * kLineSampleRate / 1000;
            m_silence.emplace(m_script.m_fSilenceDbm0, samples, samples);
        }
        m_report(QStringLiteral("listening%1%2")
                     .arg(step.m_nMilliseconds > 0
                              ? QStringLiteral(" for %1 s").arg(step.m_nMilliseconds / 1000.0)
                              : QString(),
                          step.m_bUntilSilence ? QStringLiteral(" until silence") : QString()));
        return;
    }
    case FarEndStep::Kind::SendFax:
    case FarEndStep::Kind::ReceiveFax: {
        kx::dsp::FaxTerminal::Settings settings;
        // The role follows who placed the call, not the direction of the pages, so a calling end
        // can also receive.
        settings.role = m_bCalling ? kx::dsp::FaxTerminal::Role::Calling
                                   : kx::dsp::FaxTerminal::Role::Answering;
        settings.localId = m_script.m_strStationId.toStdString();
        kx::dsp::FaxTerminal::Events events;
        events.remoteId = [this](const std::string& id) {
            m_report(QStringLiteral("remote fax id %1").arg(quoted(QString::fromStdString(id))));
        };
        events.pageDone = [this](int page) { m_report(QStringLiteral("fax page %1").arg(page)); };
        const bool sending = step.m_kind == FarEndStep::Kind::SendFax;
        const std::string path = step.m_strArgument.toStdString();
        auto fax = sending
                       ? kx::dsp::FaxTerminal::createSender(settings, path, std::move(events))
                       : kx::dsp::FaxTerminal::createReceiver(settings, path, std::move(events));
        if (!fax) {
            fail(QStringLiteral("cannot %1 the fax %2: %3")
                     .arg(sending ? "send" : "receive", quoted(step.m_strArgument),
                          kx::dsp::toString(fax.error())));
            return;
        }
        m_pFax = std::move(fax).value();
        m_faxIn.fill(0);
        m_report(QStringLiteral("%1 the fax %2")
                     .arg(sending ? "sending" : "receiving", quoted(step.m_strArgument)));
        return;
    }
    }
}

bool CFarEndStepRunner::stepComplete()
{
    const FarEndStep& step = m_script.m_steps[m_nStep];
    switch (step.m_kind) {
    case FarEndStep::Kind::Play:
        return m_bPlayerDone;
    case FarEndStep::Kind::Tones:
        return m_tones.idle();
    case FarEndStep::Kind::Listen:
        // Times round up to whole frames: at 20 ms each, 50 ms ends after 3 frames. With neither a
        // time nor until-silence the step does not complete by itself and lasts until the call
        // ends.
        return m_bSilent || (step.m_nMilliseconds > 0 &&
                             m_nStepFrames * kLineFrameMilliseconds >= step.m_nMilliseconds);
    case FarEndStep::Kind::SendFax:
    case FarEndStep::Kind::ReceiveFax:
        return m_pFax->finished();
    }
    return false;
}

void CFarEndStepRunner::finishStep()
{
    const FarEndStep& step = m_script.m_steps[m_nStep];
    switch (step.m_kind) {
    case FarEndStep::Kind::Play:
        m_player.reset();
        break;
    case FarEndStep::Kind::Listen:
        if (m_bSilent)
            m_report(QStringLiteral("silence after %1 s")
                         .arg(m_nStepFrames * kLineFrameMilliseconds / 1000.0));
        break;
    case FarEndStep::Kind::SendFax:
    case FarEndStep::Kind::ReceiveFax: {
        const bool sending = step.m_kind == FarEndStep::Kind::SendFax;
        // Taking the terminal out of m_pFax makes inFax() false at once and destroys it on leaving
        // this block, also on the failure path, where m_nStep does not advance.
        const auto fax = std::move(m_pFax);
        if (fax->outcome() != kx::dsp::FaxTerminal::Outcome::Done) {
            fail(QStringLiteral("the fax failed: %1").arg(fax->outcomeText()));
            return;
        }
        m_report(QStringLiteral("fax %1: %2 pages")
                     .arg(sending ? "sent" : "received")
                     .arg(fax->pages()));
        break;
    }
    case FarEndStep::Kind::Tones:
        break;
    }
    ++m_nStep;
    if (!allDone() && !m_bEnding)
        startStep();
}

// Later failures leave the first reason in place. failed() tests this text for emptiness, so a
// reason must not be empty. kx::fail() is a different function, which builds a result to return.
void CFarEndStepRunner::fail(const QString& reason)
{
    if (m_strFailure.isEmpty())
        m_strFailure = reason;
}
