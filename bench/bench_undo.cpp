// Undo and redo on the largest register map: 63 slaves with 6000 bytes each way, auto-mapped to the
// 6144 registers per page the device takes. Times one undo and one redo of an auto-map of all slaves
// and of a CSV import that replaces every register, in the map's history alone and through the
// register map window (the lists refreshed, the place of the step shown); then the memory that 100
// steps hold: the registers kept by the steps and the growth of the process's resident memory.
// Offscreen.
//
// Usage: bench_undo

#include "BenchSupport.h"
#include "RegisterMapTools.h"
#include "TFDefineModbusRegs.h"
#include "documents/AutoMap.h"
#include "documents/MapCsv.h"
#include "documents/MapEdits.h"
#include "documents/ProjectDocument.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <vector>

namespace {

constexpr int Slaves = 63;
constexpr int Rounds = 9;
constexpr int Steps = 100;

int bytesOf(int slave)
{
    return slave < 15 ? 96 : 95;
}

ModbusMap plantSlaves()
{
    ModbusMap map;
    for (int s = 0; s < Slaves; ++s)
        map.appendSlave(QString::number(s + 1), bytesOf(s), bytesOf(s), QStringLiteral("station %1").arg(s + 1));
    return map;
}

// The plant's slaves with registers that carry no byte, so that auto-map fills each page to 6144.
ModbusMap withSpares()
{
    ModbusMap probe = plantSlaves();
    AutoMap::mapAll(probe, AutoMap::BothPages, AutoMapOptions{});
    const int spares = AutoMap::MaxRegistersPerPage - probe.registerCount() / 2;
    ModbusMap map = plantSlaves();
    for (int page : {ModbusMap::Read, ModbusMap::Write})
        for (int i = 0; i < spares; ++i)
            map.appendRegister(Slaves - 1, page, TMod_Reg{QString::number(30000 + (page - 1) * spares + i), 0, 0});
    return map;
}

// The same registers, at other indexes when mirrored (65535 - index): a file whose import replaces
// every register of the map.
ModbusMap shifted(const ModbusMap &map, bool mirrored)
{
    ModbusMap other = plantSlaves();
    for (int page : {ModbusMap::Read, ModbusMap::Write})
        for (int s = 0; s < map.slaveCount(); ++s)
            for (TMod_Reg reg : map.registers(s, page)) {
                const int index = reg.Ind_Mod.toInt();
                reg.Ind_Mod = QString::number(mirrored ? ModbusMap::MaxIndex - index : index);
                other.appendRegister(s, page, reg);
            }
    return other;
}

ModbusMap imported(const QByteArray &csv, const ModbusMap &map, const TextCatalog &catalog)
{
    const MapCsv::ImportResult r = MapCsv::parse(csv, map, catalog);
    if (!r.problems.isEmpty())
        qFatal("import refused: %s", qPrintable(MapCsv::problemsText(r.problems, catalog, 3, r.problemCount)));
    return r.map;
}

// Resident memory in KiB (Linux); -1 elsewhere.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

template <typename F> std::vector<Bench::Sample> measure(F step)
{
    return Bench::measure(Rounds, step);
}

struct UndoRedo
{
    std::vector<Bench::Sample> undo;
    std::vector<Bench::Sample> redo;
};

// One step undone and redone, Rounds times, each timed on its own.
template <typename U, typename R> UndoRedo undoRedo(U undo, R redo)
{
    UndoRedo times;
    Bench::Stopwatch t;
    for (int i = 0; i < Rounds; ++i) {
        t.start();
        undo();
        times.undo.push_back(t.sample());
        t.start();
        redo();
        times.redo.push_back(t.sample());
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Bench::Workspace workspace;
    AppContext &ctx = workspace.ctx;

    const ModbusMap spares = withSpares();
    ModbusMap largest = spares;
    AutoMap::mapAll(largest, AutoMap::BothPages, AutoMapOptions{});
    const QByteArray replacingCsv = MapCsv::toCsv(shifted(largest, true));

    // The history alone: auto-map of every slave onto the spares, then an import replacing every register.
    ModbusMap map = spares;
    MapEdits edits(map);
    {
        const ModbusMap before = map;
        AutoMap::mapAll(map, AutoMap::BothPages, AutoMapOptions{});
        edits.record(MapEdits::AutoMapStep, before);
    }
    const UndoRedo autoMap = undoRedo([&] { edits.undo(); }, [&] { edits.redo(); });
    {
        const ModbusMap before = map;
        map = imported(replacingCsv, map, ctx.catalog);
        edits.record(MapEdits::CsvImportStep, before);
    }
    const UndoRedo import = undoRedo([&] { edits.undo(); }, [&] { edits.redo(); });

    // Through the window: the largest map opened, the same import, then its Undo and Redo actions.
    largest.saveRegisters(ctx.paths.DefRegPath);
    QDomDocument dnet = ProjectDocument::create(QStringLiteral("DNET_Net"));
    for (int s = 0; s < Slaves; ++s) {
        QDomElement row = ProjectDocument::appendElement(ProjectDocument::root(dnet), QStringLiteral("row"));
        row.setAttribute(QStringLiteral("ID"), QString::number(s + 1));
        row.setAttribute(QStringLiteral("NB_IN"), QString::number(bytesOf(s)));
        row.setAttribute(QStringLiteral("NB_OUT"), QString::number(bytesOf(s)));
        row.setAttribute(QStringLiteral("Mnemonic"), QStringLiteral("station %1").arg(s + 1));
    }
    ProjectDocument::save(dnet, ctx.paths.DnetNetPath);
    const QString csvPath = QDir(workspace.dir.path()).filePath(QStringLiteral("replacing.csv"));
    {
        QFile file(csvPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(replacingCsv) != replacingCsv.size())
            qFatal("cannot write the CSV file");
    }
    TFDefineModbusRegs dlg(ctx);
    dlg.show();
    QApplication::processEvents();
    auto *tools = dlg.findChild<RegisterMapTools *>();
    tools->chooseFile = [csvPath](bool) { return csvPath; };
    tools->importCsv();
    QAction *undoAction = dlg.findChild<QAction *>(QStringLiteral("A_Undo"));
    QAction *redoAction = dlg.findChild<QAction *>(QStringLiteral("A_Redo"));
    const UndoRedo window = undoRedo(
        [&] {
            undoAction->trigger();
            QApplication::processEvents();
        },
        [&] {
            redoAction->trigger();
            QApplication::processEvents();
        });
    dlg.hide();

    // Memory of 100 steps on the largest map.
    struct Memory
    {
        qint64 held = 0;
        qint64 residentKiB = 0;
    };
    const auto hundredSteps = [&](auto step) {
        ModbusMap m = largest;
        MapEdits h(m);
        const qint64 before = residentKiB();
        for (int i = 0; i < Steps; ++i)
            step(m, h, i);
        return Memory{h.storedRegisters(), residentKiB() - before};
    };
    const Memory modifies = hundredSteps([](ModbusMap &, MapEdits &h, int i) {
        h.modify(i % Slaves, ModbusMap::Read, 0, {QString::number(60000 + i), 1, 2});
    });
    // Imports of files that differ from the map in one register each: the map is replaced whole each time.
    const Memory oneRowImports = hundredSteps([&](ModbusMap &m, MapEdits &h, int i) {
        ModbusMap file = m;
        file.replaceRegister(i % Slaves, ModbusMap::Write, 1, {QString::number(61000 + i), 1, 2});
        const ModbusMap before = m;
        m = imported(MapCsv::toCsv(file), m, ctx.catalog);
        h.record(MapEdits::CsvImportStep, before);
    });
    // The worst case: every step replaces every register (imports of two files in turn).
    const QByteArray own = MapCsv::toCsv(largest);
    const Memory wholeImports = hundredSteps([&](ModbusMap &m, MapEdits &h, int i) {
        const ModbusMap before = m;
        m = imported(i % 2 == 0 ? replacingCsv : own, m, ctx.catalog);
        h.record(MapEdits::CsvImportStep, before);
    });

    out << "Largest map: " << largest.registerCount() << " registers (63 slaves, 6144 a page)\n";
    out << "  history alone, auto-map all   undo " << Bench::summary(autoMap.undo) << "\n"
        << "                                redo " << Bench::summary(autoMap.redo) << '\n';
    out << "  history alone, CSV import     undo " << Bench::summary(import.undo) << "\n"
        << "    (every register replaced)   redo " << Bench::summary(import.redo) << '\n';
    out << "  window, CSV import            undo " << Bench::summary(window.undo) << "\n"
        << "                                redo " << Bench::summary(window.redo) << '\n';
    out << "  100 Modify steps:                     " << modifies.held << " registers held, +"
        << modifies.residentKiB << " KiB resident\n";
    out << "  100 imports changing one register:    " << oneRowImports.held << " registers held, +"
        << oneRowImports.residentKiB << " KiB resident\n";
    out << "  100 imports replacing every register: " << wholeImports.held << " registers held, +"
        << wholeImports.residentKiB << " KiB resident\n"
        << "    (each of these steps holds the map it replaced: " << wholeImports.residentKiB / Steps << " KiB)\n";
    if (workspace.messages.count)
        out << "  messages shown: " << workspace.messages.count << " (last: " << workspace.messages.last << ")\n";
    return 0;
}
