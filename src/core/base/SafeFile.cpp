#include "SafeFile.h"

#include "base/AppError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(path, reason);
}

// The length of a name as the file system counts it: bytes of its encoding, UTF-16 units on Windows.
qsizetype nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

// The part of a target's name that its writer's files carry: the whole name, or where that would make
// them longer than a file system allows a name (255), its start and a sum of the whole name, so that
// every name that can be given a file can be written.
QString writerStem(const QString &fileName)
{
    constexpr qsizetype NameMax = 255;
    constexpr qsizetype Added = 1 + 9 + 10 + 5; // ".", ".sw40917-", the process number, ".none" at most
    if (nameLength(fileName) + Added <= NameMax)
        return fileName;
    const QString sum = QString::fromLatin1(
        QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    QString start = fileName;
    while (!start.isEmpty() && nameLength(start) + 1 + sum.size() + Added > NameMax)
        start.chop(start.size() >= 2 && start.back().isLowSurrogate() ? 2 : 1);
    return start + QLatin1Char('~') + sum;
}

// The names of a writer's files beside a target: hidden, marked with the program and the writer's
// process number, so that two processes writing the same file never take or remove each other's, and
// no name a user gives a backup ("DefReg.xml.old", "bank.bin.20240101.old") is ever taken for one.
QString writerName(const QString &target, qint64 writer, const char *ending)
{
    const qsizetype slash = QDir::fromNativeSeparators(target).lastIndexOf(QLatin1Char('/'));
    // One substitution: a folder named "%1" stays as it is.
    return QStringLiteral("%1.%2.sw40917-%3.%4")
        .arg(target.left(slash + 1), writerStem(target.mid(slash + 1)), QString::number(writer),
             QLatin1String(ending));
}

QString writerName(const QString &target, const char *ending)
{
    return writerName(target, QCoreApplication::applicationPid(), ending);
}

// The endings of a writer's files: the new content ("tmp"); beside the first file of a pair, the copy of
// the old one ("old") or the mark that there was none ("none"); beside the second, while the old pair is
// being put back, the new second file under a name that says so ("undo").
constexpr const char *WriterEndings[] = {"tmp", "old", "none", "undo"};

QString backupPath(const QString &target, qint64 writer = QCoreApplication::applicationPid())
{
    return writerName(target, writer, "old");
}

QString noBackupPath(const QString &target, qint64 writer = QCoreApplication::applicationPid())
{
    return writerName(target, writer, "none");
}

QString undoPath(const QString &target, qint64 writer = QCoreApplication::applicationPid())
{
    return writerName(target, writer, "undo");
}

// The highest process number the system gives; a name with a higher one (or 0) is no writer's.
constexpr qint64 HighestProcessNumber =
#ifdef Q_OS_WIN
    0xFFFFFFFFLL; // a DWORD
#elif defined(Q_OS_LINUX)
    4194304; // the kernel's PID_MAX_LIMIT, above any pid_max it accepts
#else
    0x7FFFFFFFLL; // a pid_t
#endif

bool processRunning(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return false; // this writer's own leftovers: it writes one file at a time
#ifdef Q_OS_WIN
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
#else
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

// Removes a file or link of that name; a folder in its place stays and makes the next step fail.
void removeIfThere(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// The new file takes the mode of the one it replaces: permission bits, set-user-ID, set-group-ID and sticky,
// and its owner and group where this writer may give them (root may; a user may give a group of theirs).
// The owner and group go first: changing them clears the set-ID bits.
void keepModeOf(const QString &original, QFileDevice &file)
{
#ifdef Q_OS_WIN
    const QFileInfo old(original);
    if (old.isFile())
        file.setPermissions(old.permissions());
#else
    struct stat st;
    if (::stat(QFile::encodeName(original).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const int fd = file.handle();
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
        // Neither: the file stays this writer's, as any file it makes.
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        file.setPermissions(QFileInfo(original).permissions());
#endif
}

// Writes the bytes to a fresh temporary file, flushed and synced. The file is created new (never
// opened through a link left in its place) and takes the permissions of the file it will replace.
QString writeTemporary(const QString &temp, const QString &target, const QByteArray &bytes, Steps &steps)
{
    removeIfThere(temp);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failureReason(file);
    keepModeOf(target, file);
    QString error = steps.write(file, bytes);
    if (error.isEmpty())
        error = steps.sync(file);
    file.close();
    if (!error.isEmpty())
        file.remove();
    return error;
}

// Copies under a name of ours (QFile::copy would leave a temporary file of its own when killed).
QString copyFile(const QString &from, const QString &to, Steps &steps)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failureReason(source);
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failureReason(copy);
    keepModeOf(from, copy);
    QString error;
    while (error.isEmpty() && !source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            error = failureReason(source);
        else
            error = writeAll(copy, chunk);
    }
    if (error.isEmpty() && !copy.flush())
        error = failureReason(copy);
    if (error.isEmpty())
        error = steps.sync(copy);
    return error;
}

#ifdef Q_OS_WIN
// A path as Windows' own calls take it: past MAX_PATH (a name of 255 letters in a deep folder) only in its
// long form, "\\?\C:\..." or "\\?\UNC\server\...", which Qt's own file calls use too.
std::wstring windowsPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native.toStdWString();
    const QString absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.size() < MAX_PATH - 12)
        return native.toStdWString();
    const QString longForm = absolute.startsWith(QLatin1String("\\\\")) ? QLatin1String("\\\\?\\UNC\\") + absolute.mid(2)
                                                                        : QLatin1String("\\\\?\\") + absolute;
    return longForm.toStdWString();
}
#endif

} // namespace

QString Steps::write(QFileDevice &file, const QByteArray &bytes)
{
    QString error = writeAll(file, bytes);
    if (error.isEmpty() && !file.flush())
        error = failureReason(file);
    return error;
}

QString Steps::sync(QFileDevice &file)
{
#ifdef Q_OS_WIN
    // QFile keeps its native handle to itself; a second handle flushes the same file's buffers.
    const std::wstring native = windowsPath(file.fileName());
    const HANDLE handle =
        ::CreateFileW(native.c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return qt_error_string(int(::GetLastError()));
    const bool flushed = ::FlushFileBuffers(handle);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!flushed)
        return qt_error_string(int(error));
#else
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
#endif
    return QString();
}

QString Steps::replace(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (!::MoveFileExW(windowsPath(from).c_str(), windowsPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return qt_error_string(int(::GetLastError()));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return qt_error_string(errno);
#endif
    return QString();
}

Steps &Steps::real()
{
    static Steps steps;
    return steps;
}

QString failureReason(const QIODevice &device)
{
    const int platformError = errno;
    const QString text = device.errorString();
    // Qt leaves "Unknown error" where the system call that failed set no text of its own (a
    // short write on a full disk, for one); errno still holds the reason.
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
#ifdef Q_OS_WIN
    // errno is the C runtime's number; qt_error_string reads a number as a Windows error there (ENOSPC,
    // 28, would read "Out of paper.").
    return platformError != 0 ? QString::fromLocal8Bit(std::strerror(platformError)) : text;
#else
    return platformError != 0 ? qt_error_string(platformError) : text;
#endif
}

QString writeAll(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        // A short count is no failure yet: the next call either goes on or reports why not.
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return failureReason(device);
        done += written;
    }
    return QString();
}

QString temporaryPath(const QString &target)
{
    return writerName(target, "tmp");
}

// The writer's process number in a name that writerName made for the file (".<file>.sw40917-<pid>.<ending>"),
// or -1 for any other name, and for a number no system gives a process (0, or past the highest): such a file
// is no writer's and stays. Read by hand: a pattern compiled for every write cost more than the write of a
// small file.
qint64 writerOf(QStringView name, QStringView prefix)
{
    if (!name.startsWith(prefix))
        return -1;
    const QStringView rest = name.mid(prefix.size());
    const qsizetype dot = rest.indexOf(u'.');
    if (dot <= 0 || dot > 10)
        return -1;
    const QStringView ending = rest.mid(dot + 1);
    if (std::none_of(std::begin(WriterEndings), std::end(WriterEndings),
                     [&](const char *known) { return ending == QLatin1String(known); }))
        return -1;
    const QStringView digits = rest.left(dot);
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    const qint64 writer = digits.toLongLong();
    return writer > 0 && writer <= HighestProcessNumber ? writer : -1;
}

namespace {

// The process numbers of the writers that no longer run and left files beside the target.
QSet<qint64> deadWriters(const QString &target)
{
    const QFileInfo info(target);
    // Only the names writerName makes; every other file beside the target is the user's.
    const QString prefix = QStringLiteral(".%1.sw40917-").arg(writerStem(info.fileName()));
    const QStringList names = info.dir().entryList({prefix + QStringLiteral("*")},
                                                   QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QSet<qint64> dead;
    for (const QString &name : names) {
        const qint64 writer = writerOf(name, prefix);
        if (writer > 0 && !dead.contains(writer) && !processRunning(writer))
            dead.insert(writer);
    }
    return dead;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A file this program made itself, never a link someone left in its place.
bool isOwnFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && !info.isJunction();
}

// The files one writer of a pair uses, in the order they come and go.
struct PairFiles
{
    QString firstTemp;  // the new first file, until it is renamed over the first
    QString secondTemp; // the new second file, until it is renamed over the second
    QString backup;     // the copy of the old first file, kept until both are replaced
    QString noBackup;   // or the mark that there was no first file
    QString undo;       // the new second file while the old pair is put back
    PairFiles(const QString &first, const QString &second, qint64 writer)
        : firstTemp(writerName(first, writer, "tmp"))
        , secondTemp(writerName(second, writer, "tmp"))
        , backup(backupPath(first, writer))
        , noBackup(noBackupPath(first, writer))
        , undo(undoPath(second, writer))
    {}
    // Removed so that every moment's state still reads as what it is: the mark of a put-back first (that
    // work is over once the first is back), the copy or its mark, then the new files, the first one last
    // (while it is there, the old pair stands).
    void removeAll() const
    {
        for (const QString *path : {&undo, &backup, &noBackup, &secondTemp, &firstTemp})
            removeIfThere(*path);
    }
};

// Puts the old first file back after the new one replaced it (the second still the old one); returns the
// reason of a failure or an empty text. The new second file first takes the name that says so, so that a
// writer stopped meanwhile leaves a state that is read the same way.
QString putBackOldFirst(const QString &first, const PairFiles &files, Steps &steps)
{
    if (isThere(files.secondTemp))
        steps.replace(files.secondTemp, files.undo);
    QString error;
    if (isOwnFile(files.backup))
        error = steps.replace(files.backup, first);
    else if (isThere(files.noBackup) && isThere(first) && !QFile::remove(first))
        error = QStringLiteral("cannot remove it");
    if (error.isEmpty())
        files.removeAll();
    return error;
}

} // namespace

void removeDeadWritersFiles(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = QStringLiteral(".%1.sw40917-").arg(writerStem(info.fileName()));
    const QStringList names = info.dir().entryList({prefix + QStringLiteral("*")},
                                                   QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const qint64 writer = writerOf(name, prefix);
        if (writer > 0 && !processRunning(writer))
            removeIfThere(info.dir().filePath(name));
    }
}

bool hasDeadWritersFiles(const QString &first, const QString &second)
{
    return !deadWriters(first).isEmpty() || !deadWriters(second).isEmpty();
}

QVector<PairRecovery> recoverPair(const QString &first, const QString &second, Steps &steps)
{
    QSet<qint64> writers = deadWriters(first);
    writers.unite(deadWriters(second));
    QList<qint64> ordered(writers.begin(), writers.end());
    std::sort(ordered.begin(), ordered.end());
    QVector<PairRecovery> done;
    for (const qint64 writer : ordered) {
        const PairFiles files(first, second, writer);
        const bool hadState = isThere(files.backup) || isThere(files.noBackup);
        if (isThere(files.firstTemp)) {
            // Stopped before the first rename: the old pair stands.
        } else if (isThere(files.undo) && hadState) {
            // Stopped while putting the old pair back: that is finished.
            const QString error = putBackOldFirst(first, files, steps);
            done.append({error.isEmpty() ? PairRecovery::PutBack : PairRecovery::Failed, writer, error});
            if (!error.isEmpty())
                continue;
        } else if (isOwnFile(files.secondTemp) && hadState && isOwnFile(first)) {
            // Stopped between the two renames: the new first file beside the old second. Both new files are
            // complete on the disk, so the new pair is completed; where the second cannot be replaced, the
            // old first file is put back.
            QString error = steps.replace(files.secondTemp, second);
            PairRecovery::Outcome outcome = PairRecovery::Completed;
            if (!error.isEmpty()) {
                const QString undo = putBackOldFirst(first, files, steps);
                outcome = undo.isEmpty() ? PairRecovery::PutBack : PairRecovery::Failed;
                if (!undo.isEmpty())
                    error = undo;
                else
                    error.clear();
            }
            done.append({outcome, writer, error});
            if (outcome == PairRecovery::Failed)
                continue;
        }
        // Anything else is over (both renamed) or was never begun: what is left goes.
        files.removeAll();
    }
    // Files of writers that stopped while writing one file alone, or of older versions of the program.
    removeDeadWritersFiles(first);
    removeDeadWritersFiles(second);
    return done;
}

void refuseReadOnly(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !(info.permissions() & QFileDevice::WriteOwner))
        throw AppError(cannotWrite(path, QStringLiteral("it is read-only; nothing was written")));
}

void refuseLink(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        throw AppError(cannotWrite(path, QStringLiteral("it is a symbolic link; nothing was written")));
}

void refuseNonRegular(const QString &path)
{
    QString kind;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.isDir())
        kind = QStringLiteral("a folder");
    else if (info.exists() && !info.isFile())
        kind = QStringLiteral("no regular file");
#else
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return;
    kind = S_ISDIR(st.st_mode)                            ? QStringLiteral("a folder")
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? QStringLiteral("a device")
           : S_ISFIFO(st.st_mode)                         ? QStringLiteral("a named pipe (FIFO)")
           : S_ISSOCK(st.st_mode)                         ? QStringLiteral("a socket")
                                                          : QStringLiteral("no regular file");
#endif
    if (!kind.isEmpty())
        throw AppError(cannotWrite(path, QStringLiteral("it is %1, not a file; nothing was written").arg(kind)));
}

void write(const QString &path, const QByteArray &bytes, Steps &steps)
{
    refuseLink(path);
    refuseNonRegular(path);
    refuseReadOnly(path);
    removeDeadWritersFiles(path);
    const QString temp = temporaryPath(path);
    QString error = writeTemporary(temp, path, bytes, steps);
    if (error.isEmpty())
        error = steps.replace(temp, path);
    if (!error.isEmpty()) {
        removeIfThere(temp);
        throw AppError(cannotWrite(path, error));
    }
}

void writePair(const QString &first, const QByteArray &firstBytes, const QString &second, const QByteArray &secondBytes,
               Steps &steps)
{
    // A dead writer's unfinished pair is put right first; whoever called may have said so already.
    recoverPair(first, second, steps);
    refuseLink(first);
    refuseLink(second);
    refuseNonRegular(first);
    refuseNonRegular(second);
    refuseReadOnly(first);
    refuseReadOnly(second);
    const PairFiles files(first, second, QCoreApplication::applicationPid());
    const auto fail = [&](const QString &message) {
        files.removeAll();
        throw AppError(message);
    };

    // Both new files complete and on the disk before either old file is touched.
    QString error = writeTemporary(files.firstTemp, first, firstBytes, steps);
    if (!error.isEmpty())
        fail(cannotWrite(first, error));
    error = writeTemporary(files.secondTemp, second, secondBytes, steps);
    if (!error.isEmpty())
        fail(cannotWrite(second, error));

    // A copy of the old first file, to put back if the second cannot be replaced (or the mark that there
    // was none). Whoever finds these files of a writer that has stopped reads from them how far it came:
    // the new first file still there, the renames had not begun; the new second one still there with the
    // first gone, the first was replaced and the second not yet (recoverPair).
    if (QFileInfo(first).isFile()) {
        error = copyFile(first, files.backup, steps);
        if (!error.isEmpty())
            fail(cannotWrite(first, error));
    } else {
        QFile mark(files.noBackup);
        if (!mark.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(cannotWrite(first, failureReason(mark)));
    }

    error = steps.replace(files.firstTemp, first);
    if (!error.isEmpty())
        fail(cannotWrite(first, error));
    // A file system renames one name at a time, and the updaters read the two files by their fixed names in
    // one folder, so no sequence of renames of two files can switch both at once. A writer stopped here
    // leaves the new first file beside the old second one, and its files tell the next reader or writer
    // to complete the pair (recoverPair).
    error = steps.replace(files.secondTemp, second);
    if (!error.isEmpty()) {
        QString message = cannotWrite(second, error);
        const QString undo = putBackOldFirst(first, files, steps);
        // What could not be put back stays for the next reader or writer to try again.
        if (!undo.isEmpty())
            throw AppError(QStringLiteral("%1; %2 could not be put back: %3").arg(message, first, undo));
        throw AppError(message);
    }
    files.removeAll();
}

} // namespace SafeFile
