#include "Cli.h"
#ifndef SW_CLI_LEAN
#include "Commands.h"
#endif

#include <QCoreApplication>
#ifndef SW_CLI_LEAN
#include <QGuiApplication>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <new>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

#ifndef SW_CLI_LEAN
namespace {

// Only a PDF report draws text, and only that needs the fonts of a graphics platform; every other
// command stays a plain console program.
bool drawsText(int argc, char *argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "report") != 0)
        return false;
    QStringList arguments;
    for (int i = 2; i < argc; ++i) {
        // Qt's own -platform NAME is not the command's; the PDF is drawn on the platform chosen below.
        if (std::strcmp(argv[i], "-platform") == 0) {
            ++i;
            continue;
        }
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return Cli::reportWritesPdf(arguments);
}

// Qt ends the process when its graphics platform does not start (a platform named with -platform that
// is not there): the PDF report fails with a message and exit 1 instead.
QtMessageHandler g_messagesBefore = nullptr;

void platformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs("Cannot draw the PDF report: the graphics platform for its fonts did not start.\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_messagesBefore)
        g_messagesBefore(type, context, message);
}

} // namespace
#endif

int main(int argc, char *argv[])
{
    // Each command is guarded on its own (Cli::guarded); this catches what is left, without
    // allocating for the message.
#ifdef SIGPIPE
    // A reader that has gone (map | head -1) makes a write fail like a full disk: the command says so
    // and ends with 1, instead of the signal ending the program without a word. Kept across the hand-over
    // to SW40917-cli-full.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        std::unique_ptr<QCoreApplication> app;
#ifdef SW_CLI_LEAN
        Cli::keepArguments(argc, argv);
        app = std::make_unique<QCoreApplication>(argc, argv);
#else
        if (drawsText(argc, argv)) {
            // A console program needs no screen: the fonts come from the platform that draws nowhere, or on
            // Windows from the desktop's, which is always there. What the environment names (a display
            // that is not there, a misspelt name) is not asked for.
#ifdef Q_OS_WIN
            qputenv("QT_QPA_PLATFORM", "windows");
#else
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
            // Qt's own -platform NAME is not asked for either: the arguments the application sees leave it
            // out (they must live as long as the application).
            static std::vector<char *> kept;
            for (int i = 0; i < argc; ++i) {
                if (i > 0 && std::strcmp(argv[i], "-platform") == 0) {
                    ++i;
                    continue;
                }
                kept.push_back(argv[i]);
            }
            static int keptCount = int(kept.size());
            kept.push_back(nullptr);
            g_messagesBefore = qInstallMessageHandler(platformMessages);
            app = std::make_unique<QGuiApplication>(keptCount, kept.data());
            qInstallMessageHandler(g_messagesBefore);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
#endif
        const QStringList arguments = app->arguments().mid(1);
#ifdef Q_OS_WIN
        // The C runtime would write every LF of the CSV's CR LF as CR LF again.
        if (Cli::writesExactBytes(arguments))
            _setmode(_fileno(stdout), _O_BINARY);
#endif
        QTextStream out(stdout);
        QTextStream err(stderr);
        int code = Cli::run(arguments, out, err);
        // Cli::run has flushed standard output into the C stream; what the C stream still holds must
        // reach its place too. A failure Cli::run has already reported is not reported twice.
        errno = 0;
        if (out.status() == QTextStream::Ok && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
            err << "Cannot write standard output: "
                << (errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("write error")) << "\n";
            code = Cli::outputFailedCode(arguments, code);
        }
        err.flush();
        return code;
    } catch (const std::bad_alloc &) {
        std::fputs("Out of memory.\n", stderr);
        return Cli::Failed;
    }
}
