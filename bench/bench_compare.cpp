// Times the comparison on the largest configuration the editors accept (63 slaves, 6144 read and 6144 write
// registers): against a copy with every register changed, and against itself (an identical copy, and its own
// freshly compiled bank2.bin). In the process (the core's comparison), as `SW40917-cli diff` (whole program
// runs, wall time) and as the Compare… window (the comparison made and the tree shown).
// Usage: bench_compare [ROUNDS] [PATH_TO_SW40917-cli]
#include "BenchSupport.h"
#include "ReportSupport.h"
#include "TFCompare.h"
#include "documents/ParGenDocument.h"
#include "image/CompileDriver.h"
#include "report/ConfigurationComparison.h"

#include <QApplication>
#include <QProcess>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// The largest configuration with the high and low part of every register swapped: each one differs.
void writeSwapped(const QString &folder)
{
    // Starts from the largest configuration and rewrites only its DefReg.xml in place; qFatal ends
    // the run if the file cannot be read back.
    ReportSupport::writeLargest(folder);
    QFile f(folder + QStringLiteral("/DefReg.xml"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    QString map = QString::fromUtf8(f.readAll());
    f.close();
    QString swapped;
    swapped.reserve(map.size());
    int at = 0;
    const QString key = QStringLiteral("PosComp=\"");
    // Each pass copies the text from at up to just after the opening quote, then appends the
    // swapped number. at is left on the closing quote, so the next copy begins with it. Example:
    // PosComp="65538" (high half 1, low half 2) becomes 2 * 65536 + 1 = 131073.
    for (int found = map.indexOf(key); found >= 0; found = map.indexOf(key, at)) {
        const int start = found + key.size();
        const int end = map.indexOf(QLatin1Char('"'), start);
        const int p = map.mid(start, end - start).toInt();
        swapped += map.mid(at, start - at) + QString::number((p & 0xFFFF) * 65536 + (p >> 16));
        at = end;
    }
    // Copies whatever follows the last value unchanged, or the whole text if no key was found.
    swapped += map.mid(at);
    ReportSupport::write(f.fileName(), swapped.toUtf8());
}

Bench::Sample runDiff(const QString &cli, const QStringList &arguments, int expectedCode)
{
    QProcess process;
    // Standard output is discarded, so the diff listing is not collected here. Standard error
    // stays readable for the failure message.
    process.setStandardOutputFile(QProcess::nullDevice());
    Bench::Stopwatch t;
    t.start();
    process.start(cli, QStringList{QStringLiteral("diff")} + arguments);
    // Waits up to 120 s. A timeout, a crash or an exit code other than the expected one ends the
    // benchmark; callers pass 1 where the copies differ and 0 where they match. The stopwatch
    // covers the start, the whole run and the exit of the program.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != expectedCode)
        qFatal("%s diff failed: %s", qPrintable(cli), process.readAllStandardError().constData());
    Bench::Sample s = t.sample();
    s.cpuMs = std::numeric_limits<double>::quiet_NaN(); // the child's, not this process's
    return s;
}

// Only wall time is summarised because runDiff sets cpuMs to NaN. The median is the element at
// size / 2 of the sorted times, which is the upper middle for an even count. samples is never
// empty, since rounds is at least 1.
QString wallOnly(const std::vector<Bench::Sample> &samples)
{
    std::vector<double> wall;
    for (const Bench::Sample &s : samples)
        wall.push_back(s.wallMs);
    std::sort(wall.begin(), wall.end());
    return QStringLiteral("median %1 ms, max %2 ms")
        .arg(wall.at(wall.size() / 2), 0, 'f', 2)
        .arg(wall.back(), 0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless the caller chose one, so the window can be made without a
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Rounds default to 11; a value of 0, or one that does not parse as a number, becomes 1.
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 11;
    const QString cli = args.size() > 2
                            ? args.at(2)
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../program/SW40917-cli");

    Bench::Workspace ws;
    const WorkspacePaths &paths = ws.ctx.paths;
    // The reference configuration lives in the workspace's project folder with its ParGen.xml and
    // compiled images, so bank2.bin is made from exactly these documents.
    ReportSupport::writeLargest(paths.ProjectFolder);
    ParGenDocument::save(ParGenDocument::missingFileValues(), paths.ParGenPath);
    CompileDeviceImages(paths);
    const QString changed = joinPath(paths.ProjectsFolder, QStringLiteral("Changed"));
    const QString copy = joinPath(paths.ProjectsFolder, QStringLiteral("Copy"));
    // Changed differs in every register, while Copy is written the same way as the project and so
    // matches it. Both also get the default ParGen.xml, so their settings compare equal.
    writeSwapped(changed);
    ReportSupport::writeLargest(copy);
    for (const QString &folder : {changed, copy})
        ParGenDocument::save(ParGenDocument::missingFileValues(), folder + QStringLiteral("/ParGen.xml"));
    const QString bank2 = joinPath(paths.binFolder(), QStringLiteral("bank2.bin"));

    // Each comparison must find exactly the expected number of differing registers and no
    // differing slaves or settings. 12288 is the 6144 read plus 6144 write registers.
    const auto check = [](const ConfigurationComparison::Result &r, int registers) {
        if (r.registers != registers || r.slaves != 0 || r.settings != 0)
            qFatal("unexpected comparison: %d registers", r.registers);
    };
    using ConfigurationComparison::compare;
    const auto changedDocs =
        Bench::measure(rounds, [&] { check(compare(paths.ProjectFolder, changed, ws.ctx.catalog), 12288); });
    const auto changedImage = Bench::measure(rounds, [&] { check(compare(bank2, changed, ws.ctx.catalog), 12288); });
    const auto sameDocs = Bench::measure(rounds, [&] { check(compare(paths.ProjectFolder, copy, ws.ctx.catalog), 0); });
    // bank2.bin was compiled from the project folder, so decoding it must agree with the
    // documents: zero registers differ.
    const auto sameImage =
        Bench::measure(rounds, [&] { check(compare(bank2, paths.ProjectFolder, ws.ctx.catalog), 0); });

    std::vector<Bench::Sample> cliChangedRuns, cliChangedImage, cliSame, cliSameCsv;
    // Each round runs the four command-line variants in turn, interleaved rather than as four
    // separate series.
    for (int i = 0; i < rounds; ++i) {
        cliChangedRuns.push_back(runDiff(cli, {paths.ProjectFolder, changed}, 1));
        cliChangedImage.push_back(runDiff(cli, {bank2, changed}, 1));
        cliSame.push_back(runDiff(cli, {bank2, paths.ProjectFolder}, 0));
        cliSameCsv.push_back(runDiff(cli, {QStringLiteral("--csv"), paths.ProjectFolder, changed}, 1));
    }

    // The window as the main window's button opens it, the comparison made and its tree shown.
    std::vector<Bench::Sample> window;
    // Each round times a fresh window from construction through the comparison and one pass of the
    // event loop. The tree is checked only after the sample is taken.
    for (int i = 0; i < rounds; ++i) {
        Bench::Stopwatch t;
        t.start();
        TFCompare compare(ws.ctx);
        compare.show();
        compare.compareWith(changed);
        QCoreApplication::processEvents();
        window.push_back(t.sample());
        // The first group of the tree must hold 2 × 12288 = 24576 rows; otherwise the message
        // reports the group count and that group's row count.
        if (compare.findChild<QTreeWidget *>(QStringLiteral("TV_Differences"))->topLevelItem(0)->childCount() != 2 * 12288)
            qFatal("the window does not show every register: %d groups, %d in the first",
                   compare.findChild<QTreeWidget *>(QStringLiteral("TV_Differences"))->topLevelItemCount(),
                   compare.findChild<QTreeWidget *>(QStringLiteral("TV_Differences"))->topLevelItem(0)->childCount());
    }

    QTextStream out(stdout);
    out << "largest configuration (63 slaves, 6144 + 6144 registers), " << rounds << " rounds\n";
    out << "in the process:\n";
    out << "  documents against the copy with every register changed: " << Bench::summary(changedDocs) << "\n";
    out << "  bank2.bin against the copy with every register changed:  " << Bench::summary(changedImage) << "\n";
    out << "  documents against an identical copy (no difference):     " << Bench::summary(sameDocs) << "\n";
    out << "  own bank2.bin against the documents (no difference):     " << Bench::summary(sameImage) << "\n";
    out << "SW40917-cli diff (whole runs, wall time):\n";
    out << "  configuration against the changed copy:  " << wallOnly(cliChangedRuns) << "\n";
    out << "  the same, --csv:                         " << wallOnly(cliSameCsv) << "\n";
    out << "  bank2.bin against the changed copy:      " << wallOnly(cliChangedImage) << "\n";
    out << "  own bank2.bin against the configuration: " << wallOnly(cliSame) << "\n";
    out << "Compare… window, made, compared with the changed copy, tree shown: " << Bench::summary(window) << "\n";
    return 0;
}
