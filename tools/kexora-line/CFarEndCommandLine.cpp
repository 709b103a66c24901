/*
 * Turns the kexora-line command line into a checked FarEndScript, or into a reason in words why it
 * cannot be used. Options describes the accepted options once, and setUp() registers them on a
 * parser for both parse() and helpText(), so the help lists what parsing accepts. parse() works in
 * two passes: it first settles the role, pace and per-call settings and rejects combinations that
 * clash, then walks the options again in written order to build the steps. Nothing here opens a
 * file or the line; CFarEndSession does that with the finished script.
 */
#include "tools/kexora-line/CFarEndCommandLine.h"

#include "platform/dsp/DtmfGenerator.h"
#include "platform/line/LineSocketPath.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cmath>
#include <map>

namespace {

// Some of this text repeats values that live in code: the 6 seconds between rings is kRingCycleMs
// in CFarEndSession.cpp, and the frame interval there comes from kLineFrameMilliseconds. A change
// to either has to be made here too.
const char* const kDescription = R"(The far end of Kexora's virtual telephone line.

  kexora-line [options] call [steps]     ring the system and, once it answers, run the steps
  kexora-line [options] answer [steps]   wait for the system's call, answer it, run the steps

Steps run in the order given; then kexora-line hangs up. A hang-up by the system ends the call
early. Every touch-tone digit heard is printed at the end ("digits heard: ..."): a numeric page
from the system arrives that way.

Pace: by default (--fast) each audio frame goes as soon as the system has answered the one
before, so a scripted call takes as long as the computers need; --realtime sends a frame each
20 ms and rings every 6 seconds, for a person. Durations count line time either way.

Files to play, send, record into or receive into are checked before the line rings.

Exit status: 0 when the call went as scripted; 1 when the system is not there, the line is
another user's, the system did not answer, was busy or hung up during a fax, or a step failed
(the reason goes to standard error); 2 for a command line that cannot be used.)";

// Defaults are strings because they pass through the same conversion and range checks as typed
// values. A default does not make isSet() true, which is what lets parse() tell an option the user
// gave from one merely filled in.
struct Options
{
    QCommandLineOption line{"line", "The line to use (default \"Kexora Line 1\").", "name",
                            QString::fromLatin1(kDefaultLineName)};
    QCommandLineOption runtimeDir{"runtime-dir",
                                  "Where the line's socket is (default: Kexora's runtime "
                                  "directory, $XDG_RUNTIME_DIR/kexora, or without "
                                  "XDG_RUNTIME_DIR $XDG_CACHE_HOME/kexora-runtime, by default "
                                  "~/.cache/kexora-runtime).",
                                  "dir"};
    QCommandLineOption fast{"fast", "Fast pace (the default)."};
    QCommandLineOption realtime{"realtime", "Real-time pace."};
    QCommandLineOption number{"number", "call: the caller-ID number.", "number"};
    QCommandLineOption name{"name", "call: the caller-ID name.", "name"};
    // The default of 4 is also present when answering, where --rings itself is refused; it then
    // passes the range check and has no effect on the call, since the answering side does not
    // ring.
    QCommandLineOption rings{"rings", "call: rings before giving up (default 4).", "count", "4"};
    QCommandLineOption fax{"fax", "call: announce a fax call (G3 fax media mode)."};
    QCommandLineOption busy{"busy", "answer: refuse the system's call as busy."};
    QCommandLineOption record{"record", "Record everything heard into a WAV file.", "file"};
    QCommandLineOption stationId{"station-id", "The station id a fax step sends.", "id",
                                 "kexora-line"};
    QCommandLineOption silence{
        "silence", "Silence that ends --until-silence, in seconds (default 3).", "seconds", "3"};
    QCommandLineOption play{"play", "Step: play a sound file (any format and rate).", "file"};
    QCommandLineOption tones{"tones", "Step: send touch tones (0-9, *, #, A-D).", "digits"};
    QCommandLineOption listen{"listen", "Step: listen, 0 meaning until the system hangs up.",
                              "seconds"};
    // Takes no value: the length of silence comes from --silence, one setting for the whole
    // script, so two listens in one call cannot wait for different silences.
    QCommandLineOption untilSilence{"until-silence",
                                    "Step: end the listen before it at silence (alone: listen "
                                    "until silence)."};
    QCommandLineOption sendFax{"send-fax", "Step: send a fax (TIFF, every page).", "file"};
    QCommandLineOption receiveFax{"receive-fax", "Step: receive a fax into a TIFF.", "file"};

    // An option declared above but left out of this list would be rejected by the parser as
    // unknown. The order of the list is the order in which --help shows the options.
    void addTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option :
             {&line, &runtimeDir, &fast, &realtime, &number, &name, &rings, &fax, &busy, &record,
              &stationId, &silence, &play, &tones, &listen, &untilSilence, &sendFax, &receiveFax})
            parser.addOption(*option);
    }
};

void setUp(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    // Makes -play mean --play. In Qt's default mode a single dash introduces a cluster of
    // one-letter options, so -play would be read as p, l, a and y.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addPositionalArgument("call|answer", "Ring the system, or wait for its call.");
    options.addTo(parser);
}

// The limit also keeps the result within an int: 86400 seconds are 86,400,000 ms.
constexpr int kMaxSeconds = 24 * 3600;

// Seconds as milliseconds: from 0 (or, for a duration that must pass, above 0) to a day.
kx::Result<int, QString> milliseconds(const QString& option, const QString& value, bool zeroAllowed)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    const int ms =
        ok && std::isfinite(seconds) ? static_cast<int>(std::lround(seconds * 1000)) : -1;
    // The lower bound is tested after rounding and the upper one before it. "1.5" gives 1500;
    // "0.0004" rounds to 0 ms and is refused where the duration must pass, yet accepted as 0 where
    // zero is allowed; "86400" passes and "86400.1" does not.
    if (ms < (zeroAllowed ? 0 : 1) || seconds > kMaxSeconds)
        return kx::fail(QStringLiteral("--%1 needs seconds %2 to %3, not \"%4\"")
                            .arg(option, zeroAllowed ? "from 0" : "above 0")
                            .arg(kMaxSeconds)
                            .arg(value));
    return ms;
}

} // namespace

kx::Result<CFarEndCommandLine::Command, QString>
CFarEndCommandLine::parse(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    // parse() reports a bad command line by its return value, whereas
    // QCommandLineParser::process() would print the error and end the program itself.
    if (!parser.parse(arguments))
        return kx::fail(parser.errorText());
    Command command;
    // Tested before the positional arguments so that --help works without "call" or "answer". The
    // script in the returned command is then left unfilled, so a caller has to look at m_bHelp
    // first. An unknown option beside --help still fails, in the step above.
    if (parser.isSet("help")) {
        command.m_bHelp = true;
        return command;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || (positional[0] != "call" && positional[0] != "answer"))
        return kx::fail(QStringLiteral("say \"call\" or \"answer\" (see --help)"));
    FarEndScript& script = command.m_script;
    script.m_role = positional[0] == "call" ? FarEndScript::Role::Call : FarEndScript::Role::Answer;
    if (parser.isSet(options.fast) && parser.isSet(options.realtime))
        return kx::fail(QStringLiteral("--fast and --realtime exclude each other"));
    script.m_pace =
        parser.isSet(options.realtime) ? FarEndScript::Pace::Realtime : FarEndScript::Pace::Fast;
    const bool calling = script.m_role == FarEndScript::Role::Call;
    for (const QCommandLineOption* callOnly :
         {&options.number, &options.name, &options.rings, &options.fax}) {
        // isSet() rather than the value decides, because --rings has a value even when the user
        // did not write it.
        if (!calling && parser.isSet(*callOnly))
            return kx::fail(QStringLiteral("--%1 applies to call only").arg(callOnly->names()[0]));
    }
    if (calling && parser.isSet(options.busy))
        return kx::fail(QStringLiteral("--busy applies to answer only"));

    command.m_strLineName = parser.value(options.line);
    // Made absolute here: a relative name would otherwise be taken from wherever the socket
    // layer looks, not from where the user stands.
    if (parser.isSet(options.runtimeDir))
        command.m_strRuntimeDir = QFileInfo(parser.value(options.runtimeDir)).absoluteFilePath();
    script.m_strCallerNumber = parser.value(options.number);
    script.m_strCallerName = parser.value(options.name);
    bool ok = false;
    // When an option is repeated, value() gives the last occurrence, so "--rings 2 --rings 6"
    // rings six times. Only the step options below make use of every occurrence.
    script.m_nRings = parser.value(options.rings).toInt(&ok);
    if (!ok || script.m_nRings < 1 || script.m_nRings > 255)
        return kx::fail(QStringLiteral("--rings needs a count from 1 to 255"));
    script.m_dwMediaMode = parser.isSet(options.fax) ? kLineMediaG3Fax : kLineMediaInteractiveVoice;
    script.m_bBusy = parser.isSet(options.busy);
    script.m_strRecordPath = parser.value(options.record);
    script.m_strStationId = parser.value(options.stationId);
    // Checked even when no step waits for silence, so a bad --silence is refused in any script.
    // Zero is refused because the silence has to last for some time.
    auto silence = milliseconds("silence", parser.value(options.silence), false);
    if (!silence)
        return kx::fail(silence.error());
    script.m_nSilenceMilliseconds = silence.value();

    // The steps, in the order written: optionNames() lists every occurrence in order, and
    // values() gives each option's values in the same order.
    std::map<QString, int> used;
    // The per-name counter pairs each occurrence with its value. For "--play a.wav --tones 12
    // --play b.wav" the names are play, tones, play; the indexes 0, 0, 1 pick a.wav, 12 and b.wav,
    // and the steps come out in that order.
    for (const QString& name : parser.optionNames()) {
        const QStringList values = parser.values(name);
        const int index = used[name]++;
        const QString value = index < values.size() ? values[index] : QString();
        FarEndStep step;
        // Only the path is stored. Whether the files can be used is found out by
        // CFarEndStepRunner::check(), which the session calls before it opens the line.
        if (name == "play" || name == "send-fax" || name == "receive-fax") {
            step.m_kind = name == "play"       ? FarEndStep::Kind::Play
                          : name == "send-fax" ? FarEndStep::Kind::SendFax
                                               : FarEndStep::Kind::ReceiveFax;
            step.m_strArgument = value;
        } else if (name == "tones") {
            if (value.isEmpty())
                return kx::fail(QStringLiteral("--tones needs digits"));
            // The limit holds for each --tones separately, so a longer sequence can be split over
            // several steps.
            if (static_cast<std::size_t>(value.size()) > kx::dsp::DtmfGenerator::kMaxQueuedDigits)
                return kx::fail(QStringLiteral("--tones takes at most %1 digits at a time, not %2")
                                    .arg(kx::dsp::DtmfGenerator::kMaxQueuedDigits)
                                    .arg(value.size()));
            for (const QChar c : value) {
                // The range test has to come first: toLatin1() turns a character outside Latin-1
                // into 0, and one from 0x80 up can become a negative char.
                if (c.unicode() > 0x7F || !kx::dsp::DtmfGenerator::isDigit(c.toLatin1()))
                    return kx::fail(QStringLiteral("\"%1\" is not a touch-tone digit").arg(c));
            }
            step.m_kind = FarEndStep::Kind::Tones;
            step.m_strArgument = value;
        } else if (name == "listen") {
            // Zero is allowed here because it stands for listening until the system hangs up.
            auto ms = milliseconds("listen", value, true);
            if (!ms)
                return kx::fail(ms.error());
            step.m_kind = FarEndStep::Kind::Listen;
            step.m_nMilliseconds = ms.value();
        } else if (name == "until-silence") {
            // Changes the listen before it instead of adding a step, so "--listen 10
            // --until-silence" is one step of 10000 ms that silence can cut short. Options that
            // are not steps may stand between the two. After any other step, or after a listen
            // that already has the flag, it becomes a listen of its own with no duration set.
            if (!script.m_steps.empty() &&
                script.m_steps.back().m_kind == FarEndStep::Kind::Listen &&
                !script.m_steps.back().m_bUntilSilence) {
                script.m_steps.back().m_bUntilSilence = true;
                continue;
            }
            step.m_kind = FarEndStep::Kind::Listen;
            step.m_bUntilSilence = true;
        } else {
            // Per-call settings such as --line or --record turn up in optionNames() too; they were
            // read above.
            continue; // not a step
        }
        script.m_steps.push_back(step);
    }
    return command;
}

// Builds a parser of its own, so the text can be had without a successful parse() before it.
QString CFarEndCommandLine::helpText()
{
    const Options options;
    QCommandLineParser parser;
    setUp(parser, options);
    return parser.helpText();
}
