// kexora-print: prints a file or standard input (PDF, PostScript, text, rich text, a picture,
// an office document when LibreOffice is installed) to the Kexora fax printer. The job becomes an
// outgoing fax of the running system, whose recipient dialog opens.
//
//   kexora-print [--title NAME] [FILE | -]
#include "tools/kexora-print/CPrintIntake.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Prints a document to the Kexora fax printer.");
    const QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption title("title", "The name of the print job.", "name");
    parser.addOption(title);
    parser.addPositionalArgument("file", "The document to print; - or nothing for standard input.",
                                 "[file]");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The help and a misused command line need neither a display nor the runtime directory, whose
    // absence the graphical application would warn of: a plain application answers them and ends.
    if (!parser.parse(arguments) || parser.isSet(help) || parser.isSet("help-all")) {
        QCoreApplication answer(argc, argv);
        parser.process(answer);
    }

    // The intake shows no window and runs where no display exists (under CUPS).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("kexora-print");
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs("kexora-print: one document at a time\n", stderr);
        return 1;
    }
    QString input = files.isEmpty() ? QString("-") : files.first();

    auto printed = kx::CPrintIntake::Print(input, parser.value(title));
    if (!printed) {
        std::fprintf(stderr, "kexora-print: %s\n", printed.error().detail.c_str());
        return printed.error().ExitCode();
    }
    return 0;
}
