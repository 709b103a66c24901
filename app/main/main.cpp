// The kexora executable: makes the application object, runs its start-up, the message loop until
// the program is closed or told to end (SIGINT, SIGTERM), and its exit sequence.
#include "app/CKexApp.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CCommandLineHelp.h"
#include "app/main/CKexAppParts.h"
#include "app/main/CKexMailboxViews.h"
#include "app/main/CTerminationSignals.h"
#include "faxview/COldFaxFileConverter.h"
#include "platform/line/modem/CModemLineKind.h"
#include "platform/line/sip/CSipLineKind.h"
#include "platform/line/sip/CSipModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CShippedFiles.h"
#include "platform/sound/CSoundCardModule.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/MessageBoxPresenter.h"
#include "resources/module/PanelWindowIds.h"
#include "settings/CModemLineSettings.h"
#include "settings/CSipLineSettings.h"
#include "uisupport/CErrorLogFile.h"
#include "windows/CWindowsStoreUser.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Everything the program stores (messages, faxes, the call log, the registry) is for its
    // user alone.
    ::umask(S_IRWXG | S_IRWXO);
    if (CCommandLineHelp::IsRequested(argc, argv)) {
        std::fputs(CCommandLineHelp::Text().c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("kexora");
    // The desktop ties the windows to the menu entry kexora.desktop by this name.
    QApplication::setDesktopFileName("kexora");
    QApplication::setQuitOnLastWindowClosed(false);
    CHeadlessMessageBoxPresenter headlessBoxes;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        SetMessageBoxPresenter(&headlessBoxes);

    // The upgrade of old mailboxes, which runs during start-up, converts their old fax files.
    COldFaxFileConverter oldFaxConverter;
    COldFaxConverter::Install(&oldFaxConverter);
    // The windows' side of the store is made with the application's interfaces; the application
    // uses it until its exit, which runs before either goes.
    // The error log the layers below the application report to; its path is set by start-up.
    CErrorLogFile errorLog;
    kx::sound::CSoundCardModule soundCard(CShippedFiles::ModulePath("kexora-soundcard.so"),
                                          errorLog);
    CSipModule sipStack(CShippedFiles::ModulePath("kexora-sip.so"));
    CKexApp app;
    CKexMailboxViews mailboxWindows(app, app, app, app.GetResources());
    CWindowsStoreUser storeUser(WindowsAppOf(app));
    app.SetSoundDevice(&soundCard);
    // The kinds of line beside the virtual lines, each with its own settings.
    CSipLineKind sipLines(app, errorLog, sipStack);
    CSipLineSettings sipSettings(sipLines, app.GetResources());
    app.AddLineKind(sipLines, &sipSettings);
    CModemLineKind modemLines(app, errorLog, CModemPortWatcher::System());
    CModemLineSettings modemSettings(modemLines, app.GetResources());
    app.AddLineKind(modemLines, &modemSettings);
    // What start-up finds damaged is told in a box, not only in the error log.
    app.SetStoreUser(&storeUser);
    CKexAppParts parts(app);
    app.SetParts(&parts);
    CTerminationSignals terminationSignals;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    app.SetCommandLine(arguments.join(' ').toStdString());
    auto started = app.InitInstance();
    if (!started) {
        std::fprintf(stderr, "kexora: %s\n", CKexApp::toString(started.error()));
        app.ExitInstance();
        COldFaxConverter::Install(nullptr);
        SetMessageBoxPresenter(nullptr);
        return started.error() == CKexApp::StartError::AlreadyRunning ? 0 : 1;
    }
    // Every window carries the program's icon, the viewers' part windows too.
    if (auto picture = app.GetResources().Current().LoadIcon(IDI_TRAY))
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture.value())));
    app.SetStoreViews(&mailboxWindows);
    std::fprintf(stderr, "kexora: running with data in %s\n", app.GetDefaultDir().c_str());
    // Told to end while start-up showed a box: the end comes now, in the usual order.
    const int exitCode = terminationSignals.IsReceived() ? 0 : kx::RunMessageLoop();
    app.ExitInstance();
    COldFaxConverter::Install(nullptr);
    SetMessageBoxPresenter(nullptr);
    return exitCode;
}
