#pragma once

#include <QStringList>
#include <QTextStream>

// One function per command; each gets the arguments after the command name.
namespace Cli {
int compileCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int diffCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int dumpCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// The decoder behind dump, on bytes already read; name is the file named in messages.
int dumpImage(const QByteArray &bytes, const QString &name, QTextStream &out, QTextStream &err);
int langTemplateCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int langCheckCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int mapCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int mapImportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int autoMapCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int edsCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int monitorCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int simulateCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int reportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// True when report with these arguments (those after the command name) writes a PDF, which draws text.
bool reportWritesPdf(const QStringList &args);

// True when the arguments are "--help" or "-h" alone.
bool wantsHelp(const QStringList &args);
// For a command of one operand and no options: prints the help to out and gives Ok when asked for it,
// prints it to err and gives Usage when the arguments are anything but one operand, else gives -1.
int helpOrUsage(const QStringList &args, QTextStream &out, QTextStream &err, void (*help)(QTextStream &));
// Why folder (a command's operand) cannot be used as a configuration folder, or an empty text: it is no
// folder ("Not a configuration folder: NAME"), or its name, or one above it, is not valid in the system's
// encoding of names, so that no program reading names as text can reach it.
QString configurationFolderProblem(const QString &folder);
} // namespace Cli
