// The register map from the command line: the overview, the CSV tag list, an import and auto-map.
// They read and write DefReg.xml through the same map model and the same save as the dialog.
#include "Cli.h"
#include "Commands.h"

#include "base/AppError.h"
#include "base/ConfigurationLock.h"
#include "base/ParseIntOrDefault.h"
#include "base/WorkspacePaths.h"
#include "documents/AutoMap.h"
#include "documents/DocumentSchema.h"
#include "documents/MapCsv.h"
#include "documents/MapOverview.h"
#include "documents/SlaveListLimits.h"
#include "documents/ValueProblems.h"
#include "documents/XmlTree.h"
#include "image/DeviceConfigRecord.h"
#include "image/DocumentReaders.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace Cli {

namespace {

// Writes to whichever stream it is given: the command passes standard output when help is asked
// for and standard error on wrong usage, so one text serves both cases.
void mapHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli map PROJECT_FOLDER [--csv]\n\n"
              "Prints the register map of the configuration: every register of both pages by address (the\n"
              "0-based register address a Modbus client sends), with its page, slave number, slave ID and\n"
              "mnemonic, high and low byte; then the bytes of each slave that no register carries. A register\n"
              "the device would get other than stored or that clashes is marked in its Note, and every such\n"
              "value is listed at the end with its row, as compile warns of it.\n"
              "With --csv it writes the map as CSV (RFC 4180, UTF-8, a header line) to standard output instead,\n"
              "in DefReg.xml's order: the tag list for the PLC side, and the form map-import reads.\n\n"
              "Exit codes: 0 printed, 1 a document could not be read, 2 wrong usage.\n";
}

// Used like mapHelp: standard output for help, standard error beside a Usage return.
void importHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli map-import PROJECT_FOLDER FILE\n\n"
              "Replaces every register of the configuration's DefReg.xml with the registers of a CSV file in\n"
              "the form that map --csv writes (comma or semicolon separated, UTF-8 or Windows-1252). The header\n"
              "line names the columns, in any order; ID and Mnemonic may be left out. Every line is checked as\n"
              "the register map dialog checks a new register: index 0 to 65535 and used once, a slave of the\n"
              "configuration with its ID, bytes within the slave's byte count; at most 6144 registers a page.\n"
              "A file with any error changes nothing; each refused line is named with its reason.\n\n"
              "Exit codes: 0 imported, 1 refused or a file could not be read or written, 2 wrong usage.\n";
}

// Printed to standard error for any argument the option loop in autoMapCommand does not accept,
// and when no folder is named.
void autoMapHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli automap PROJECT_FOLDER [--start N] [--step N] [--page read|write|both]\n"
              "                           [--high-first]\n\n"
              "Maps every byte of every slave that no register carries yet onto free register indexes, two bytes\n"
              "per register, and saves DefReg.xml. Slaves are taken in list order, the read page before the\n"
              "write page; each slave gets one run of free indexes together, the first from --start (default 0)\n"
              "that holds it, starting at --start plus a multiple of --step when that is above 1. Bytes pair as\n"
              "1-2, 3-4, ...; by default the odd byte goes into the low part, so a 16-bit value of the slave\n"
              "reads as the same number in its register; --high-first puts it into the high part. A byte\n"
              "without a free partner goes alone\n"
              "into the low part. The index of the register that shows the slaves' state (MTCPs_DN_State of\n"
              "ParGen.xml, 0 without it) is left free. A slave without such a run up to 65535, or more than\n"
              "6144 registers on a page, is refused and nothing changes.\n\n"
              "Exit codes: 0 mapped (or nothing to map), 1 refused or a file could not be read or written,\n"
              "2 wrong usage.\n";
}

// The document paths of a configuration folder; false (with the message) when it is none.
bool projectPaths(const QString &folder, WorkspacePaths &paths, QTextStream &err)
{
    const QFileInfo info(folder);
    // An empty text means the folder is a usable configuration; any other text is printed
    // unchanged and the caller returns Failed before a document is opened.
    if (const QString problem = configurationFolderProblem(folder); !problem.isEmpty()) {
        err << problem << "\n";
        return false;
    }
    // The folder is used as given, relative or not.
    paths = WorkspacePaths(folder);
    return true;
}

// The slave list is held to what the DeviceNet Network step accepts before the map is built from it:
// a hand-edited byte count of two thousand million would otherwise size the map's lists.
void refuseSlaveListBeyondLimits(const WorkspacePaths &paths)
{
    // The check reads DnetNet.xml on its own; a failure becomes an AppError, so the caller's catch
    // prints the file name and the English message and returns Failed.
    const SlaveListLimitFailure refused = checkSlaveListLimits(paths.DnetNetPath);
    if (!refused.ok())
        throw AppError(paths.DnetNetPath + QStringLiteral(": ") + refused.message(TextCatalog::english()));
}

ModbusMap loadMap(const WorkspacePaths &paths)
{
    // Checked first, so an oversized byte count never reaches loadSlaves.
    refuseSlaveListBeyondLimits(paths);
    ModbusMap map;
    // Slaves are loaded before the registers, as the registers of the map belong to its slaves.
    map.loadSlaves(paths.DnetNetPath);
    map.loadRegisters(paths.DefRegPath);
    return map;
}

// The map with what the compile would warn of in its values: read once, from the documents as the compile
// reads them, so that rows are named as the compile names them.
ModbusMap loadMapWithProblems(const WorkspacePaths &paths, QVector<ValueProblem> &problems)
{
    refuseSlaveListBeyondLimits(paths);
    ModbusMap map;
    // The trees are kept beyond their reads so that ValueProblems works on the same parsed
    // documents as the map, not on a second read.
    std::optional<XmlTree> dnetNet;
    std::optional<XmlTree> defReg;
    // A missing document is skipped rather than refused: the map stays without slaves or
    // registers, and its tree is passed on as null.
    if (QFileInfo::exists(paths.DnetNetPath)) {
        dnetNet = XmlTree::load(paths.DnetNetPath);
        map.readSlaves(*dnetNet);
    }
    // Without slaves the map holds no register, but the rows the device would not get are still named.
    if (QFileInfo::exists(paths.DefRegPath)) {
        defReg = XmlTree::load(paths.DefRegPath);
        map.readRegisters(*defReg);
    }
    // ValueProblems gets null for each document that does not exist, and the state register index
    // from ParGen.xml.
    problems = ValueProblems::find(dnetNet ? &*dnetNet : nullptr, defReg ? &*defReg : nullptr,
                                   ValueProblems::stateRegister(paths.ParGenPath));
    return map;
}


// The rows of both sections of a DefReg.xml, also those that name no slave: everything a save of a new
// map drops.
int registerRows(const QString &defRegPath)
{
    // No DefReg.xml yet: an import replaces nothing, so the count is 0.
    if (!QFileInfo::exists(defRegPath))
        return 0;
    const XmlTree tree = XmlTree::load(defRegPath);
    int rows = 0;
    // Counts every row under the read section and the write section of the root, whether or not
    // the map could place it.
    for (const char *section : {Schema::DefReg::ReadSection, Schema::DefReg::WriteSection}) {
        const int node = tree.firstChildElement(tree.firstNode(), Schema::name(section));
        for (int row = tree.firstRow(node); row != XmlTree::None; row = tree.nextSibling(row))
            ++rows;
    }
    return rows;
}

// A whole number from 0 to 65535, or -1.
int optionValue(const QString &text)
{
    // Text that is no number gives -1. A value above ModbusMap::MaxIndex also becomes -1, e.g.
    // "70000"; a negative number such as "-3" stays negative, and the caller refuses any value
    // below 0.
    const int value = ParseIntOrDefault(text, -1);
    return value <= ModbusMap::MaxIndex ? value : -1;
}

} // namespace

int mapCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (wantsHelp(args)) {
        mapHelp(out);
        return Ok;
    }
    QStringList rest = args;
    // --csv may stand anywhere and more than once; every copy is removed before the folder is
    // looked for.
    const bool csv = rest.removeAll(QStringLiteral("--csv")) > 0;
    // Exactly one argument must remain, and it must not look like an option, so an unknown option
    // such as --foo ends here with Usage.
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        mapHelp(err);
        return Usage;
    }
    WorkspacePaths paths;
    if (!projectPaths(rest.first(), paths, err))
        return Failed;
    try {
        // The CSV leaves out the value problems, so it takes the plain load.
        if (csv) {
            // MapCsv::toCsv gives UTF-8 bytes, decoded here into the text stream.
            out << QString::fromUtf8(MapCsv::toCsv(loadMap(paths)));
        } else {
            QVector<ValueProblem> problems;
            const ModbusMap map = loadMapWithProblems(paths, problems);
            out << MapOverview::text(map, TextCatalog::english(), problems);
        }
        return Ok;
    } catch (const AppError &error) {
        err << error.message() << "\n";
        return Failed;
    }
}

int mapImportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (wantsHelp(args)) {
        importHelp(out);
        return Ok;
    }
    if (args.size() != 2 || args.at(0).startsWith(QLatin1Char('-')) || args.at(1).startsWith(QLatin1Char('-'))) {
        importHelp(err);
        return Usage;
    }
    WorkspacePaths paths;
    if (!projectPaths(args.at(0), paths, err))
        return Failed;
    try {
        // A refused slave list leaves the configuration as it was: checked before the lock makes bin.
        refuseSlaveListBeyondLimits(paths);
        // The lock is a local that lives until the try block ends, so the load, the parse and the
        // save below all happen while it is held.
        const ConfigurationLock lock(paths.ProjectFolder, ConfigurationLock::MapChange);
        // loadMap checks the slave list again; the check above already ran before the lock.
        const ModbusMap map = loadMap(paths);
        const TextCatalog &texts = TextCatalog::english();
        // The file is parsed against the map as loaded, whose slaves the lines are checked
        // against; result.map holds the imported registers and is the map that gets saved.
        const MapCsv::ImportResult result = MapCsv::parse(MapCsv::readFile(args.at(1)), map, texts);
        const QString refused = args.at(1) + QStringLiteral(": not imported, DefReg.xml is unchanged:\n");
        // Any problem stops the import before anything is written. The text is capped at
        // MapCsv::MaxProblems entries, with result.problemCount as the full count.
        if (!result.problems.isEmpty()) {
            err << refused << MapCsv::problemsText(result.problems, texts, MapCsv::MaxProblems, result.problemCount)
                << "\n";
            return Failed;
        }
        // Indexed directly by the page constant, so each page's total sits under its own ModbusMap
        // value.
        int perPage[3] = {0, 0, 0};
        for (int s = 0; s < result.map.slaveCount(); ++s) {
            for (int page : {ModbusMap::Read, ModbusMap::Write})
                perPage[page] += int(result.map.registers(s, page).size());
        }
        // The compile would refuse the map: say so now, as it would.
        for (int page : {ModbusMap::Read, ModbusMap::Write}) {
            // Each page is checked on its own: e.g. 6000 read and 6000 write registers pass, while
            // 6145 on one page are refused before DefReg.xml is touched.
            if (perPage[page] > MaxRegisters) {
                err << refused
                    << tooManyRegistersMessage(paths.DefRegPath,
                                               Schema::name(page == ModbusMap::Read ? Schema::DefReg::ReadSection
                                                                                    : Schema::DefReg::WriteSection))
                    << "\n";
                return Failed;
            }
        }
        // Counted before the save, which overwrites the file; afterwards the old rows could no
        // longer be counted.
        const int replaced = registerRows(paths.DefRegPath);
        result.map.saveRegisters(paths.DefRegPath);
        out << paths.DefRegPath << ": " << result.registers << " registers imported (" << perPage[ModbusMap::Read]
            << " read, " << perPage[ModbusMap::Write] << " write), " << replaced << " replaced\n";
        // A further catalog line, printed only when the imported file carried mnemonics.
        if (result.hasMnemonic)
            out << texts.text(1674) << "\n";
        return Ok;
    } catch (const AppError &error) {
        err << error.message() << "\n";
        return Failed;
    }
}

int autoMapCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (wantsHelp(args)) {
        autoMapHelp(out);
        return Ok;
    }
    QString folder;
    AutoMapOptions options;
    int pages = AutoMap::BothPages;
    // Arguments are taken in order; a repeated --start, --step or --page keeps its last value, and
    // a second argument not starting with '-' is wrong usage.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // An option with no value after it is not taken here and falls through to the last branch,
        // e.g. "automap F --start" prints the help with Usage.
        if ((a == QLatin1String("--start") || a == QLatin1String("--step")) && hasValue) {
            const int value = optionValue(args.at(++i));
            if (value < 0) {
                err << a << " needs a whole number from 0 to 65535, not \"" << args.at(i) << "\"\n";
                return Usage;
            }
            (a == QLatin1String("--start") ? options.start : options.step) = value;
        } else if (a == QLatin1String("--page") && hasValue) {
            const QString page = args.at(++i);
            if (page == QLatin1String("read"))
                pages = ModbusMap::Read;
            else if (page == QLatin1String("write"))
                pages = ModbusMap::Write;
            else if (page == QLatin1String("both"))
                pages = AutoMap::BothPages;
            else {
                err << "--page takes read, write or both, not \"" << page << "\"\n";
                return Usage;
            }
        } else if (a == QLatin1String("--high-first")) {
            options.highFirst = true;
        } else if (!a.startsWith(QLatin1Char('-')) && folder.isEmpty()) {
            folder = a;
        } else {
            autoMapHelp(err);
            return Usage;
        }
    }
    if (folder.isEmpty()) {
        autoMapHelp(err);
        return Usage;
    }
    WorkspacePaths paths;
    if (!projectPaths(folder, paths, err))
        return Failed;
    try {
        // A refused slave list leaves the configuration as it was: checked before the lock makes bin.
        refuseSlaveListBeyondLimits(paths);
        const ConfigurationLock lock(paths.ProjectFolder, ConfigurationLock::MapChange);
        ModbusMap map = loadMap(paths);
        const TextCatalog &texts = TextCatalog::english();
        // The register that shows the slaves' state is no register for a slave's bytes.
        const qint64 state = ValueProblems::stateRegister(paths.ParGenPath);
        if (state >= 0 && state <= ModbusMap::MaxIndex)
            options.reserved = int(state);
        // mapAll changes only the map in memory; a failure returns before the save, so DefReg.xml
        // stays as it was.
        const AutoMapResult result = AutoMap::mapAll(map, pages, options);
        if (result.failure) {
            err << result.message(texts) << "\n";
            return Failed;
        }
        // Nothing added means no save, so the file is left byte for byte.
        if (result.added == 0) {
            out << "Nothing to map: every byte already has a register. DefReg.xml is unchanged.\n";
            return Ok;
        }
        // What was mapped is printed only once it is saved.
        map.saveRegisters(paths.DefRegPath);
        // One line per block that mapAll placed; slave numbers are shown from 1, while b.slave
        // counts from 0.
        for (const AutoMapResult::Block &b : result.blocks) {
            // "read " is padded to the width of "write" so the lines align.
            out << (b.page == ModbusMap::Read ? "read " : "write") << "  slave " << (b.slave + 1) << " (ID "
                << map.slave(b.slave).ID << "): " << b.count << (b.count == 1 ? " register" : " registers")
                << ", indexes " << b.first << " to " << b.last << "\n";
        }
        out << paths.DefRegPath << ": " << result.added << (result.added == 1 ? " register" : " registers")
            << " added\n";
        return Ok;
    } catch (const AppError &error) {
        err << error.message() << "\n";
        return Failed;
    }
}

} // namespace Cli
