/*
 * Runs one command of the command-line tool and turns what happens into its exit code. run hands
 * the arguments to runCommand, which matches the first argument against kCommands and calls that
 * entry's function through guarded, so running out of memory ends in Failed. withOutputChecked
 * then flushes out, and if standard output took no text it replaces the code. The shared helpers
 * wantsHelp, helpOrUsage and configurationFolderProblem give commands one way to treat help
 * requests, operand counts and configuration folders. Help and usage text go to out when asked for
 * and to err on a usage error.
 */
#include "Cli.h"
#include "base/UserText.h"

#include "Commands.h"
#include "base/SafeFile.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace Cli {

namespace {

// One row of the command table: the word matched against the first argument, the text shown for it
// in the usage list, and the function run with the remaining arguments and both streams.
struct Command
{
    const char *name;
    const char *summary;
    // Gets the arguments after the command name and returns the exit code, which withOutputChecked
    // may still replace.
    int (*run)(const QStringList &, QTextStream &, QTextStream &);
};

// The order here is the order of the usage list, and runCommand matches names exactly and
// case-sensitively. Descriptions start 27 columns in: the 2-space prefix plus the 25-character
// usage column. A summary too long for that column breaks its own line and indents the description
// by 27 spaces to line up.
const Command kCommands[] = {
    {"compile",
     "compile [--strict] PROJECT_FOLDER\n"
     "                           write bin/bank.bin and bin/bank2.bin of a configuration",
     compileCommand},
    {"dump", "dump FILE                decode a bank.bin or bank2.bin into readable text", dumpCommand},
    {"diff", "diff A B [--csv]          what differs between two configurations, or a configuration and a bank2.bin",
     diffCommand},
    {"lang-template", "lang-template            write a complete English language file to standard output",
     langTemplateCommand},
    {"lang-check", "lang-check FILE          report what a language file leaves unread or in English",
     langCheckCommand},
    {"map",
     "map PROJECT_FOLDER [--csv]\n"
     "                           print the register map by address, or write it as CSV",
     mapCommand},
    {"map-import",
     "map-import PROJECT_FOLDER FILE\n"
     "                           replace the register map with the registers of a CSV file",
     mapImportCommand},
    {"automap",
     "automap PROJECT_FOLDER [--start N] [--step N] [--page read|write|both] [--high-first]\n"
     "                           map every byte without a register onto free registers",
     autoMapCommand},
    {"eds", "eds FILE...              print what a DeviceNet EDS file gives for N Byte IN and N Byte OUT", edsCommand},
    {"monitor",
     "monitor PROJECT_FOLDER [--host H] [--port P] [--unit N] [--function 3|4]\n"
     "          [--period MS] [--once] [--csv]\n"
     "                           read the mapped registers from the converter over Modbus TCP",
     monitorCommand},
    {"simulate",
     "simulate PROJECT_FOLDER [--host ADDRESS] [--port P] [--unit N] [--values counter|zero|FILE.csv]\n"
     "                           [--unmapped exception|zero] [--slaves-offline ROW,...] [--verbose]\n"
     "                           play the converter on Modbus TCP with the saved register map",
     simulateCommand},
    {"report",
     "report PROJECT_FOLDER [--pdf] [-o FILE] [--language NAME]\n"
     "                           write the configuration report (HTML, or PDF with --pdf)",
     reportCommand},
};

// The caller picks the stream: out when help was asked for, err after a usage error or an unknown
// command.
void usage(QTextStream &stream)
{
    stream << "Usage: SW40917-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command &c : kCommands)
        stream << "  " << c.summary << "\n";
    stream << "\nRun SW40917-cli COMMAND --help for one command.\n"
              "Exit codes: 0 success, 1 the command failed, 2 wrong usage.\n";
}

} // namespace

bool wantsHelp(const QStringList &args)
{
    // Only a lone argument counts as a help request, so "--help" beside an operand falls through
    // to helpOrUsage's usage error instead.
    return args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"));
}

QString configurationFolderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    // A byte that is no character of the encoding was read as U+FFFD, whose own bytes name another file:
    // the folder is there, but not by a name this program can write.
    const QString absolute = info.absoluteFilePath();
    // This test comes before the plain folder test so the message can say why. A folder that
    // really exists under the name with U+FFFD in it passes here and is accepted.
    if (absolute.contains(QChar::ReplacementCharacter) && !QFileInfo(absolute).isDir())
        return TextCatalog::english().text(1873).arg(UserText::isolated(QDir::toNativeSeparators(absolute)));
    // The message quotes the folder as the user typed it, not the absolute path used above.
    if (!info.isDir())
        return TextCatalog::english().text(1650).arg(UserText::isolated(folder));
    return QString();
}

int helpOrUsage(const QStringList &args, QTextStream &out, QTextStream &err, void (*help)(QTextStream &))
{
    if (wantsHelp(args)) {
        help(out);
        return Ok;
    }
    // An operand that starts with '-' is taken as an unknown option. For example, ["a", "b"] or
    // ["--strict"] print help to err and give Usage.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        help(err);
        return Usage;
    }
    // -1 tells the caller to go on with args.first() as its single operand; callers test for code
    // >= 0.
    return -1;
}

int guarded(QTextStream &err, const std::function<int()> &command)
{
    // Only std::bad_alloc is caught here; commands handle their AppError themselves, and any other
    // exception passes on.
    try {
        return command();
    } catch (const std::bad_alloc &) {
        err << "Out of memory. " << TextCatalog::defaultText(1200) << "\n";
        return Failed;
    }
}

bool writesExactBytes(const QStringList &arguments)
{
    const QString command = arguments.value(0);
    // The command name is at index 0. value(0) gives an empty string for no arguments, so an empty
    // list is simply false. "--csv" may stand anywhere after the name.
    return (command == QLatin1String("map") || command == QLatin1String("diff")) &&
           arguments.contains(QLatin1String("--csv"));
}

int outputFailedCode(const QStringList &arguments, int code)
{
    // diff's exit code 1 already means "they differ", so an output failure there always becomes
    // Usage (2), whatever the command returned.
    if (arguments.value(0) == QLatin1String("diff"))
        return Usage;
    // An Ok becomes Failed, while a failure code the command already gave is kept; for example,
    // Usage stays 2.
    return code == Ok ? Failed : code;
}

namespace {

int runCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.isEmpty()) {
        usage(err);
        return Usage;
    }
    const QString name = arguments.first();
    // "help" is accepted as a word only in this first position, not as a command's argument.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        usage(out);
        return Ok;
    }
    for (const Command &c : kCommands) {
        // The command gets arguments.mid(1), so its own args start with its first operand; guarded
        // calls the lambda at once, while the references it captures are still live.
        if (name == QLatin1String(c.name))
            return guarded(err, [&] { return c.run(arguments.mid(1), out, err); });
    }
    err << "Unknown command: " << name << "\n\n";
    usage(err);
    return Usage;
}

// A command's exit code once its output is flushed: a text that did not reach its place is a failure.
int withOutputChecked(const QStringList &arguments, int code, QTextStream &out, QTextStream &err)
{
    // Flushing first matters: buffered text can fail only when it is written, and status would not
    // show that until then.
    out.flush();
    if (out.status() == QTextStream::Ok)
        return code;
    // A stream without a device, such as one writing into a string, has no device to ask for a
    // reason, so a fixed text stands in.
    err << "Cannot write standard output: "
        << (out.device() ? SafeFile::failureReason(*out.device()) : QStringLiteral("the stream took no more text"))
        << "\n";
    return outputFailedCode(arguments, code);
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The output check runs after every outcome, usage and help text included, so a failed write
    // of help also changes the code.
    return withOutputChecked(arguments, runCommand(arguments, out, err), out, err);
}

} // namespace Cli
