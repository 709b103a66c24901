// kexora-send: sends or posts a registered message to a named window of the running system and
// prints the answer, so that scripts and other programs can drive it.
//
//   kexora-send [--post] [--timeout MS] WINDOW MESSAGE [WPARAM [LPARAM]]
//   kexora-send [--post] [--timeout MS] --string TEXT WINDOW MESSAGE [LPARAM]
//
// Exit status: 0 done, 1 bad arguments, 2 no such window, 3 no answer in time, 4 other failure.
#include "platform/win/CWindowClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

namespace {

// Callers branch on these numbers and the help text in main() repeats them, so a value changed
// here must be changed there too. A misused option ends inside parser.process() with status 1, the
// same as kBadArguments.
enum ExitStatus
{
    kDone = 0,
    kBadArguments = 1,
    kNoWindow = 2,
    kTimedOut = 3,
    kFailed = 4,
};

// Tries the signed reading first, so negative numbers work, then the unsigned one for values above
// the signed maximum, which keep their 64 bits: 0xFFFFFFFFFFFFFFFF comes back as -1. Empty text or
// trailing letters fail both readings and give nullopt.
std::optional<qlonglong> ParseNumber(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 0); // decimal, 0x hex or 0 octal
    if (ok)
        return value;
    const qulonglong unsignedValue = text.toULongLong(&ok, 0);
    if (ok)
        return static_cast<qlonglong>(unsignedValue);
    return std::nullopt;
}

// Puts the failure on stderr and turns it into the exit status. An error without a status of its
// own ends as kFailed.
int Report(kx::WinError error)
{
    std::fprintf(stderr, "kexora-send: %s\n", kx::toString(error));
    switch (error) {
    case kx::WinError::WindowNotFound:
        return kNoWindow;
    case kx::WinError::TimedOut:
        return kTimedOut;
    default:
        return kFailed;
    }
}

// Hands the status back for main() to return. The help goes to stderr because stdout is kept for
// the window's answer.
int Usage(const QCommandLineParser& parser, const char* problem)
{
    std::fprintf(stderr, "kexora-send: %s\n\n%s", problem, qPrintable(parser.helpText()));
    return kBadArguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kexora-send");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends a registered message to a named window of the running system and prints the "
        "window's answer.\n\nExit status: 0 done, 1 bad arguments, 2 no such window, 3 no answer "
        "in time, 4 other failure.");
    parser.addHelpOption();
    // Negative numbers after the window name are parameters, not options.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption post("post", "Post the message: have it queued and do not wait "
                                          "for the window's answer.");
    const QCommandLineOption timeout("timeout",
                                     "Wait at most <ms> milliseconds for the answer "
                                     "(default 5000).",
                                     "ms", "5000");
    const QCommandLineOption string(
        "string", "Pass <text> as an atom in wParam (at most 255 bytes).", "text");
    parser.addOptions({post, timeout, string});
    parser.addPositionalArgument("window", "The window's name.");
    parser.addPositionalArgument("message", "The registered message's name.");
    parser.addPositionalArgument("wparam",
                                 "Number, decimal or 0x hex (default 0); left out "
                                 "with --string.",
                                 "[wparam]");
    parser.addPositionalArgument("lparam", "Number, decimal or 0x hex (default 0).", "[lparam]");
    // Answers --help and unknown options itself and ends the program there, so the checks below
    // see only a command line that parsed.
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const bool bString = parser.isSet(string);
    // With --string the text takes wParam's place, which leaves window, message and lParam.
    const qsizetype maxArguments = bString ? 3 : 4;
    if (arguments.size() < 2 || arguments.size() > maxArguments)
        return Usage(parser, "wrong number of arguments");
    std::vector<qlonglong> numbers;
    // The parameters follow the window and the message, so numbers[0] is argument 2.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const auto number = ParseNumber(arguments[i]);
        if (!number)
            return Usage(parser, "a parameter is not a number");
        numbers.push_back(*number);
    }
    const auto waitMs = ParseNumber(parser.value(timeout));
    // Zero is let through. A number beyond the signed range either turns negative in ParseNumber()
    // or fails there, and is refused both ways.
    if (!waitMs || *waitMs < 0)
        return Usage(parser, "the time-out is not a number of milliseconds");

    const std::string window = arguments[0].toStdString();
    const std::string message = arguments[1].toStdString();
    const std::chrono::milliseconds wait(*waitMs);
    const std::string text = parser.value(string).toStdString();
    const auto wParam = static_cast<WPARAM>(!bString && !numbers.empty() ? numbers[0] : 0);
    // Where lParam sits in numbers: parameters 7 9 give wParam 7 and lParam 9, but with --string a
    // lone 7 is lParam. A number left out counts as 0.
    const std::size_t lIndex = bString ? 0 : 1;
    const auto lParam = static_cast<LPARAM>(numbers.size() > lIndex ? numbers[lIndex] : 0);

    if (parser.isSet(post)) {
        // A successful post prints nothing, as there is no answer to show. The time-out is handed
        // over here too.
        const auto posted = bString ? CWindowClient::PostString(window, message, text, lParam, wait)
                                    : CWindowClient::Post(window, message, wParam, lParam, wait);
        return posted ? kDone : Report(posted.error());
    }
    const auto answer = bString ? CWindowClient::SendString(window, message, text, lParam, wait)
                                : CWindowClient::Send(window, message, wParam, lParam, wait);
    if (!answer)
        return Report(answer.error());
    // The answer is a signed decimal on stdout. Whatever its value, 0 included, the status is
    // kDone: it tells of the delivery, not of the answer.
    std::printf("%lld\n", static_cast<long long>(answer.value()));
    return kDone;
}
