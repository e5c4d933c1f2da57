// Undo and redo in the editors' models, driven without a window: sequences of actions on a small
// register map, slave list and set of communication settings. Undoing every step gives back the
// documents as saved before, byte for byte; redoing every step gives the edited ones; an action that
// is refused or changes nothing leaves no step.
#include "FakeMessages.h"
#include "TextGrid.h"
#include "app/SlaveListEdits.h"
#include "documents/AutoMap.h"
#include "documents/DnetNetDocument.h"
#include "documents/MapCsv.h"
#include "documents/MapEdits.h"
#include "documents/ParGenEdits.h"
#include "text/TextCatalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Slave 1: ID 5, 2 bytes IN, 4 OUT; slave 2: ID 7, 3 IN, 1 OUT. Register 10 reads byte 1 of slave 1
// (high part), register 20 writes byte 3 of slave 2 (low part).
ModbusMap smallMap()
{
    ModbusMap map;
    map.appendSlave(QStringLiteral("5"), 2, 4, QStringLiteral("pump"));
    map.appendSlave(QStringLiteral("7"), 3, 1);
    // The three fields in braces are the register's index text, then its high and then its low
    // byte, in the same order as the INDEX HIGH LOW words of a create action; the first argument
    // is the slave's position in the map, counted from 0.
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("10"), 1, 0});
    map.appendRegister(1, ModbusMap::Write, {QStringLiteral("20"), 0, 3});
    return map;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // qFatal stops the whole test program, not just the current data row, so a missing save file
    // cannot pass as an empty byte array.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray savedMap(const ModbusMap &map, const QTemporaryDir &dir)
{
    // Every call saves to the same file and overwrites it, so each comparison reads the bytes of
    // the latest save only.
    const QString path = dir.filePath(QStringLiteral("DefReg.xml"));
    map.saveRegisters(path);
    return fileBytes(path);
}

// Which indexes the map counts as in use, 0 to 200: the count must follow every undo and redo.
QVector<bool> indexesInUse(const ModbusMap &map)
{
    QVector<bool> used;
    // Every index is probed with the same fixed arguments, so two snapshots can be compared entry
    // by entry.
    for (int i = 0; i <= 200; ++i)
        used.append(map.Check_Mod_Reg_in_Use(i, -1, -1, ModbusMap::Read));
    return used;
}

int number(const QStringList &words, int i)
{
    // A word past the end of the list reads as an empty string and so as 0; a word that is not a
    // number also gives 0.
    return words.value(i).toInt();
}

// One action of the register map editor, as the window runs it: "create SLAVE PAGE INDEX HIGH LOW",
// "modify SLAVE PAGE POSITION INDEX HIGH LOW", "delete SLAVE PAGE POSITION", "automap START",
// "import" followed by edits written straight into a copy of the map whose CSV is then imported,
// "undo".
void runMapAction(const QString &action, ModbusMap &map, MapEdits &edits, const TextCatalog &catalog)
{
    // SkipEmptyParts keeps doubled spaces from producing empty words that would shift the numbered
    // fields.
    const QStringList w = action.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = w.value(0);
    if (verb == QLatin1String("create")) {
        edits.create(number(w, 1), number(w, 2), {w.value(3), number(w, 4), number(w, 5)});
    } else if (verb == QLatin1String("modify")) {
        edits.modify(number(w, 1), number(w, 2), number(w, 3), {w.value(4), number(w, 5), number(w, 6)});
    } else if (verb == QLatin1String("delete")) {
        edits.remove(number(w, 1), number(w, 2), number(w, 3));
    } else if (verb == QLatin1String("automap")) {
        // The map is changed directly and only then recorded, with the copy taken beforehand as
        // the state to undo to.
        const ModbusMap before = map;
        AutoMap::mapAll(map, AutoMap::BothPages, AutoMapOptions{number(w, 1), 0, false});
        edits.record(MapEdits::AutoMapStep, before);
    } else if (verb == QLatin1String("import")) {
        // The changes go into a copy, so the map stays as it was until the CSV has been parsed
        // without problems.
        ModbusMap file = map;
        // Removing the verb leaves text such as "drop 0 1 1; add 0 1 40 1 2", which is split on
        // semicolons. A bare "import" gives no changes, so the CSV holds the map exactly as it is;
        // its row expects no step.
        const QStringList changes = action.mid(verb.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &change : changes) {
            const QStringList c = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (c.value(0) == QLatin1String("add"))
                file.appendRegister(number(c, 1), number(c, 2), {c.value(3), number(c, 4), number(c, 5)});
            else if (c.value(0) == QLatin1String("drop"))
                file.removeRegister(number(c, 1), number(c, 2), number(c, 3));
        }
        // The CSV is parsed against the current map, so an import that changes nothing should
        // leave a result equal to it.
        const MapCsv::ImportResult result = MapCsv::parse(MapCsv::toCsv(file), map, catalog);
        if (!result.problems.isEmpty())
            qFatal("import refused: %s", qPrintable(action));
        // The copy must be taken before the assignment; taken afterwards, it would already hold
        // the imported map and the step would undo to the new state.
        const ModbusMap before = map;
        map = result.map;
        edits.record(MapEdits::CsvImportStep, before);
    } else if (verb == QLatin1String("undo")) {
        // The Place that undo returns is ignored here; mapSequences checks it once all actions
        // have run.
        edits.undo();
    } else {
        qFatal("unknown action %s", qPrintable(action));
    }
}

// The slave list as DNET_Net.xml saves it from the table.
QByteArray savedSlaves(const TextGrid &grid, const QTemporaryDir &dir)
{
    QList<DnetSlaveRow> rows;
    // Row 0 is the header, so the loop starts at row 1. Only columns 1 to 4 are saved; column 0 is
    // not part of a row.
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.append({grid.cell(r, 1), grid.cell(r, 2), grid.cell(r, 3), grid.cell(r, 4)});
    const QString path = dir.filePath(QStringLiteral("DNET_Net.xml"));
    DnetNetDocument::save(DnetNetDocument::filledRun(rows), path);
    return fileBytes(path);
}

// One action of the slave list editor: "type ROW COLUMN TEXT", "delete ROW", "insert ROW",
// "copy ROW", "paste ROW", "eds ROW IN OUT NAME", "undo".
struct SlaveListRun
{
    // Only references are kept, so the grid and the edits must outlive the run.
    SlaveListRun(TextGrid &g, SlaveListEdits &e)
        : grid(g)
        , edits(e)
    {}

    TextGrid &grid;
    SlaveListEdits &edits;
    FakeMessages messages;
    TextCatalog catalog;
    // This holds the texts of the copied row. copied stays false until the first copy, and
    // GridPasteRow is given it, so a paste before any copy can be refused.
    QStringList clipboard;
    bool copied = false;

    void run(const QString &action)
    {
        // Empty parts are kept, so joining the words after the fixed fields gives back a text
        // exactly as typed, spaces included, such as "Valve block".
        const QStringList w = action.split(QLatin1Char(' '));
        const QString verb = w.value(0);
        const int row = number(w, 1);
        if (verb == QLatin1String("type")) {
            grid.setCell(row, number(w, 2), w.mid(3).join(QLatin1Char(' ')));
            // The cell is written before record is called, so record has to compare the grid with
            // its last state itself; typing the text a cell already holds must leave no step.
            edits.record(SlaveListEdits::CellStep);
        } else if (verb == QLatin1String("delete")) {
            edits.deleteRow(row);
        } else if (verb == QLatin1String("insert")) {
            edits.insertRow(row);
        } else if (verb == QLatin1String("copy")) {
            // A copy changes no cell, so no step is recorded.
            GridCopyRow(grid, row, clipboard);
            copied = true;
        } else if (verb == QLatin1String("paste")) {
            // act runs the lambda and takes one step out of whatever it changed. The lambda
            // captures by reference and is not kept after act returns.
            edits.act(SlaveListEdits::PasteRowStep,
                      [&] { GridPasteRow(grid, row, copied, clipboard, messages, catalog); });
        } else if (verb == QLatin1String("eds")) {
            edits.act(SlaveListEdits::EdsImportStep, [&] {
                // An EDS import fills columns 2, 3 and 4 (IN, OUT and NAME) as one step, not
                // three.
                grid.setCell(row, 2, w.value(2));
                grid.setCell(row, 3, w.value(3));
                grid.setCell(row, 4, w.mid(4).join(QLatin1Char(' ')));
            });
        } else if (verb == QLatin1String("undo")) {
            edits.undo();
        } else {
            qFatal("unknown action %s", qPrintable(action));
        }
    }
};

} // namespace

class TestEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mapSequences_data();
    void mapSequences();
    void slaveListSequences_data();
    void slaveListSequences();
    void settingsSequences_data();
    void settingsSequences();
    void savedStateFollowsUndo();
    void mapStepsHoldOnlyWhatChanged();
};

void TestEdits::mapSequences_data()
{
    QTest::addColumn<QStringList>("actions");
    // steps is how many undos must follow the actions. lastStep is the kind of step on top
    // afterwards, or 0 when there is none.
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("lastStep");

    // "create 0 1 11 2 0" is slave 0, page 1, index "11", high 2, low 0. The pages are given as
    // plain numbers, which must match the values of ModbusMap's page constants.
    QTest::newRow("create on both pages") << QStringList{"create 0 1 11 2 0", "create 1 2 21 1 2"} << 2
                                          << MapEdits::CreateStep;
    QTest::newRow("modify, then delete") << QStringList{"modify 0 1 0 12 1 2", "delete 0 1 0"} << 2
                                         << MapEdits::DeleteStep;
    QTest::newRow("creates refused: no byte, a byte past the slave's, an index in use")
        << QStringList{"create 0 1 30 -1 0", "create 0 1 30 5 0", "create 0 1 20 1 0", "create 0 1 31 1 0"} << 1
        << MapEdits::CreateStep;
    // 99999 is refused; the second modify repeats register 10's own values {10, 1, 0}, so neither
    // leaves a step.
    QTest::newRow("modify refused, modify to the same values") << QStringList{"modify 0 1 0 99999 1 0",
                                                                              "modify 0 1 0 10 1 0"}
                                                               << 0 << 0;
    // Slave 0 has only one register on page 1, so position 5 does not exist; slave 1 has none on
    // page 1.
    QTest::newRow("delete of no register") << QStringList{"delete 0 1 5", "delete 1 1 0"} << 0 << 0;
    QTest::newRow("auto-map, then a register of it deleted")
        << QStringList{"automap 100", "delete 0 1 1"} << 2 << MapEdits::DeleteStep;
    QTest::newRow("csv import changing rows in the middle")
        << QStringList{"create 0 1 11 2 0", "create 0 1 12 0 1",
                       "import drop 0 1 1; add 0 1 40 1 2; add 1 1 41 1 0; drop 1 2 0"}
        << 3 << MapEdits::CsvImportStep;
    QTest::newRow("csv import of the map as it is") << QStringList{"import"} << 0 << 0;
    QTest::newRow("undone step dropped by a new action")
        << QStringList{"create 0 1 11 2 0", "create 0 1 12 2 0", "undo", "create 0 2 13 2 0"} << 2
        << MapEdits::CreateStep;
    QTest::newRow("everything mixed") << QStringList{"automap 50", "import add 1 2 60 1 0", "modify 0 2 0 61 2 1",
                                                     "delete 1 1 0", "create 1 1 62 1 1"}
                                      << 5 << MapEdits::CreateStep;
}

void TestEdits::mapSequences()
{
    QFETCH(QStringList, actions);
    QFETCH(int, steps);
    QFETCH(int, lastStep);
    QTemporaryDir dir;
    const TextCatalog catalog;
    ModbusMap map = smallMap();
    MapEdits edits(map);
    // The original is captured before any action, so the undo loop must return to these exact
    // bytes.
    const QByteArray original = savedMap(map, dir);
    const QVector<bool> originalInUse = indexesInUse(map);

    for (const QString &action : actions)
        runMapAction(action, map, edits, catalog);
    const QByteArray edited = savedMap(map, dir);
    const QVector<bool> editedInUse = indexesInUse(map);
    QCOMPARE(edits.undoName(), lastStep);
    // A new action drops anything that could be redone, and no data row ends with an undo, so
    // nothing is left to redo.
    QCOMPARE(edits.canRedo(), false);

    int undone = 0;
    while (edits.canUndo()) {
        // Each real step reports a nonzero page; only the empty stack returns page 0.
        QVERIFY(edits.undo().page != 0);
        ++undone;
    }
    QCOMPARE(undone, steps);
    QCOMPARE(savedMap(map, dir), original);
    QCOMPARE(indexesInUse(map), originalInUse);
    QCOMPARE(edits.undo().page, 0); // nothing left: nothing happens

    int redone = 0;
    while (edits.canRedo()) {
        edits.redo();
        ++redone;
    }
    QCOMPARE(redone, steps);
    QCOMPARE(savedMap(map, dir), edited);
    QCOMPARE(indexesInUse(map), editedInUse);
}

void TestEdits::slaveListSequences_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("steps");
    // origin maps each row to the row it was loaded from, or 0 for a row not from the file. For
    // example, "delete 1" moves rows up to {2, 3, 0, 0, 0}, and "insert 2" then gives {2, 0, 3, 0,
    // 0}.
    QTest::addColumn<QVector<int>>("origin"); // rows 1 to 5 after the actions

    QTest::newRow("typing") << QStringList{"type 1 2 8", "type 4 1 12", "type 4 4 valve"} << 3
                            << QVector<int>{1, 2, 3, 0, 0};
    QTest::newRow("typing the same text") << QStringList{"type 1 1 5"} << 0 << QVector<int>{1, 2, 3, 0, 0};
    QTest::newRow("delete and insert rows") << QStringList{"delete 1", "insert 2", "type 2 1 9"} << 3
                                            << QVector<int>{2, 0, 3, 0, 0};
    // Row 0 is the header, so deleting it is refused and leaves no step.
    QTest::newRow("delete of the header row") << QStringList{"delete 0"} << 0 << QVector<int>{1, 2, 3, 0, 0};
    QTest::newRow("paste before any copy is refused") << QStringList{"paste 4"} << 0 << QVector<int>{1, 2, 3, 0, 0};
    // Two steps, the paste and the typing; the copy leaves none.
    QTest::newRow("copy and paste") << QStringList{"copy 2", "paste 4", "type 4 1 11"} << 2
                                    << QVector<int>{1, 2, 3, 0, 0};
    QTest::newRow("eds import into an empty row") << QStringList{"eds 4 8 16 Valve block"} << 1
                                                  << QVector<int>{1, 2, 3, 0, 0};
    QTest::newRow("undone step dropped by a new action")
        << QStringList{"delete 2", "undo", "insert 1", "type 1 1 3"} << 2 << QVector<int>{0, 1, 2, 3, 0};
}

void TestEdits::slaveListSequences()
{
    QFETCH(QStringList, actions);
    QFETCH(int, steps);
    QFETCH(QVector<int>, origin);
    QTemporaryDir dir;
    // One extra row holds the header at row 0; column 0 is not saved by savedSlaves.
    TextGrid grid(DnetNetDocument::EditorSlaveRows + 1, 5);
    grid.setRowTexts(1, {"5", "2", "4", "pump"});
    grid.setRowTexts(2, {"7", "3", "1", ""});
    grid.setRowTexts(3, {"9", "0", "8", "drive"});
    SlaveListEdits edits(grid);
    // This marks rows 1 to 3 as loaded from the file, which gives the origin {1, 2, 3, 0, ...}
    // that the rows expect before any action.
    edits.loaded(3);
    SlaveListRun run(grid, edits);
    const QByteArray original = savedSlaves(grid, dir);
    const QVector<int> loadedOrigin = edits.origin();

    for (const QString &action : actions)
        run.run(action);
    const QByteArray edited = savedSlaves(grid, dir);
    const QVector<int> editedOrigin = edits.origin();
    // Only the first five rows are compared; the full origin is compared after undo and redo.
    QCOMPARE(editedOrigin.mid(0, 5), origin);

    int undone = 0;
    while (edits.canUndo()) {
        edits.undo();
        ++undone;
    }
    QCOMPARE(undone, steps);
    QCOMPARE(savedSlaves(grid, dir), original);
    QCOMPARE(edits.origin(), loadedOrigin);

    while (edits.canRedo())
        edits.redo();
    QCOMPARE(savedSlaves(grid, dir), edited);
    QCOMPARE(edits.origin(), editedOrigin);
}

void TestEdits::settingsSequences_data()
{
    QTest::addColumn<QStringList>("changes"); // "FIELD VALUE": id, baud, ip3, gateway, port
    QTest::addColumn<int>("steps");

    QTest::newRow("one value") << QStringList{"id 12"} << 1;
    QTest::newRow("several values") << QStringList{"ip3 20", "gateway 1", "baud 0", "port 503"} << 4;
    // This row counts on a default-constructed ParGenValues already having "502" as its port, so
    // the change leaves no step.
    QTest::newRow("a value set to what it was") << QStringList{"port 502"} << 0;
}

void TestEdits::settingsSequences()
{
    QFETCH(QStringList, changes);
    QFETCH(int, steps);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    ParGenValues values;
    ParGenEdits edits;
    // loaded sets the starting values that undo must return to, before anything is recorded.
    edits.loaded(values);
    ParGenDocument::save(values, path);
    const QByteArray original = fileBytes(path);

    for (const QString &change : changes) {
        const QString field = change.section(QLatin1Char(' '), 0, 0);
        // section(' ', 1) takes everything after the first space, so a value could itself contain
        // spaces.
        const QString value = change.section(QLatin1Char(' '), 1);
        if (field == QLatin1String("id"))
            values.DNET_DEV_ID = value;
        else if (field == QLatin1String("baud"))
            values.DNET_BAUD = value.toInt();
        else if (field == QLatin1String("ip3"))
            values.MTCPs_IP[3] = value;
        else if (field == QLatin1String("gateway"))
            values.MTCPs_EN_GAT = value == QLatin1String("1");
        else if (field == QLatin1String("port"))
            values.MTCPs_PORT = value;
        // record is called after every change, including ones that change nothing, so it must
        // leave no step when the values are equal to the last recorded ones.
        edits.record(values);
    }
    ParGenDocument::save(values, path);
    const QByteArray edited = fileBytes(path);

    int undone = 0;
    while (edits.canUndo()) {
        // undo returns the values to show rather than changing them in place, so they are assigned
        // back before they are saved.
        values = edits.undo();
        ++undone;
    }
    QCOMPARE(undone, steps);
    ParGenDocument::save(values, path);
    QCOMPARE(fileBytes(path), original);
    while (edits.canRedo())
        values = edits.redo();
    ParGenDocument::save(values, path);
    QCOMPARE(fileBytes(path), edited);
}

// Nothing is unsaved at the state last saved, whether reached by undo or redo; once the saved
// state is among the steps a new action drops, it never comes back.
void TestEdits::savedStateFollowsUndo()
{
    ModbusMap map = smallMap();
    MapEdits edits(map);
    // A freshly built MapEdits counts its starting map as saved.
    QVERIFY(edits.isSaved());
    edits.create(0, ModbusMap::Read, {QStringLiteral("11"), 2, 0});
    QVERIFY(!edits.isSaved());
    edits.undo();
    QVERIFY(edits.isSaved());
    edits.redo();
    // The saved state is moved to the map holding register 11.
    edits.setSaved();
    edits.create(0, ModbusMap::Read, {QStringLiteral("12"), 2, 0});
    QVERIFY(!edits.isSaved());
    edits.undo();
    QVERIFY(edits.isSaved());
    edits.undo();
    // A second undo goes past the saved state, to the map without register 11.
    QVERIFY(!edits.isSaved());
    edits.create(0, ModbusMap::Read, {QStringLiteral("13"), 2, 0});
    // The create of 13 dropped the step that led to the saved state. Undoing it gives the map
    // without 11, which is not the saved one, so no state can be the saved one again.
    edits.undo();
    QVERIFY(!edits.isSaved());
}

// A step stores the stretch of a list that changed, not the list, and of it only the side that is not
// in the map: on a list of 1000 registers a Create holds nothing (undone, the register it added),
// a Modify in the middle the register it replaced.
void TestEdits::mapStepsHoldOnlyWhatChanged()
{
    ModbusMap map = smallMap();
    for (int i = 0; i < 1000; ++i)
        map.appendRegister(0, ModbusMap::Read, {QString::number(1000 + i), 1, 0});
    MapEdits edits(map);
    edits.create(0, ModbusMap::Read, {QStringLiteral("11"), 2, 0});
    // storedRegisters counts the registers held across all steps. The create holds none, since the
    // register it added is in the map.
    QCOMPARE(edits.storedRegisters(), 0);
    edits.undo();
    // Once undone, the create's step holds the register it took out, so that redo can put it back.
    QCOMPARE(edits.storedRegisters(), 1);
    edits.redo();
    edits.modify(0, ModbusMap::Read, 500, {QStringLiteral("12"), 2, 0});
    // After the redo the create holds 0 again, and the modify holds the one register it replaced
    // at position 500: 1 in total.
    QCOMPARE(edits.storedRegisters(), 1);
    const ModbusMap before = map;
    map.appendRegister(1, ModbusMap::Read, {QStringLiteral("13"), 1, 0});
    map.replaceRegister(0, ModbusMap::Read, 0, {QStringLiteral("14"), 1, 0});
    // Two direct changes are recorded as one import step. The place returned is that of the first
    // change, position 0 of slave 0 on the read page. The step holds only the replaced register
    // 10, since the appended register is in the map, which gives 2 with the modify.
    const MapEdits::Place place = edits.record(MapEdits::CsvImportStep, before);
    QCOMPARE(place.page, ModbusMap::Read);
    QCOMPARE(place.slave, 0);
    QCOMPARE(place.position, 0);
    QCOMPARE(edits.storedRegisters(), 2);
}

// QTEST_GUILESS_MAIN runs the tests in a core application, with no window.
QTEST_GUILESS_MAIN(TestEdits)
#include "tst_edits.moc"
