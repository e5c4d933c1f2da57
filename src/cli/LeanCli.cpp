#include "Cli.h"
#include "Commands.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>
#ifdef __linux__
#include <sys/auxv.h>
#endif

// SW40917-cli without Qt GUI and Qt Network: the commands that need them run in SW40917-cli-full beside it,
// which takes this process's place with the same arguments, standard streams and exit code.
namespace Cli {

namespace {

std::vector<char *> g_arguments; // the program's own, byte for byte

// The folder of the program the system started, or nothing. The kernel's own record of it, /proc/self/exe,
// comes first; where /proc is not mounted, the name the starter gave the system to start it (AT_EXECFN) is
// a path that reached this program, resolved from the folder it started in, which it has not left. Never
// argv[0]: a starter may put any name there, and the program beside that name would run in this one's place.
QString ownFolder()
{
    char path[PATH_MAX + 1];
    const ssize_t size = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (size > 0) {
        path[size] = '\0';
        return QFileInfo(QFile::decodeName(path)).path();
    }
#ifdef __linux__
    const auto *started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
    if (started != nullptr && *started != '\0' && ::realpath(started, path) != nullptr)
        return QFileInfo(QFile::decodeName(path)).path();
#endif
    return QString();
}

int runWholeTool(QTextStream &out, QTextStream &err)
{
    const QString folder = ownFolder();
    if (folder.isEmpty()) {
        err << "Cannot start SW40917-cli-full: the folder of this program cannot be found (is /proc mounted?)\n";
        return Failed;
    }
    const QString program = folder + QStringLiteral("/SW40917-cli-full");
    const QByteArray path = QFile::encodeName(program);
    std::vector<char *> argv = g_arguments;
    if (argv.empty())
        argv.push_back(nullptr);
    argv.front() = const_cast<char *>(path.constData());
    argv.push_back(nullptr);
    out.flush();
    err.flush();
    std::fflush(nullptr);
    ::execv(path.constData(), argv.data());
    err << "Cannot start " << program << ": " << QString::fromLocal8Bit(std::strerror(errno)) << "\n";
    return Failed;
}

} // namespace

void keepArguments(int argc, char *argv[])
{
    g_arguments.assign(argv, argv + argc);
}

int monitorCommand(const QStringList &, QTextStream &out, QTextStream &err)
{
    return runWholeTool(out, err);
}

int simulateCommand(const QStringList &, QTextStream &out, QTextStream &err)
{
    return runWholeTool(out, err);
}

int reportCommand(const QStringList &, QTextStream &out, QTextStream &err)
{
    return runWholeTool(out, err);
}

} // namespace Cli
