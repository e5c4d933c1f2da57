#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class QFileDevice;
class QIODevice;

// Every file this program writes goes through here: a file is replaced whole or not at all, never
// written through a symbolic link, and a failure carries the platform's reason ("No space left on
// device"), never Qt's "Unknown error". The new content goes to a temporary file beside the target
// (".NAME.sw40917-PID.tmp": hidden, a name no user gives a file; a NAME too long for that is cut and
// given a sum of the whole name), is flushed to disk, then renamed over the target, keeping the target's
// mode (permission and special bits) and, where the writer may, its owner and group; access control lists
// are not kept. A file whose owner may not write it is not replaced, nor anything that is not a file.
namespace SafeFile {

// The steps that touch the disk, each returning the platform's error text or an empty text.
// Tests replace single steps to fail at a chosen point of a chosen file.
class Steps
{
public:
    virtual ~Steps() = default;
    virtual QString write(QFileDevice &file, const QByteArray &bytes); // all bytes, then flush
    virtual QString sync(QFileDevice &file);                           // to the disk, not just the cache
    virtual QString replace(const QString &from, const QString &to);   // rename over an existing file
    static Steps &real();
};

// Writes all bytes to the device (short writes are retried) and flushes it; returns the reason of
// a failure or an empty text.
QString writeAll(QIODevice &device, const QByteArray &bytes);
// The reason of the last failure on the device: its own text when it has one that says something,
// else the platform's text for errno.
QString failureReason(const QIODevice &device);

// The name of the temporary file that a write of target uses in this process.
QString temporaryPath(const QString &target);
// Removes what writers of target that no longer run left beside it (their temporary files and the
// copies kept for putting a file back), and nothing else: a running writer's files stay, and so does
// every file of a name this program does not make (the user's "NAME.old").
void removeDeadWritersFiles(const QString &target);
// Throws AppError naming the path when it is a file its owner may not write.
void refuseReadOnly(const QString &path);
// Throws AppError naming the path when it is a symbolic link (also a dangling one).
void refuseLink(const QString &path);
// Throws AppError naming the path and what it is when something else than a file has that name (a folder,
// a device, a named pipe, a socket): a write replaces files only, never /dev/null for its owner.
void refuseNonRegular(const QString &path);

// Replaces the file whole. Throws AppError naming the file; then the old file is as it was and no
// temporary file is left.
void write(const QString &path, const QByteArray &bytes, Steps &steps = Steps::real());

// Replaces two files that belong together (the device images): both are written and flushed before
// either old file is touched; if the second cannot be replaced, the first is put back, so a failure
// leaves both old files as they were. Throws AppError naming the file that failed. A dead writer's
// unfinished pair is put right first (recoverPair).
void writePair(const QString &first, const QByteArray &firstBytes, const QString &second, const QByteArray &secondBytes,
               Steps &steps = Steps::real());

// What was done about a pair that a writer which no longer runs left unfinished: stopped between its two
// renames, it leaves its new first file beside the old second one.
struct PairRecovery
{
    enum Outcome {
        Completed, // its new second file put in place: both files are that writer's
        PutBack,   // the old first file put back (or the new one removed where there was none): both are the old pair
        Failed     // neither could be done; reason says why, and the files stay for the next attempt
    };
    Outcome outcome;
    qint64 writer; // its process number
    QString reason;
};
// Whether writers of the pair that no longer run left files beside it (a cheap look before taking a lock).
bool hasDeadWritersFiles(const QString &first, const QString &second);
// Completes, or else undoes, what writers of the pair that no longer run left unfinished, and removes all
// their files; a running writer's files stay. Returns what was done to the pair (nothing when the dead
// writers had not begun to replace it or had finished). Call it with the pair's lock held.
QVector<PairRecovery> recoverPair(const QString &first, const QString &second, Steps &steps = Steps::real());

} // namespace SafeFile
