/*
 * Implements the read-only diff command. It hands both operands to ConfigurationComparison and
 * writes its differences as grouped text or as CSV. The exit code says same (0), different (1), or
 * wrong usage and unreadable input (2).
 */
#include "Cli.h"
#include "Commands.h"

#include "base/AppError.h"
#include "report/ConfigurationComparison.h"
#include "text/TextCatalog.h"

namespace Cli {

namespace {

void diffHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli diff A B [--csv]\n\n"
              "Lists what differs from A to B, read-only. Each of A and B is a configuration folder or a bank2.bin\n"
              "(a configuration's bin/bank2.bin, or a copy kept elsewhere). Two configurations are compared as\n"
              "their windows show them; a configuration compared with a bank2.bin is taken as the compile reads\n"
              "it. The differences are grouped: communication settings, DeviceNet slaves (by node address),\n"
              "registers (by page and index, with their 4x and 3x reference numbers), then a summary line.\n\n"
              "--csv writes one line per difference instead: section,key,field,old,new (UTF-8, a header line).\n\n"
              "Exit codes: 0 the same, 1 they differ, 2 wrong usage or an input that cannot be read.\n";
}

} // namespace

int diffCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (wantsHelp(args)) {
        diffHelp(out);
        return Ok;
    }
    QStringList rest = args;
    // Every "--csv" is removed wherever it stands, so a repeated flag is harmless and the two
    // operands are whatever remains.
    const bool csv = rest.removeAll(QStringLiteral("--csv")) > 0;
    // Both operands are tested for a leading '-', so an unknown option in either place is a usage
    // error rather than a path.
    if (rest.size() != 2 || rest.at(0).startsWith(QLatin1Char('-')) || rest.at(1).startsWith(QLatin1Char('-'))) {
        diffHelp(err);
        return Usage;
    }
    const TextCatalog &texts = TextCatalog::english();
    try {
        const ConfigurationComparison::Result result = ConfigurationComparison::compare(rest.at(0), rest.at(1), texts);
        if (csv) {
            // The CSV holds differences only; what could not be compared is said beside it.
            for (const QString &note : result.notes)
                err << note << "\n";
            out << QString::fromUtf8(result.csv());
        } else {
            out << result.text(texts);
        }
        // Failed (1) here reports a difference, not an error, as the help text promises.
        return result.same() ? Ok : Failed;
    } catch (const AppError &error) {
        err << error.message() << "\n";
        // An unreadable input gives 2, not Failed, because 1 already means "they differ".
        return Usage;
    }
}

} // namespace Cli
