// Undo and redo through the real editor windows, offscreen: the keys (Ctrl+Z; Ctrl+Y and
// Ctrl+Shift+Z), the buttons' enabled state and the step named in their texts, the context menus,
// OK saving what is shown; and Cancel and Escape asking once before unsaved changes are thrown away.
#include "GridWidget.h"
#include "RegisterMapTools.h"
#include "SlaveEdsImport.h"
#include "TFDefineModbusRegs.h"
#include "TFDeviceNetNetwork.h"
#include "TFParGen.h"
#include "TestWorkspace.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Appended after the closing root tag of both seed documents below.
const QByteArray Comment = "<!--SW_VERSION = 2.004-->";
// Two slaves with IDs 5 and 7; the slave-list test expects them in grid rows 1 and 2 of column 1,
// which leaves row 3 free for the edit that change() makes.
const QByteArray Slaves = "<DNET_Net>"
                          "<row ID=\"5\" NB_IN=\"2\" NB_OUT=\"4\" Mnemonic=\"pump\"/>"
                          "<row ID=\"7\" NB_IN=\"3\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                          "</DNET_Net>" +
                          Comment;
// A single read register at index 10, so after change() creates one more, the first read frame
// holds 2.
const QByteArray Registers = "<InfoMod><Modbus_Read>"
                             "<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/>"
                             "</Modbus_Read><Modbus_Write/></InfoMod>" +
                             Comment;

// Selects which dialog Fixture builds; cancelAndEscapeAskOnce_data indexes its name table with
// these values, so their order 0, 1, 2 must match that table.
enum Window { RegisterMap, SlaveList, Settings };

// Builds one dialog over a fresh project. The slave and register files are seeded before the
// dialog is constructed, so it starts from that content; dlg owns the dialog, and ws keeps the
// files and the messages it records.
struct Fixture
{
    TestWorkspace ws;
    std::unique_ptr<DialogBase> dlg;

    explicit Fixture(Window window)
    {
        ws.makeProject(QStringLiteral("P"));
        // Both files are written whichever window is built; ParGenPath, which the Settings window
        // saves to, is not written here.
        TestWorkspace::writeFile(ws.context.paths.DnetNetPath, Slaves);
        TestWorkspace::writeFile(ws.context.paths.DefRegPath, Registers);
        if (window == RegisterMap)
            dlg = std::make_unique<TFDefineModbusRegs>(ws.context);
        else if (window == SlaveList)
            dlg = std::make_unique<TFDeviceNetNetwork>(ws.context);
        else
            dlg = std::make_unique<TFParGen>(ws.context);
        // Shown and made the active window so that key clicks and focus changes reach it as they
        // would for a user.
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
    }

    // Looks a child up by object name; a missing name ends the whole test run through qFatal
    // instead of failing one check.
    template <typename T> T *find(const QString &name) const
    {
        T *w = dlg->findChild<T *>(name);
        if (!w)
            qFatal("no %s", qPrintable(name));
        return w;
    }
    QToolButton *undoButton() const { return find<QToolButton>(QStringLiteral("Btn_Undo")); }
    QToolButton *redoButton() const { return find<QToolButton>(QStringLiteral("Btn_Redo")); }
    // The file the given window saves to; the tests compare its bytes before and after closing.
    QString savedFile(Window window) const
    {
        const AppContext &c = ws.context;
        return window == RegisterMap ? c.paths.DefRegPath
                                     : (window == SlaveList ? c.paths.DnetNetPath : c.paths.ParGenPath);
    }
    GridWidget *grid() const { return find<GridWidget>(QStringLiteral("sga")); }

    // One change the user makes in the window.
    void change(Window window) const
    {
        // With the first read frame selected, this fills the index and a byte combo and presses
        // create, which adds one register and one undo step named register creation.
        if (window == RegisterMap) {
            find<QListWidget>(QStringLiteral("LB_DeviceNet_Slave_Read_Frames"))->setCurrentRow(0);
            find<QLineEdit>(QStringLiteral("E_Index_Modbus_Read"))->setText(QStringLiteral("11"));
            find<QComboBox>(QStringLiteral("CB_Byte_High_Part_Read"))->setCurrentIndex(2);
            QTest::mouseClick(find<QPushButton>(QStringLiteral("Btn_Create_Read")), Qt::LeftButton);
        } else if (window == SlaveList) {
            // Writes 9 into the empty row after the two loaded slaves, giving one cell edit.
            grid()->cells().setCell(3, 1, QStringLiteral("9"));
        } else {
            auto *port = find<QLineEdit>(QStringLiteral("E_PORT"));
            port->setFocus();
            // Selecting everything first makes the three key clicks replace the whole port text;
            // the settings test expects them to form a single undo step.
            port->selectAll();
            QTest::keyClicks(port, QStringLiteral("503"));
        }
    }
};

// Sends the sequence as key events to target, so shortcuts are resolved from whichever widget the
// test focused.
void press(QWidget *target, const QKeySequence &keys)
{
    QTest::keySequence(target, keys);
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registerMapKeysAndButtons_data();
    void registerMapKeysAndButtons();
    void slaveListKeysAndMenu();
    void settingsTypingIsOneStep();
    void cancelAndEscapeAskOnce_data();
    void cancelAndEscapeAskOnce();
};

// Runs the register-map test once for each of the two redo shortcuts.
void TestUndo::registerMapKeysAndButtons_data()
{
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

void TestUndo::registerMapKeysAndButtons()
{
    QFETCH(QKeySequence, redo);
    Fixture f(RegisterMap);
    // Fixture(RegisterMap) builds a TFDefineModbusRegs, which this cast relies on to reach map().
    auto &dlg = static_cast<TFDefineModbusRegs &>(*f.dlg);
    // A freshly loaded window has no steps, so both buttons are off and the undo action names
    // none.
    QVERIFY(!f.undoButton()->isEnabled());
    QVERIFY(!f.redoButton()->isEnabled());
    QCOMPARE(f.undoButton()->defaultAction()->text(), QStringLiteral("Nothing to undo"));

    f.change(RegisterMap);
    QCOMPARE(dlg.map().registers(0, ModbusMap::Read).size(), 2);
    QVERIFY(f.undoButton()->isEnabled());
    QCOMPARE(f.undoButton()->defaultAction()->text(), QStringLiteral("Undo register creation"));
    // The tooltip repeats the action text and adds a part in parentheses after it.
    QVERIFY(f.undoButton()->toolTip().startsWith(QStringLiteral("Undo register creation (")));

    // The keys reach the window from the register editor's own text field.
    auto *index = f.find<QLineEdit>(QStringLiteral("E_Index_Modbus_Read"));
    index->setFocus();
    press(index, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dlg.map().registers(0, ModbusMap::Read).size(), 1);
    // The creation was the only step, so undoing it leaves nothing to undo and enables redo.
    QVERIFY(!f.undoButton()->isEnabled());
    QVERIFY(f.redoButton()->isEnabled());
    QCOMPARE(f.redoButton()->defaultAction()->text(), QStringLiteral("Redo register creation"));
    // The list and the editor show where the step acted.
    QCOMPARE(f.find<QListWidget>(QStringLiteral("LB_DeviceNet_Slave_Read_Frames"))->currentRow(), 0);

    // The redo key under test brings the second register back, selects it as row 1 and puts its
    // index 11 back into the editor.
    press(index, redo);
    QCOMPARE(dlg.map().registers(0, ModbusMap::Read).size(), 2);
    QCOMPARE(f.find<QListWidget>(QStringLiteral("LB_Modbus_Read_Regs"))->currentRow(), 1);
    QCOMPARE(index->text(), QStringLiteral("11"));
    QVERIFY(f.undoButton()->isEnabled());
    QVERIFY(!f.redoButton()->isEnabled());

    // The tools menu offers both at its top.
    const QList<QAction *> menu = dlg.findChild<RegisterMapTools *>()->menu()->actions();
    QCOMPARE(menu.value(0)->objectName(), QStringLiteral("A_Undo"));
    QCOMPARE(menu.value(1)->objectName(), QStringLiteral("A_Redo"));

    // OK saves what is shown.
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    // The saved file holds the register created before the undo and redo.
    QVERIFY(TestWorkspace::readFile(f.ws.context.paths.DefRegPath).contains("Index=\"11\""));
}

void TestUndo::slaveListKeysAndMenu()
{
    Fixture f(SlaveList);
    GridWidget *grid = f.grid();
    // Read after the dialog has loaded, as the reference that the Cancel at the end must leave
    // untouched.
    const QByteArray saved = TestWorkspace::readFile(f.ws.context.paths.DnetNetPath);
    f.change(SlaveList);
    QCOMPARE(f.undoButton()->defaultAction()->text(), QStringLiteral("Undo cell edit"));
    // Deleting row 1 (ID 5) moves ID 7 up into row 1 and puts a second step on top of the cell
    // edit.
    grid->cells().setCurrentCell(1, 1);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("Btn_DelRow")), Qt::LeftButton); // answered Yes
    QCOMPARE(grid->cells().cell(1, 1), QStringLiteral("7"));
    QCOMPARE(f.undoButton()->defaultAction()->text(), QStringLiteral("Undo row deletion"));

    grid->setFocus();
    // The first undo reverts the deletion, putting 5 back in row 1 and 7 in row 2; the second
    // reverts the edit, clearing row 3 and emptying the undo side.
    press(grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(grid->cells().cell(1, 1), QStringLiteral("5"));
    QCOMPARE(grid->cells().cell(2, 1), QStringLiteral("7"));
    QCOMPARE(f.redoButton()->defaultAction()->text(), QStringLiteral("Redo row deletion"));
    press(grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(grid->cells().cell(3, 1), QString());
    QVERIFY(!f.undoButton()->isEnabled());
    // The cursor is on the cell the step changed.
    QCOMPARE(grid->cells().currentRow(), 3);
    QCOMPARE(grid->cells().currentCol(), 1);

    // The import tool's menu mirrors the buttons: undo is off at the bottom of the stack, and redo
    // is on with two steps to redo.
    const QList<QAction *> menu = f.dlg->findChild<SlaveEdsImport *>()->menu()->actions();
    QCOMPARE(menu.value(0)->objectName(), QStringLiteral("A_Undo"));
    QVERIFY(!menu.value(0)->isEnabled());
    QVERIFY(menu.value(1)->isEnabled());

    // Back at the state loaded: Cancel has nothing to ask.
    f.ws.messages.clear();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
    QCOMPARE(f.ws.messages.count(), 0);
    QVERIFY(!f.dlg->isVisible());
    // Cancel wrote nothing: the file matches the bytes read before any change.
    QCOMPARE(TestWorkspace::readFile(f.ws.context.paths.DnetNetPath), saved);
}

// What is typed into a field is one step, undone with the field's text as it was before.
void TestUndo::settingsTypingIsOneStep()
{
    Fixture f(Settings);
    auto *port = f.find<QLineEdit>(QStringLiteral("E_PORT"));
    QVERIFY(!f.undoButton()->isEnabled());
    f.change(Settings);
    // The typing replaced the old value because everything was selected first.
    QCOMPARE(port->text(), QStringLiteral("503"));
    QVERIFY(f.undoButton()->isEnabled());
    QCOMPARE(f.undoButton()->defaultAction()->text(), QStringLiteral("Undo value change"));

    // One undo restores 502, although three keys were typed.
    press(port, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(port->text(), QStringLiteral("502"));
    QVERIFY(!f.undoButton()->isEnabled());
    QVERIFY(f.redoButton()->isEnabled());
    // Ctrl+Y reapplies the whole typed value in one step.
    press(port, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(port->text(), QStringLiteral("503"));

    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    QVERIFY(!f.dlg->isVisible());
    // OK wrote the redone value into the settings file.
    QVERIFY(TestWorkspace::readFile(f.ws.context.paths.ParGenPath).contains("503"));
}

// Builds 24 rows. Each window is closed by Cancel or by Escape, after no change, after a change
// whose question is answered to discard or to keep editing, or after a change taken back by undo.
void TestUndo::cancelAndEscapeAskOnce_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("change"); // 0 none, 1 a change, 2 a change undone
    QTest::addColumn<bool>("discard");

    const char *names[] = {"register map", "slave list", "settings"};
    for (int w : {RegisterMap, SlaveList, Settings}) {
        for (bool escape : {false, true}) {
            const QByteArray how = escape ? "Escape" : "Cancel";
            // discard is true wherever no question is asked, since the dialog is then expected to
            // close anyway.
            QTest::addRow("%s, %s, nothing changed", names[w], how.constData()) << w << escape << 0 << true;
            QTest::addRow("%s, %s, changed, discard", names[w], how.constData()) << w << escape << 1 << true;
            QTest::addRow("%s, %s, changed, go on editing", names[w], how.constData()) << w << escape << 1 << false;
            QTest::addRow("%s, %s, change undone", names[w], how.constData()) << w << escape << 2 << true;
        }
    }
}

void TestUndo::cancelAndEscapeAskOnce()
{
    QFETCH(int, window);
    QFETCH(bool, escape);
    QFETCH(int, change);
    QFETCH(bool, discard);
    const auto which = Window(window);
    Fixture f(which);
    const QString path = f.savedFile(which);
    // The Settings file may not exist yet, so a missing file reads as empty both before and after.
    const QByteArray before = QFile::exists(path) ? TestWorkspace::readFile(path) : QByteArray();
    if (change > 0)
        f.change(which);
    if (change == 2)
        f.undoButton()->defaultAction()->trigger();
    // Clearing first keeps change()'s own messages out of the count; the answer is queued before
    // closing, so the question, if any, is answered at once.
    f.ws.messages.clear();
    f.ws.messages.setNextAnswer(discard);
    if (escape)
        QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);

    // Exactly one question for a pending change and none otherwise, whether Escape or Cancel
    // closed the window.
    QCOMPARE(f.ws.messages.count(), change == 1 ? 1 : 0);
    if (change == 1) {
        QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("question"));
        QCOMPARE(f.ws.messages.last(), QStringLiteral("Do you want to exit without saving changes?"));
    }
    // Answering to keep editing leaves the window open; every other row closes it.
    QCOMPARE(f.dlg->isVisible(), !discard);
    const QByteArray after = QFile::exists(path) ? TestWorkspace::readFile(path) : QByteArray();
    // Neither way of closing saves, whatever the answer.
    QCOMPARE(after, before);
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
