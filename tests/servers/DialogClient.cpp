// kx_dialog_client: a program of the user's that registers with the running system's dialog
// server and answers its notifications as it is told, for the servers' and the start-up's tests.
//
//   kx_dialog_client [options] NAME
//     --count N        publish N windows, NAME-1 to NAME-N (default one window, NAME)
//     --answer HOW     what each window does with a notification:
//                        agree (answer 0), veto (answer 1), silent (never answer),
//                        die (end the program without answering),
//                        offhook (ask the server "kexoraIsOffHook" first, then agree),
//                        register (register the window NAME-late first, then agree),
//                        leave (unregister itself first, then agree),
//                        together (agree once the log holds --expect lines: every client has
//                        been told, so the server asked them all before any answer)
//     --twice          register every window twice
//     --no-register    publish the windows, but do not register them
//     --log FILE       append "WINDOW CODE" for every notification (and "WINDOW offhook ANSWER")
//     --expect N       with --answer together: the lines the log must hold
//
// Prints "register WINDOW ANSWER" for every registration, then "ready". A watchdog ends the program
// after 60 seconds, so that a failing test never leaves it behind.
#include "platform/win/CWindowClient.h"
#include "platform/win/CWnd.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kServer = "DialogServerWindow";
constexpr std::chrono::seconds kRequestTimeout{10};

enum class Answer
{
    Agree,
    Veto,
    Silent,
    Die,
    OffHook,
    Register,
    Leave,
    Together,
};

struct Settings
{
    Answer answer = Answer::Agree;
    QString logPath;
    std::string lateName;
    int nExpected = 0;
};

int LogLines(const Settings& settings)
{
    QFile log(settings.logPath);
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
}

void Log(const Settings& settings, const std::string& line)
{
    if (settings.logPath.isEmpty())
        return;
    QFile log(settings.logPath);
    if (log.open(QIODevice::Append))
        log.write(QByteArray::fromStdString(line + "\n"));
}

LRESULT Register(const std::string& name, LPARAM flag)
{
    auto answer =
        CWindowClient::SendString(kServer, "kexoraRegisterApp", name, flag, kRequestTimeout);
    return answer ? answer.value() : -1;
}

class CClientWnd : public CWnd
{
public:
    CClientWnd(const Settings& settings, std::string name)
        : m_settings(settings), m_strName(std::move(name))
    {
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != RegisterWindowMessage("kexoraNotification"))
            return CWnd::WindowProc(message, wParam, lParam);
        Log(m_settings, m_strName + " " + std::to_string(wParam));
        switch (m_settings.answer) {
        case Answer::Agree:
            return 0;
        case Answer::Veto:
            return 1;
        case Answer::Silent:
            // Busy with something else for good: the server's time-out decides.
            kx::WaitUntil([] { return false; }, kx::kWaitForever);
            return 0;
        case Answer::Die:
            ::_exit(0);
        case Answer::OffHook: {
            auto answer = CWindowClient::Send(kServer, "kexoraIsOffHook", 0, 0, kRequestTimeout);
            Log(m_settings,
                m_strName + " offhook " + (answer ? std::to_string(answer.value()) : "failed"));
            return 0;
        }
        case Answer::Register:
            Register(m_settings.lateName, 1);
            return 0;
        case Answer::Leave:
            Register(m_strName, 0);
            return 0;
        case Answer::Together: {
            // The other clients' lines wake the wait as they are written.
            QFileSystemWatcher watcher({m_settings.logPath});
            return kx::WaitUntil([this] { return LogLines(m_settings) >= m_settings.nExpected; },
                                 kRequestTimeout) == kx::WaitResult::Satisfied
                       ? 0
                       : -1;
        }
        }
        return 0;
    }

private:
    const Settings& m_settings;
    std::string m_strName;
};

std::optional<Answer> ParseAnswer(const QString& text)
{
    static const std::pair<const char*, Answer> kAnswers[] = {
        {"agree", Answer::Agree}, {"veto", Answer::Veto},         {"silent", Answer::Silent},
        {"die", Answer::Die},     {"offhook", Answer::OffHook},   {"register", Answer::Register},
        {"leave", Answer::Leave}, {"together", Answer::Together},
    };
    for (const auto& [name, answer] : kAnswers) {
        if (text == QLatin1String(name))
            return answer;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption count("count", "Windows to publish.", "n", "1");
    const QCommandLineOption answer("answer", "How to answer.", "how", "agree");
    const QCommandLineOption twice("twice", "Register every window twice.");
    const QCommandLineOption noRegister("no-register", "Do not register.");
    const QCommandLineOption log("log", "Notification log.", "file");
    const QCommandLineOption expect("expect", "Log lines to wait for.", "n", "0");
    parser.addOptions({count, answer, twice, noRegister, log, expect});
    parser.addPositionalArgument("name", "The window's name.");
    parser.process(app);
    const auto how = ParseAnswer(parser.value(answer));
    const int nWindows = parser.value(count).toInt();
    if (parser.positionalArguments().size() != 1 || !how || nWindows < 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 1;
    }
    QTimer::singleShot(std::chrono::seconds(60), [] { ::_exit(3); });

    Settings settings;
    settings.answer = *how;
    settings.logPath = parser.value(log);
    settings.nExpected = parser.value(expect).toInt();
    const std::string base = parser.positionalArguments().front().toStdString();
    settings.lateName = base + "-late";

    std::vector<std::string> names;
    if (nWindows == 1)
        names.push_back(base);
    for (int i = 1; nWindows > 1 && i <= nWindows; ++i)
        names.push_back(base + "-" + std::to_string(i));
    std::vector<std::unique_ptr<CClientWnd>> windows;
    for (const std::string& name : names) {
        windows.push_back(std::make_unique<CClientWnd>(settings, name));
        if (!windows.back()->CreateHidden(name)) {
            std::fprintf(stderr, "kx_dialog_client: cannot publish %s\n", name.c_str());
            return 2;
        }
    }
    CClientWnd late(settings, settings.lateName);
    if (settings.answer == Answer::Register && !late.CreateHidden(settings.lateName))
        return 2;

    for (const std::string& name : names) {
        for (int i = 0; !parser.isSet(noRegister) && i < (parser.isSet(twice) ? 2 : 1); ++i)
            std::printf("register %s %lld\n", name.c_str(),
                        static_cast<long long>(Register(name, 1)));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return kx::RunMessageLoop();
}
