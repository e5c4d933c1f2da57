// The register map dialog's tools driven offscreen: the menu on the lists and the small button,
// auto-map with its parameter dialog, the overview window, CSV export and import.
#include "MapOverviewModel.h"
#include "ModalHelper.h"
#include "RegisterMapTools.h"
#include "TFDefineModbusRegs.h"
#include "TFMapOverview.h"
#include "TestWorkspace.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Appended to every file the fixture writes, and expected again at the end of each file saved by
// OK, so a save keeps this trailing comment line.
const QByteArray Comment = "<!--SW_VERSION = 2.004-->";
// Slave 1: ID 5 "pump", 2 bytes IN, 4 OUT; slave 2: ID 7, 3 IN, 1 OUT.
const QByteArray Slaves = "<DNET_Net>"
                          "<row ID=\"5\" NB_IN=\"2\" NB_OUT=\"4\" Mnemonic=\"pump\"/>"
                          "<row ID=\"7\" NB_IN=\"3\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                          "</DNET_Net>" +
                          Comment;
// One register: read page of slave 1, index 10, byte 1 high.
const QByteArray Registers = "<InfoMod><Modbus_Read>"
                             "<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/>"
                             "</Modbus_Read><Modbus_Write/></InfoMod>" +
                             Comment;

// Builds a project, writes the slave list, the register map and, unless state is empty,
// ParGen.xml, and only then constructs the dialog, so the dialog starts from those files.
struct Fixture
{
    // Declared before dlg, so the dialog is destroyed before the workspace it was given.
    TestWorkspace ws;
    std::unique_ptr<TFDefineModbusRegs> dlg;
    // The dialog's child, found after construction; the fixture never deletes it.
    RegisterMapTools *tools = nullptr;

    // state: the slave-state register of ParGen.xml, out of the way of the maps made here unless a test
    // asks for it (empty: no ParGen.xml, so register 0).
    explicit Fixture(const QByteArray &registers = Registers, const QByteArray &state = "1000",
                     const QByteArray &slaves = Slaves)
    {
        ws.makeProject(QStringLiteral("P"));
        TestWorkspace::writeFile(ws.context.paths.DnetNetPath, slaves);
        TestWorkspace::writeFile(ws.context.paths.DefRegPath, registers);
        // state becomes the text of MTCPs_DN_State, so the default "1000" writes
        // <MTCPs_DN_State>1000</MTCPs_DN_State>.
        if (!state.isEmpty())
            TestWorkspace::writeFile(ws.context.paths.ParGenPath,
                                     "<Par_Gen><MTCPs_DN_State>" + state + "</MTCPs_DN_State></Par_Gen>" + Comment);
        dlg = std::make_unique<TFDefineModbusRegs>(ws.context);
        tools = dlg->findChild<RegisterMapTools *>();
        dlg->show();
    }

    // qFatal ends the whole run with the missing name instead of returning null, so every caller
    // can dereference the result.
    template <typename T> T *find(const QString &name) const
    {
        T *w = dlg->findChild<T *>(name);
        if (!w)
            qFatal("no %s", qPrintable(name));
        return w;
    }
    // Page 1 is Read and any other number Write; names are built from it, so page 2 gives
    // "LB_Modbus_Write_Regs".
    static QString side(int page) { return page == 1 ? QStringLiteral("Read") : QStringLiteral("Write"); }
    QListWidget *slaves(int page) const { return find<QListWidget>("LB_DeviceNet_Slave_" + side(page) + "_Frames"); }
    QListWidget *regs(int page) const { return find<QListWidget>("LB_Modbus_" + side(page) + "_Regs"); }
    // Actions are found by object name among the children of the menu that the button and the
    // lists open.
    QAction *action(const char *name) const
    {
        auto *a = tools->menu()->findChild<QAction *>(QLatin1String(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }
    // Pages 1 and 2 are tab indexes 0 and 1.
    void showPage(int page) const { find<QTabWidget>("PC_Modbus")->setCurrentIndex(page - 1); }
    // The items' texts in row order, such as {"10; Byte 1; None;"}; an empty list gives an empty
    // QStringList.
    static QStringList lines(const QListWidget *list)
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l.append(list->item(i)->text());
        return l;
    }
    QByteArray defRegOnDisk() const { return TestWorkspace::readFile(ws.context.paths.DefRegPath); }
};

// Fills the auto-map dialog that is about to run and presses OK; pages: the page choice, -1 for one slave.
void answerAutoMap(const QString &start, const QString &step, bool highFirst, int pages)
{
    // The handler is registered before the action is triggered, as every caller here does; a
    // QVERIFY or QCOMPARE that fails inside it returns from the handler only.
    whenModal([=](QWidget *w) {
        QVERIFY(w && w->objectName() == QLatin1String("TFAutoMap"));
        w->findChild<QLineEdit *>(QStringLiteral("E_Start"))->setText(start);
        w->findChild<QLineEdit *>(QStringLiteral("E_Step"))->setText(step);
        w->findChild<QRadioButton *>(highFirst ? QStringLiteral("RB_High_First") : QStringLiteral("RB_Low_First"))
            ->setChecked(true);
        // The page choice is offered for all slaves only.
        auto *pageChoice = w->findChild<QComboBox *>(QStringLiteral("CB_Pages"));
        // The page choice must be visible exactly when pages is 0 or more, that is for auto-map of
        // all slaves.
        QCOMPARE(pageChoice->isVisible(), pages >= 0);
        // Callers use 0 to map both pages and 2 for the write page only, as the results expected
        // in autoMapAllSlaves and bulkChangesAreShownAndKept show.
        if (pages >= 0)
            pageChoice->setCurrentIndex(pages);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    });
}

} // namespace

// Each private slot runs as one test; a slot with a _data partner runs once per row that partner
// adds.
class TestRegisterMapTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuOnListsAndButton();
    void autoMapOneSlave();
    void autoMapDialogRefusesBadValues();
    void autoMapAllSlaves();
    void autoMapRefusalChangesNothing();
    void autoMapLeavesTheStateRegisterFree_data();
    void autoMapLeavesTheStateRegisterFree();
    void valueProblemsAreMarked_data();
    void valueProblemsAreMarked();
    void overviewSelectsInTheEditor();
    void overviewMarksBytesPastTheCount();
    void overviewTableIsOneTabStop_data();
    void overviewTableIsOneTabStop();
    void overviewKeysChooseARegister_data();
    void overviewKeysChooseARegister();
    void overviewSizeIsKeptForTheRun();
    void overviewColumnsFitTheLanguage_data();
    void overviewColumnsFitTheLanguage();
    void overviewShowsEveryColumnWhole_data();
    void overviewShowsEveryColumnWhole();
    void exportAndImport();
    void bulkChangesAreShownAndKept_data();
    void bulkChangesAreShownAndKept();
    void importShowsTheRegisterItChanged_data();
    void importShowsTheRegisterItChanged();
    void importRefusalChangesNothing_data();
    void importRefusalChangesNothing();
    void exportFailureIsReported();
};

void TestRegisterMapTools::menuOnListsAndButton()
{
    Fixture f;
    auto *button = f.find<QPushButton>("Btn_Map_Tools");
    QCOMPARE(button->text(), QStringLiteral("Map Tools"));
    QMenu *menu = f.tools->menu();
    // The click pops the menu up; QTRY_VERIFY keeps running the event loop until it is visible.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    QStringList captions;
    // Separators are skipped, so only captions are compared, in menu order.
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            captions.append(a->text());
    }
    QCOMPARE(captions, QStringList({"Nothing to undo", "Nothing to redo", "Auto-map this Slave...", "Auto-map all Slaves...",
                                    "Overview of the Map...", "Export CSV...", "Import CSV..."}));
    // "This slave" is the current one of the page shown: none in the offscreen tests, the first one where the
    // platform gives the list the focus when the window opens (Windows).
    QCOMPARE(f.action("A_AutoMap_Slave")->isEnabled(), f.slaves(1)->currentRow() >= 0);
    QVERIFY(f.action("A_AutoMap_All")->isEnabled());
    menu->hide();

    // A right click on a slave of the write page selects it and opens the same menu for that page.
    f.showPage(2);
    QListWidget *list = f.slaves(2);
    // Row 1 is the second slave, ID 7.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    // The right press and release only make the row current; the QContextMenuEvent sent next opens
    // the menu, its global position mapped from the viewport.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QTRY_VERIFY(menu->isVisible());
    // The right click made row 1 current, so "this slave" is enabled for it.
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(f.action("A_AutoMap_Slave")->isEnabled());
    menu->hide();
    // The register list of the read page, with no slave current there.
    f.showPage(1);
    // No current slave on the read page, so the menu opens with A_AutoMap_Slave disabled.
    f.slaves(1)->setCurrentRow(-1);
    QContextMenuEvent onRegisters(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  f.regs(1)->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.regs(1)->viewport(), &onRegisters);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!f.action("A_AutoMap_Slave")->isEnabled());
    menu->hide();

    // A language chosen while the dialog was closed shows at its next opening.
    f.ws.context.catalog.setText(1355, QStringLiteral("Werkzeuge"));
    f.ws.context.catalog.setText(1352, QStringLiteral("Übersicht der Belegung..."));
    f.dlg->hide();
    f.dlg->show();
    QCOMPARE(button->text(), QStringLiteral("Werkzeuge"));
    QCOMPARE(f.action("A_Overview")->text(), QStringLiteral("Übersicht der Belegung..."));
    // The caption change raises no message.
    QCOMPARE(f.ws.messages.count(), 0);
}

void TestRegisterMapTools::autoMapOneSlave()
{
    Fixture f;
    f.slaves(1)->setCurrentRow(0); // 4 bytes OUT, byte 1 carried by register 10
    // The window says which slave and page it maps (and is closed unanswered).
    QString description;
    // The handler only reads the description and presses nothing, so this first trigger adds no
    // register, as the list compared below shows.
    whenModal(
        [&description](QWidget *w) { description = w->findChild<QLabel *>(QStringLiteral("L_SW_Desc"))->text(); });
    f.action("A_AutoMap_Slave")->trigger();
    QCOMPARE(description, QStringLiteral("Map slave 1 (ID 5) on the Read page"));
    // Byte 1 is in register 10, so bytes 2, 3 and 4 are free; three bytes need two registers, and
    // from start 20 with step 0 they become 20 and 21.
    answerAutoMap(QStringLiteral("20"), QStringLiteral("0"), true, -1);
    f.action("A_AutoMap_Slave")->trigger();
    QCOMPARE(f.ws.messages.count(), 0);
    QCOMPARE(Fixture::lines(f.regs(1)), QStringList({"10; Byte 1; None;", "20; None; Byte 2;", "21; Byte 3; Byte 4;"}));

    // The values accepted last come back; a Cancel changes nothing and keeps them.
    for (int round = 0; round < 2; ++round) {
        whenModal([](QWidget *w) {
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("E_Start"))->text(), QStringLiteral("20"));
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("E_Step"))->text(), QStringLiteral("0"));
            QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RB_High_First"))->isChecked());
            w->findChild<QLineEdit *>(QStringLiteral("E_Start"))->setText(QStringLiteral("30"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        f.action("A_AutoMap_Slave")->trigger();
    }
    // Still 3: register 10 and the two made at 20 and 21.
    QCOMPARE(f.dlg->map().registerCount(), 3);

    // Every read byte of slave 1 now has a register, so the tool warns and adds nothing.
    answerAutoMap(QStringLiteral("0"), QStringLiteral("0"), false, -1);
    f.action("A_AutoMap_Slave")->trigger();
    QCOMPARE(f.ws.messages.texts(), QStringList{"Nothing to map: every byte already has a register"});
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("warning"));

    f.showPage(2);
    f.slaves(2)->setCurrentRow(1); // 3 bytes IN
    // Low first from 0: register 0 takes byte 2 high and byte 1 low, register 1 takes byte 3 low;
    // index 0 is free because the state register is at 1000 here.
    answerAutoMap(QStringLiteral("0"), QStringLiteral("0"), false, -1);
    f.action("A_AutoMap_Slave")->trigger();
    QCOMPARE(Fixture::lines(f.regs(2)), QStringList({"0; Byte 2; Byte 1;", "1; None; Byte 3;"}));
    QCOMPARE(f.defRegOnDisk(), Registers); // nothing saved before OK
    f.find<QPushButton>("Btn_OK")->click();
    // PosComp is the high byte times 65536 plus the low byte, 0 standing for None: "21; Byte 3;
    // Byte 4;" is 3*65536+4 = 196612, "20; None; Byte 2;" is 2 and "0; Byte 2; Byte 1;" is 131073.
    QCOMPARE(f.defRegOnDisk(), QByteArray("<InfoMod><Modbus_Read>"
                                          "<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/>"
                                          "<row Index=\"20\" NrDNNode=\"1\" PosComp=\"2\"/>"
                                          "<row Index=\"21\" NrDNNode=\"1\" PosComp=\"196612\"/>"
                                          "</Modbus_Read><Modbus_Write>"
                                          "<row Index=\"0\" NrDNNode=\"2\" PosComp=\"131073\"/>"
                                          "<row Index=\"1\" NrDNNode=\"2\" PosComp=\"3\"/>"
                                          "</Modbus_Write></InfoMod>") +
                                   Comment);
}

void TestRegisterMapTools::autoMapDialogRefusesBadValues()
{
    // Both refusals are shown in the auto-map window itself, not through the workspace's messages.
    const QString badStart = QStringLiteral("Error!! The first register index must be between 0 and 65535");
    const QString badStep = QStringLiteral("Error!! The step must be between 0 and 65535");
    // The last entry: the field that has the focus after the refusal.
    const QList<QStringList> cases = {{"65536", "0", badStart, "E_Start"},
                                      {"", "0", badStart, "E_Start"},
                                      {"-1", "10", badStart, "E_Start"},
                                      {"0", "x", badStep, "E_Step"},
                                      {"0", "70000", badStep, "E_Step"}};
    // Each case gets its own fixture, so values from one case are never the remembered fields of
    // the next.
    for (const QStringList &c : cases) {
        Fixture f;
        bool stayedOpen = false;
        QString shown;
        whenModal([&](QWidget *w) {
            auto *start = w->findChild<QLineEdit *>(QStringLiteral("E_Start"));
            start->setText(c.at(0));
            w->findChild<QLineEdit *>(QStringLiteral("E_Step"))->setText(c.at(1));
            // Enter in a field is OK (the window's default button); the refusal is said in the window.
            QTest::keyClick(start, Qt::Key_Return);
            // Refused, the window stays open and says why in L_Message; the workspace's messages
            // stay at 0 below.
            stayedOpen = w->isVisible();
            shown = w->findChild<QLabel *>(QStringLiteral("L_Message"))->text();
            QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.at(3));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        f.action("A_AutoMap_All")->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(shown, c.at(2));
        QCOMPARE(f.ws.messages.count(), 0);
        // The map still holds only the one register from Registers.
        QCOMPARE(f.dlg->map().registerCount(), 1);
    }

    // Corrected in the same window, Enter maps and the window closes.
    Fixture f;
    whenModal([&](QWidget *w) {
        auto *start = w->findChild<QLineEdit *>(QStringLiteral("E_Start"));
        start->setText(QStringLiteral("x"));
        // Key_Enter is the keypad Enter, the counterpart of the Return used above; both act as the
        // default button.
        QTest::keyClick(start, Qt::Key_Enter);
        QVERIFY(w->isVisible());
        start->setText(QStringLiteral("100"));
        QTest::keyClick(start, Qt::Key_Enter);
        QVERIFY(!w->isVisible());
    });
    f.action("A_AutoMap_All")->trigger();
    QCOMPARE(f.ws.messages.count(), 0);
    // Any count above 1 passes: how many registers are made depends on the free bytes from 100.
    QVERIFY(f.dlg->map().registerCount() > 1);
}

void TestRegisterMapTools::autoMapAllSlaves()
{
    Fixture f;
    answerAutoMap(QStringLiteral("100"), QStringLiteral("10"), false, 2); // the write page only
    f.action("A_AutoMap_All")->trigger();
    QCOMPARE(f.ws.messages.count(), 0);
    // 4 is register 10, one register at 100 for slave 1's 2 write bytes, and 110 and 111 for slave
    // 2's 3 write bytes; slave 2's run starts 10 above slave 1's.
    QCOMPARE(f.dlg->map().registerCount(), 4);
    // A register list shows only the current slave's registers, so each slave is made current
    // before its list is read.
    f.slaves(2)->setCurrentRow(0);
    QCOMPARE(Fixture::lines(f.regs(2)), QStringList({"100; Byte 2; Byte 1;"}));
    f.slaves(2)->setCurrentRow(1);
    QCOMPARE(Fixture::lines(f.regs(2)), QStringList({"110; Byte 2; Byte 1;", "111; None; Byte 3;"}));
}

void TestRegisterMapTools::autoMapRefusalChangesNothing()
{
    Fixture f;
    f.slaves(1)->setCurrentRow(0);
    // Start 65535 leaves a single index at the top, while slave 1's three free read bytes need two
    // registers, so the whole auto-map is refused.
    answerAutoMap(QStringLiteral("65535"), QStringLiteral("0"), false, 0);
    f.action("A_AutoMap_All")->trigger();
    QCOMPARE(f.ws.messages.texts(),
             QStringList{"Error!! Slave 1 (ID 5), Read page: no run of 2 free register indexes from 65535 to 65535 "
                         "holds all its registers: nothing was changed"});
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("error"));
    // Refused as a whole: the map keeps its one register, and the list still shows only register
    // 10.
    QCOMPARE(f.dlg->map().registerCount(), 1);
    QCOMPARE(Fixture::lines(f.regs(1)), QStringList({"10; Byte 1; None;"}));
}

// The register that shows the slaves' state keeps its index: auto-map of one slave and of all go round it.
void TestRegisterMapTools::autoMapLeavesTheStateRegisterFree_data()
{
    QTest::addColumn<QByteArray>("state"); // empty: no ParGen.xml, so register 0
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("lines"); // slave 2's write registers
    // Register 0 is the state register, so slave 2's two registers go to 1 and 2.
    QTest::newRow("one slave, register 0 by default") << QByteArray() << false
                                                      << QStringList{"1; Byte 2; Byte 1;", "2; None; Byte 3;"};
    // All slaves from 0, with 0 held by the state register: on the read page slave 1 takes 1 and 2
    // and slave 2 takes 3; on the write page slave 1 takes 4 and slave 2 takes 5 and 6.
    QTest::newRow("all slaves, register 0 by default") << QByteArray() << true
                                                       << QStringList{"5; Byte 2; Byte 1;", "6; None; Byte 3;"};
    // A slave's run is never split around it.
    QTest::newRow("one slave, register 1") << QByteArray("1") << false
                                           << QStringList{"2; Byte 2; Byte 1;", "3; None; Byte 3;"};
    // With the state register at 1000 nothing is in the way and the run starts at 0.
    QTest::newRow("one slave, elsewhere") << QByteArray("1000") << false
                                          << QStringList{"0; Byte 2; Byte 1;", "1; None; Byte 3;"};
}

void TestRegisterMapTools::autoMapLeavesTheStateRegisterFree()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, all);
    QFETCH(QStringList, lines);
    // Slave 1 has a register of byte 1 at 10 already.
    Fixture f(Registers, state);
    f.showPage(2);
    f.slaves(2)->setCurrentRow(1); // 3 bytes IN
    // Page choice 0 maps both pages for all slaves; -1 means the current slave only, with the page
    // choice hidden.
    answerAutoMap(QStringLiteral("0"), QStringLiteral("0"), false, all ? 0 : -1);
    f.action(all ? "A_AutoMap_All" : "A_AutoMap_Slave")->trigger();
    QCOMPARE(f.ws.messages.count(), 0);
    // Slave 2 is made current again before its list is read, because a bulk change can move the
    // selection to the first slave it changed.
    f.slaves(2)->setCurrentRow(1);
    QCOMPARE(Fixture::lines(f.regs(2)), lines);
    // What auto-map made, the title counts nothing against.
    QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Define DeviceNet Slaves"));
}

// What the compile would warn of in the values is marked where the map shows it: the register or slave
// line in red, its note in words, the whole problem as its hint; the title counts the registers; what no
// line shows is in the status line. Marks follow the edits.
void TestRegisterMapTools::valueProblemsAreMarked_data()
{
    QTest::addColumn<QByteArray>("registers");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("slaves");
    QTest::addColumn<QStringList>("readLines");  // slave 1's read registers
    QTest::addColumn<QStringList>("slaveLines"); // the read page's slave list
    QTest::addColumn<QString>("hint");           // of slave 1's first read register, or of the first slave line
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");

    // Wraps read and write rows in the register map's frame without the trailing comment, which
    // the test adds.
    const auto map = [](const QByteArray &read, const QByteArray &write = QByteArray()) {
        return "<InfoMod><Modbus_Read>" + read + "</Modbus_Read><Modbus_Write>" + write + "</Modbus_Write></InfoMod>";
    };
    const QString title = QStringLiteral("Define DeviceNet Slaves");
    // A slave line is the ID and the N Byte OUT count separated by a tab, as the read page shows
    // them.
    const QStringList slaveLines{"5\t4", "7\t1"};
    QTest::newRow("nothing") << Registers << QByteArray("1000") << Slaves << QStringList{"10; Byte 1; None;"}
                             << slaveLines << QString() << title << QString();
    // An index of -1 is noted on its line and counted in the title as one register with a wrong or
    // shared index.
    QTest::newRow("index -1") << map("<row Index=\"-1\" NrDNNode=\"1\" PosComp=\"65536\"/>") << QByteArray("1000")
                              << Slaves << QStringList{"-1; Byte 1; None; (served as 65535)"} << slaveLines
                              << "index -1 is served as 65535"
                              << title + " - 1 register with a wrong or shared index" << QString();
    // The shared index counts on both pages, so the title says 2 registers while only the read
    // line is checked.
    QTest::newRow("one index on both pages")
        << map("<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/>", "<row Index=\"10\" NrDNNode=\"2\" PosComp=\"1\"/>")
        << QByteArray("1000") << Slaves << QStringList{"10; Byte 1; None; (index used twice)"} << slaveLines
        << "index 10 is also that of register row 1 of the read page: the device gets both at one address"
        << title + " - 2 registers with a wrong or shared index" << QString();
    // The state register at 10 clashes with register 10.
    QTest::newRow("the slave-state register's index")
        << Registers << QByteArray("10") << Slaves << QStringList{"10; Byte 1; None; (the slave-state register)"}
        << slaveLines
        << "index 10 is also the register of the DeviceNet slaves' state (communication settings): the device gets "
           "both at one address"
        << title + " - 1 register with a wrong or shared index" << QString();
    // The row for node 3 matches no slave, so no list line shows it; the status line carries it
    // and the title counts nothing.
    QTest::newRow("a row of no slave")
        << map("<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/><row Index=\"11\" NrDNNode=\"3\" PosComp=\"1\"/>")
        << QByteArray("1000") << Slaves << QStringList{"10; Byte 1; None;"} << slaveLines << QString() << title
        << "DefReg.xml holds 1 register whose slave row is not in the slave list: the device does not get it, and OK "
           "leaves it out.";
    // Both rows have ID 5, so both slave lines carry the note; the title counts registers only and
    // stays plain.
    QTest::newRow("two slaves at one address")
        << Registers << QByteArray("1000")
        << QByteArray("<DNET_Net><row ID=\"5\" NB_IN=\"2\" NB_OUT=\"4\" Mnemonic=\"pump\"/>"
                      "<row ID=\"5\" NB_IN=\"3\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>")
        << QStringList{"10; Byte 1; None;"}
        << QStringList{"5\t4 (node address used twice)", "5\t1 (node address used twice)"}
        << "node address 5 is also that of slave row 1: no two nodes of a DeviceNet network can share an address"
        << title << QString();
    // Fourteen more slaves of 455 bytes OUT: 6375 in all.
    QByteArray many;
    QStringList manyLines;
    // IDs 10 to 23 give 14 slaves of 455 bytes OUT, 6370 in all; with the 4 of ID 64 and the 1 of
    // ID 7 the sum is 6375, above the 6000 the status line names.
    for (int id = 10; id < 24; ++id) {
        many += "<row ID=\"" + QByteArray::number(id) + "\" NB_IN=\"0\" NB_OUT=\"455\" Mnemonic=\"\"/>";
        manyLines.append(QString::number(id) + QStringLiteral("\t455"));
    }
    QTest::newRow("slave ID 64, more than 6000 bytes")
        << Registers << QByteArray("1000")
        << QByteArray("<DNET_Net><row ID=\"64\" NB_IN=\"2\" NB_OUT=\"4\" Mnemonic=\"pump\"/>"
                      "<row ID=\"7\" NB_IN=\"3\" NB_OUT=\"1\" Mnemonic=\"\"/>" +
                      many + "</DNET_Net>")
        << QStringList{"10; Byte 1; None;"}
        << QStringList{"64\t4 (served as node address 64)", "7\t1"} + manyLines
        << "ID 64 is outside 0 to 63: the device gets node address 64" << title
        << "the slave list: the slaves' output bytes (N Byte OUT) add up to 6375, more than the 6000 the slave list "
           "accepts";
}

void TestRegisterMapTools::valueProblemsAreMarked()
{
    QFETCH(QByteArray, registers);
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, slaves);
    QFETCH(QStringList, readLines);
    QFETCH(QStringList, slaveLines);
    QFETCH(QString, hint);
    QFETCH(QString, status);
    // The data rows carry no trailing comment; it is added here for the register and slave files,
    // while state goes in raw.
    Fixture f(registers + Comment, state, slaves + Comment);
    QCOMPARE(f.ws.messages.count(), 0);
    QCOMPARE(Fixture::lines(f.slaves(1)), slaveLines);
    // QTEST compares with the current row's "title" column without a QFETCH.
    QTEST(f.dlg->windowTitle(), "title");
    QCOMPARE(f.find<QLabel>("L_Status")->text(), status);
    f.slaves(1)->setCurrentRow(0);
    QCOMPARE(Fixture::lines(f.regs(1)), readLines);
    // A marked line ends with its note in parentheses; the register's item is checked when its
    // line is marked, the first slave line's otherwise.
    const bool registerMarked = readLines.first().endsWith(QLatin1Char(')'));
    const bool slaveMarked = slaveLines.first().endsWith(QLatin1Char(')'));
    QListWidgetItem *marked = registerMarked ? f.regs(1)->item(0) : f.slaves(1)->item(0);
    QCOMPARE(marked->toolTip(), hint);
    // The red foreground must appear exactly when a line is marked, so rows such as "nothing"
    // check that the first slave line is not red and has no hint.
    QCOMPARE(marked->foreground().color() == QColor(176, 0, 0), registerMarked || slaveMarked);
    // Only register problems go on to the overview and delete steps.
    if (!registerMarked)
        return;
    // The overview notes it in its row too, in words and in colour.
    const QString line = readLines.first();
    // The note is the text inside the last parentheses, so "10; Byte 1; None; (index used twice)"
    // gives "index used twice".
    const QString note = line.mid(line.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
    whenModal([note](QWidget *w) {
        auto *overview = qobject_cast<TFMapOverview *>(w);
        QVERIFY(overview);
        MapOverviewModel *model = overview->model();
        // Stops at the first row whose modelColumn(2) value is 1; with no such row, row equals
        // rowCount, the index is invalid and the compares below fail.
        int row = 0;
        while (row < model->rowCount() && model->index(row, MapOverviewModel::modelColumn(2)).data().toInt() != 1)
            ++row;
        QCOMPARE(model->index(row, MapOverviewModel::modelColumn(MapOverview::NoteColumn)).data().toString(), note);
        QCOMPARE(model->index(row, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(176, 0, 0));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    f.action("A_Overview")->trigger();
    // Deleted, the register takes its marks along: the title no longer counts it.
    f.regs(1)->setCurrentRow(0);
    f.find<QPushButton>("Btn_Delete_Read")->click();
    QCOMPARE(Fixture::lines(f.regs(1)), QStringList());
    QVERIFY2(!f.dlg->windowTitle().contains(QLatin1String("1 register")), qPrintable(f.dlg->windowTitle()));
    // After the delete, no line of the write page's register list carries a note.
    QVERIFY(!Fixture::lines(f.regs(2)).join(QString()).contains(QLatin1Char('(')));
}

void TestRegisterMapTools::overviewSelectsInTheEditor()
{
    Fixture f;
    // Before any auto-map: one register, and the free bytes of every slave and page.
    whenModal([](QWidget *w) {
        auto *list = w->findChild<QListWidget *>(QStringLiteral("LB_Free_Bytes"));
        // Byte 1 of slave 1's read page is in register 10, so its free read bytes are 2 to 4;
        // slave 2 has one byte OUT and three IN.
        QCOMPARE(Fixture::lines(list),
                 QStringList({"Slave 1 (ID 5), Read: bytes 2-4", "Slave 1 (ID 5), Write: bytes 1-2",
                              "Slave 2 (ID 7), Read: byte 1", "Slave 2 (ID 7), Write: bytes 1-3"}));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    f.action("A_Overview")->trigger();

    answerAutoMap(QStringLiteral("0"), QStringLiteral("0"), false, 0);
    f.action("A_AutoMap_All")->trigger();
    // 7 is register 10 plus six new ones from 0: 0 to 2 on the read page and 3 to 5 on the write
    // page.
    QCOMPARE(f.dlg->map().registerCount(), 7);

    whenModal([](QWidget *w) {
        auto *overview = qobject_cast<TFMapOverview *>(w);
        QVERIFY(overview);
        MapOverviewModel *model = overview->model();
        // The tester checks the model's consistency on every change while it lives, the filter
        // changes below included, and reports through QtTest.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Address (0-based)"));
        QCOMPARE(model->rowCount(), 7);
        QStringList first;
        for (int c = 0; c < model->columnCount(); ++c)
            first.append(model->index(0, c).data().toString());
        // Row 0 is register 0: reference 400001 is the 0-based address plus 400001, then slave 1
        // with ID 5 and mnemonic pump, high byte None, low byte 2, and no note.
        QCOMPARE(first, QStringList({"0", "400001", "Read", "1", "5", "pump", "None", "2", ""}));
        QCOMPARE(Fixture::lines(w->findChild<QListWidget *>(QStringLiteral("LB_Free_Bytes"))),
                 QStringList{"every byte has a register"});

        // Page filter index 2 leaves the write page's three registers, 3 to 5; slave filter index
        // 2 then leaves slave 2's two, 4 and 5.
        w->findChild<QComboBox *>(QStringLiteral("CB_Filter_Page"))->setCurrentIndex(2);
        QCOMPARE(model->rowCount(), 3);
        w->findChild<QComboBox *>(QStringLiteral("CB_Filter_Slave"))->setCurrentIndex(2);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_Count"))->text(), QStringLiteral("2 registers"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("5"));

        auto *view = w->findChild<QTableView *>(QStringLiteral("TV_Registers"));
        // A click and then a double click on row 1, register 5, choose it: the overview closes and
        // the editor shows it.
        const QPoint at = view->visualRect(model->index(1, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    });
    f.action("A_Overview")->trigger();
    // Register 5 is the second one of slave 2 on the write page.
    QCOMPARE(f.find<QTabWidget>("PC_Modbus")->currentIndex(), 1);
    QCOMPARE(f.slaves(2)->currentRow(), 1);
    QCOMPARE(f.regs(2)->currentRow(), 1);
    QCOMPARE(f.find<QLineEdit>("E_Index_Modbus_Write")->text(), QStringLiteral("5"));
    // Register 5 holds slave 2's byte 3 in its low half, shown at index 3 of the low byte combo.
    QCOMPARE(f.find<QComboBox>("CB_Byte_Low_Part_Write")->currentIndex(), 3);
    QCOMPARE(f.ws.messages.count(), 0);
}

void TestRegisterMapTools::overviewMarksBytesPastTheCount()
{
    // Slave 2 has 1 byte OUT: register 20 carries its bytes 3 and 1.
    Fixture f("<InfoMod><Modbus_Read><row Index=\"10\" NrDNNode=\"1\" PosComp=\"65536\"/>"
              "<row Index=\"20\" NrDNNode=\"2\" PosComp=\"196609\"/></Modbus_Read><Modbus_Write/></InfoMod>" +
              Comment);
    // shown proves that the handler ran at all, since its checks say nothing if it never does.
    bool shown = false;
    whenModal([&shown](QWidget *w) {
        shown = true;
        QCOMPARE(w->windowTitle(), QStringLiteral("Register Map Overview - 1 register past its slave's bytes"));
        auto *overview = qobject_cast<TFMapOverview *>(w);
        MapOverviewModel *model = overview->model();
        QCOMPARE(model->rowCount(), 2);
        // PastCountRole is false for register 10 and true for register 20.
        QCOMPARE(model->index(0, 0).data(MapOverviewModel::PastCountRole).toBool(), false);
        QCOMPARE(model->index(1, 0).data(MapOverviewModel::PastCountRole).toBool(), true);
        // The tooltip sits on column 5; row 0 has none, so its data is invalid rather than an
        // empty string.
        QCOMPARE(model->index(1, 5).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("This register carries a byte that its slave does not have"));
        QVERIFY(!model->index(0, 5).data(Qt::ToolTipRole).isValid());
        // The mark is a word in the row as well as its colour: what a screen reader reads of the cells.
        auto *view = w->findChild<QTableView *>(QStringLiteral("TV_Registers"));
        // The view's accessible interface exposes 9 columns, the last being the note; a missing
        // table interface fails the QVERIFY before any cell is read.
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(view)->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 9);
        const auto cell = [table](int row, int column) { return table->cellAt(row, column)->text(QAccessible::Name); };
        QCOMPARE(cell(1, 8), QStringLiteral("past the slave's bytes"));
        QCOMPARE(cell(0, 8), QString());
        QCOMPARE(table->columnDescription(8), QStringLiteral("Note"));
        // A register carries those bytes: they are listed under their own heading, not as free bytes.
        QCOMPARE(Fixture::lines(w->findChild<QListWidget *>(QStringLiteral("LB_Free_Bytes"))),
                 QStringList({"Slave 1 (ID 5), Read: bytes 2-4", "Slave 1 (ID 5), Write: bytes 1-2",
                              "Slave 2 (ID 7), Write: bytes 1-3"}));
        // Byte 1 of slave 2's read page is carried by register 20 and has left the free list; byte
        // 3 is listed in LB_Past_Bytes.
        auto *past = w->findChild<QListWidget *>(QStringLiteral("LB_Past_Bytes"));
        QVERIFY(past->isVisible());
        QCOMPARE(Fixture::lines(past), QStringList({"Slave 2 (ID 7), Read: byte 3"}));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_Past_Bytes"))->text(),
                 QStringLiteral("Bytes that registers carry but their slave does not have"));
        QCOMPARE(past->accessibleName(), QStringLiteral("Bytes that registers carry but their slave does not have"));
        // The two lists side by side, neither over the other.
        const QRect freeBox = w->findChild<QListWidget *>(QStringLiteral("LB_Free_Bytes"))->geometry();
        QVERIFY(!freeBox.intersects(past->geometry()));
        QCOMPARE(freeBox.top(), past->geometry().top());
        // Filtered to slave 1, which carries no such byte.
        w->findChild<QComboBox *>(QStringLiteral("CB_Filter_Slave"))->setCurrentIndex(1);
        QCOMPARE(Fixture::lines(past), QStringList({"no register carries a byte that its slave does not have"}));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("L_Count"))->text(), QStringLiteral("1 register"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    f.action("A_Overview")->trigger();
    QVERIFY(shown);

    // Without such registers the list of free bytes takes the whole row and the other is not shown.
    whenModal([](QWidget *w) {
        QVERIFY(!w->findChild<QListWidget *>(QStringLiteral("LB_Past_Bytes"))->isVisible());
        // 32 px less than the window, the same difference the table keeps in
        // overviewSizeIsKeptForTheRun.
        QCOMPARE(w->findChild<QListWidget *>(QStringLiteral("LB_Free_Bytes"))->width(), w->width() - 32);
        QCOMPARE(w->windowTitle(), QStringLiteral("Register Map Overview"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    // The handler registered above waits for the overview opened next; building this second
    // fixture, with the default map, opens no modal window.
    Fixture plain;
    plain.action("A_Overview")->trigger();
}

// The overview's table is one stop of the Tab order, as the slave list's is: Tab, Shift+Tab and
// Ctrl+Tab lead out of it from any row, and the lists and buttons below it are reached.
void TestRegisterMapTools::overviewTableIsOneTabStop_data()
{
    // Modifiers are stored as int in the rows and turned back into Qt::KeyboardModifiers in the
    // test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("focusTo");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("tab from the first row") << none << 0 << "LB_Free_Bytes";
    // Row 2 is the last of the three registers the test's map holds.
    QTest::newRow("tab from the last row") << none << 2 << "LB_Free_Bytes";
    QTest::newRow("back from the last row") << shift << 2 << "CB_Filter_Page";
    QTest::newRow("back from the first row") << shift << 0 << "CB_Filter_Page";
    QTest::newRow("ctrl+tab") << ctrl << 1 << "LB_Free_Bytes";
    QTest::newRow("ctrl+shift+tab") << ctrl + shift << 1 << "CB_Filter_Page";
}

void TestRegisterMapTools::overviewTableIsOneTabStop()
{
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QFETCH(QString, focusTo);
    TestWorkspace ws;
    ModbusMap map;
    // The slave's last count is 1, so the second read register, carrying byte 2, is past it and
    // LB_Past_Bytes is shown and takes part in the Tab order.
    map.appendSlave(QStringLiteral("1"), 2, 1);
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("1"), 0, 1});
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("2"), 2, 0}); // byte 2 past the slave's one byte OUT
    map.appendRegister(0, ModbusMap::Write, {QStringLiteral("3"), 0, 1});
    TFMapOverview overview(ws.context, map);
    overview.show();
    // The window is made active so that focus changes, which key navigation needs, take effect.
    QApplication::setActiveWindow(&overview);
    auto *view = overview.findChild<QTableView *>(QStringLiteral("TV_Registers"));
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 3));
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Shift+Tab is sent as Key_Backtab with Shift still held, the form in which Qt delivers it.
    QTest::keyClick(view, (mods & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focusTo);
    QVERIFY(overview.isVisible()); // Tab chose no register
    // Tab leaves the current row where it was.
    QCOMPARE(view->currentIndex().row(), row);

    // From the table on, Tab reaches every control below it in the order they are seen, and comes round.
    view->setFocus();
    QStringList walk;
    // Seven presses go through the six other controls and back to the table, proving the cycle is
    // closed.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(walk, QStringList({"LB_Free_Bytes", "LB_Past_Bytes", "Btn_Monitor", "Btn_Close", "CB_Filter_Slave",
                                "CB_Filter_Page", "TV_Registers"}));
}

void TestRegisterMapTools::overviewKeysChooseARegister_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    // Down moves the current row without choosing.
    QTest::newRow("Down only moves") << int(Qt::Key_Down) << false;
}

void TestRegisterMapTools::overviewKeysChooseARegister()
{
    QFETCH(int, key);
    QFETCH(bool, chosen);
    Fixture f;
    // Auto-map of all slaves from 0 makes register 5 the sixth row and slave 2's second write
    // register.
    answerAutoMap(QStringLiteral("0"), QStringLiteral("0"), false, 0);
    f.action("A_AutoMap_All")->trigger();
    whenModal([key, chosen](QWidget *w) {
        auto *view = w->findChild<QTableView *>(QStringLiteral("TV_Registers"));
        view->setFocus();
        view->setCurrentIndex(view->model()->index(5, 0)); // register 5: slave 2, write page
        QTest::keyClick(view, Qt::Key(key));
        // A chosen register closes the overview; otherwise it stays open and the handler closes
        // it.
        QCOMPARE(w->isVisible(), !chosen);
        if (!chosen)
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    f.action("A_Overview")->trigger();
    // Only a choice switches to the write page and selects the register; Down leaves the read tab
    // shown and no register current on the write page.
    QCOMPARE(f.find<QTabWidget>("PC_Modbus")->currentIndex(), chosen ? 1 : 0);
    QCOMPARE(f.regs(2)->currentRow(), chosen ? 1 : -1);
}

void TestRegisterMapTools::overviewSizeIsKeptForTheRun()
{
    Fixture f;
    QList<QSize> sizes;
    // Each call registers a handler that records the size on opening, resizes when asked and
    // closes; sizes is captured by reference and resizeTo by value, because closeAfter has
    // returned before the handler runs.
    const auto closeAfter = [&sizes](const QSize &resizeTo) {
        whenModal([&sizes, resizeTo](QWidget *w) {
            sizes.append(w->size());
            // Not fixed: the user can make it larger, not smaller than its contents need.
            QVERIFY(w->maximumSize().width() > 2000);
            if (resizeTo.isValid())
                w->resize(resizeTo);
            // Lets the layout follow the resize before the table width is read.
            QCoreApplication::processEvents();
            auto *view = w->findChild<QTableView *>(QStringLiteral("TV_Registers"));
            // The table takes the room the window gains.
            QCOMPARE(view->width(), w->width() - 32);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Btn_Close")), Qt::LeftButton);
        });
    };
    closeAfter(QSize(1100, 700));
    f.action("A_Overview")->trigger();
    closeAfter(QSize());
    f.action("A_Overview")->trigger();
    // The first opening is 1024x560; the second opens at 1100x700, the size the first one was left
    // at.
    QCOMPARE(sizes, QList<QSize>({QSize(1024, 560), QSize(1100, 700)}));
}

void TestRegisterMapTools::overviewColumnsFitTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    // One row per .lng file of the source tree's lang folder.
    for (const QString &file : QDir(QStringLiteral(SW_SOURCE_DIR "/lang")).entryList({QStringLiteral("*.lng")}))
        QTest::newRow(qPrintable(file)) << file;
}

void TestRegisterMapTools::overviewColumnsFitTheLanguage()
{
    QFETCH(QString, language);
    TestWorkspace ws;
    ws.context.catalog.LoadLanguageFile(QStringLiteral(SW_SOURCE_DIR "/lang/") + language);
    ModbusMap map;
    map.appendSlave(QStringLiteral("1"), 2, 2);
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("1"), 0, 1});
    map.appendRegister(0, ModbusMap::Write, {QStringLiteral("2"), 0, 1});
    TFMapOverview overview(ws.context, map);
    overview.show();
    auto *view = overview.findChild<QTableView *>(QStringLiteral("TV_Registers"));
    // The page names and "None" are shown whole in their columns, in every language.
    for (const int row : {0, 1}) {
        for (const int column : {2, 6}) {
            const QString value = view->model()->index(row, column).data().toString();
            QVERIFY2(view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(value) + 8,
                     qPrintable(QStringLiteral("%1 in %2").arg(value).arg(view->columnWidth(column))));
        }
    }
}

void TestRegisterMapTools::overviewShowsEveryColumnWhole_data()
{
    QTest::addColumn<QString>("language");
    // An empty language loads no file, so the texts the catalog starts with are shown.
    QTest::newRow("English") << QString();
    QTest::newRow("Deutsch") << QStringLiteral("Deutsch.lng");
}

// At its size on opening the overview shows every column whole, the description and the note
// included, with the holding register reference (4xxxx) beside the address.
void TestRegisterMapTools::overviewShowsEveryColumnWhole()
{
    QFETCH(QString, language);
    TestWorkspace ws;
    if (!language.isEmpty())
        ws.context.catalog.LoadLanguageFile(QStringLiteral(SW_SOURCE_DIR "/lang/") + language);
    ModbusMap map;
    map.appendSlave(QStringLiteral("5"), 2, 2, QStringLiteral("PowerFlex 525 pump drive 10/6"));
    map.appendRegister(0, ModbusMap::Read, {QStringLiteral("10"), 1, 2});
    map.appendRegister(0, ModbusMap::Write, {QStringLiteral("65535"), 3, 0}); // past the slave's 2 bytes
    TFMapOverview overview(ws.context, map);
    overview.show();
    auto *view = overview.findChild<QTableView *>(QStringLiteral("TV_Registers"));
    QAbstractItemModel *model = view->model();
    // Column 1's header is catalog text 1570.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), ws.context.text(1570));
    // The reference is 400001 plus the address: 10 gives 400011 and 65535 gives 465536.
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("400011"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("465536"));
    const int columns = model->columnCount();
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        total += view->columnWidth(c);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString value = model->index(row, c).data().toString();
            QVERIFY2(view->columnWidth(c) >= view->fontMetrics().horizontalAdvance(value) + 8,
                     qPrintable(QStringLiteral("column %1: %2 in %3").arg(c).arg(value).arg(view->columnWidth(c))));
        }
    }
    // The widths add up to no more than the viewport, so every column is in view at once.
    QVERIFY2(total <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 for %2").arg(total).arg(view->viewport()->width())));
}

void TestRegisterMapTools::exportAndImport()
{
    Fixture f;
    const QString path = f.ws.path(QStringLiteral("tags.csv"));
    QList<bool> asked;
    QString answer = path;
    // chooseFile is replaced, so no file dialog opens: it records whether a save (export) or an
    // open (import) was asked for and returns answer.
    f.tools->chooseFile = [&](bool forSave) {
        asked.append(forSave);
        return answer;
    };
    f.action("A_Export_CSV")->trigger();
    // The export uses commas and CRLF line ends, the header first and an empty field for a None
    // byte.
    QCOMPARE(TestWorkspace::readFile(path), QByteArray("Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\r\n"
                                                       "10,read,1,5,pump,1,\r\n"));

    // The import reads semicolon-separated lines with LF ends under the same header.
    TestWorkspace::writeFile(path, "Address (0-based);Page;Slave;ID;Mnemonic;High byte;Low byte\n"
                                   "10;read;1;5;pump;1;2\n"
                                   "7;write;2;7;;3;\n");
    // The question is answered No once: the map keeps its one register.
    f.ws.messages.setNextAnswer(false);
    f.action("A_Import_CSV")->trigger();
    QCOMPARE(f.ws.messages.texts(), QStringList{"The import replaces all 1 registers of the map with the 2 registers "
                                                "of the file; nothing is saved before OK. Continue?"});
    QCOMPARE(f.dlg->map().registerCount(), 1);
    // The next question is answered Yes and the file's two registers replace the map's one.
    f.action("A_Import_CSV")->trigger(); // answered Yes
    QCOMPARE(f.dlg->map().registerCount(), 2);
    f.slaves(1)->setCurrentRow(0);
    QCOMPARE(Fixture::lines(f.regs(1)), QStringList{"10; Byte 1; Byte 2;"});
    f.slaves(2)->setCurrentRow(1);
    QCOMPARE(Fixture::lines(f.regs(2)), QStringList{"7; Byte 3; None;"});
    // One save request for the export and one open request for each import.
    QCOMPARE(asked, QList<bool>({true, false, false}));

    // No file chosen: nothing happens.
    answer.clear();
    f.action("A_Import_CSV")->trigger();
    f.action("A_Export_CSV")->trigger();
    // With an empty answer neither action does anything: the two import questions stay the only
    // messages.
    QCOMPARE(f.ws.messages.count(), 2);

    f.find<QPushButton>("Btn_OK")->click();
    // 65538 is 1*65536+2 for "Byte 1; Byte 2;" and 196608 is 3*65536 for "Byte 3; None;".
    QCOMPARE(f.defRegOnDisk(), QByteArray("<InfoMod><Modbus_Read>"
                                          "<row Index=\"10\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                                          "</Modbus_Read><Modbus_Write>"
                                          "<row Index=\"7\" NrDNNode=\"2\" PosComp=\"196608\"/>"
                                          "</Modbus_Write></InfoMod>") +
                                   Comment);
}

void TestRegisterMapTools::bulkChangesAreShownAndKept_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("status"); // the dialog's status line afterwards
    QTest::addColumn<QString>("hint");   // its hint, read as its description: the status and more
    QTest::addColumn<int>("page");       // the page shown, with the first slave that changed selected
    QTest::addColumn<int>("slave");
    // From 0 with the state register at 1000: read page 0 to 2 and write page 3 to 5, six in all.
    const QString autoMapped = QStringLiteral("Auto-map added 6 registers: Read page 0 to 2; Write page 3 to 5");
    QTest::newRow("auto-map all") << "all" << autoMapped << autoMapped << 1 << 0;
    // From 100 with step 10, write page only: slave 1 at 100, slave 2 at 110 and 111.
    const QString writePage = QStringLiteral("Auto-map added 3 registers: Write page 100 to 111");
    QTest::newRow("auto-map the write page") << "write" << writePage << writePage << 2 << 0;
    const QString imported =
        QStringLiteral("Imported 3 registers: Read page 10 to 10; Write page 7 to 9. Mnemonic column not imported "
                       "(see the hint)");
    // The file's register 10 is the one already in the map, so the first slave that changed is
    // slave 2 on the write page: page 2, row 1.
    QTest::newRow("import") << "import" << imported
                            << imported + "\nThe Mnemonic column is not imported: a slave's mnemonic belongs to the "
                                          "slave list."
                            << 2 << 1;
    // One register deleted by hand: no status line, but Cancel asks as after any change.
    QTest::newRow("delete one register") << "delete"
                                         << "" << "" << 1 << 0;
}

void TestRegisterMapTools::bulkChangesAreShownAndKept()
{
    QFETCH(QString, tool);
    QFETCH(QString, status);
    QFETCH(QString, hint);
    QFETCH(int, page);
    QFETCH(int, slave);
    Fixture f;
    // tool chooses how the map is changed: an import, a delete by hand, or auto-map of all slaves
    // on both pages or on the write page.
    if (tool == QLatin1String("import")) {
        const QString path = f.ws.path(QStringLiteral("tags.csv"));
        TestWorkspace::writeFile(path, "Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\n"
                                       "10,read,1,5,pump,1,\n9,write,2,7,,3,\n7,write,2,7,,1,2\n");
        f.tools->chooseFile = [path](bool) { return path; };
        f.action("A_Import_CSV")->trigger(); // the question answered Yes
    } else if (tool == QLatin1String("delete")) {
        f.slaves(1)->setCurrentRow(0);
        f.regs(1)->setCurrentRow(0);
        f.find<QPushButton>("Btn_Delete_Read")->click();
    } else {
        answerAutoMap(tool == QLatin1String("all") ? QStringLiteral("0") : QStringLiteral("100"),
                      tool == QLatin1String("all") ? QStringLiteral("0") : QStringLiteral("10"), false,
                      tool == QLatin1String("all") ? 0 : 2);
        f.action("A_AutoMap_All")->trigger();
    }
    // A screen reader reads the line that is shown, never an earlier one.
    const auto readStatus = [&f] {
        QAccessibleInterface *line = QAccessible::queryAccessibleInterface(f.find<QLabel>("L_Status"));
        return QStringList{line->text(QAccessible::Name), line->text(QAccessible::Description)};
    };
    QCOMPARE(f.find<QLabel>("L_Status")->text(), status);
    QCOMPARE(readStatus(), QStringList({status, hint}));
    QCOMPARE(f.find<QTabWidget>("PC_Modbus")->currentIndex(), page - 1);
    QCOMPARE(f.slaves(page)->currentRow(), slave);
    // After a bulk change the changed slave's registers are listed; after the delete its list is
    // empty.
    QCOMPARE(f.regs(page)->count() > 0, !status.isEmpty()); // its registers in view
    // Cleared, so the compares below count only the questions Cancel and Escape raise.
    f.ws.messages.clear();

    const QString question = QStringLiteral("Do you want to exit without saving changes?");
    // Cancel and Escape ask; No keeps the dialog and the work, Yes closes without saving.
    const int registers = f.dlg->map().registerCount();
    f.ws.messages.setNextAnswer(false);
    f.find<QPushButton>("Btn_Cancel")->click();
    QCOMPARE(f.ws.messages.texts(), QStringList{question});
    QVERIFY(f.dlg->isVisible());
    f.ws.messages.setNextAnswer(false);
    QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
    // Escape asks too: two questions, the dialog still visible and the map unchanged.
    QCOMPARE(f.ws.messages.count(), 2);
    QVERIFY(f.dlg->isVisible());
    QCOMPARE(f.dlg->map().registerCount(), registers);
    QTest::keyClick(f.dlg.get(), Qt::Key_Escape); // answered Yes
    QVERIFY(!f.dlg->isVisible());
    // Closed without saving: the file still holds Registers.
    QCOMPARE(f.defRegOnDisk(), Registers);
    // Opened again: the map as saved, nothing to ask, and no line to read.
    f.dlg->show();
    QCOMPARE(f.find<QLabel>("L_Status")->text(), QString());
    QCOMPARE(readStatus(), QStringList({QString(), QString()}));
    // The next action's line is read as it is shown.
    const QString exported = f.ws.path(QStringLiteral("out.csv"));
    f.tools->chooseFile = [exported](bool) { return exported; };
    f.action("A_Export_CSV")->trigger();
    // The export writes the one saved register; its line is both the name and the description.
    QCOMPARE(readStatus(), QStringList(2, QStringLiteral("Exported 1 register to out.csv")));
    f.ws.messages.clear();
    // An export leaves the map as it was, so Cancel asks nothing.
    f.find<QPushButton>("Btn_Cancel")->click();
    QCOMPARE(f.ws.messages.count(), 0);
}

void TestRegisterMapTools::importShowsTheRegisterItChanged_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QString();
    QTest::newRow("Deutsch") << QStringLiteral("Deutsch.lng");
}

// After an import the editor describes the register the list marks (never the one selected before),
// so that Modify acts on what the user sees; the status line fits the room it has.
void TestRegisterMapTools::importShowsTheRegisterItChanged()
{
    QFETCH(QString, language);
    Fixture f;
    if (!language.isEmpty())
        f.ws.context.catalog.LoadLanguageFile(QStringLiteral(SW_SOURCE_DIR "/lang/") + language);
    // Hidden and shown again so the loaded language reaches the captions.
    f.dlg->hide();
    f.dlg->show();
    f.slaves(1)->setCurrentRow(0);
    f.regs(1)->setCurrentRow(0);
    auto *index = f.find<QLineEdit>("E_Index_Modbus_Read");
    QCOMPARE(index->text(), QStringLiteral("10"));

    const QString path = f.ws.path(QStringLiteral("tags.csv"));
    // Four registers: 36 and 60001 on slave 1's read page, 60002 and 12345 on slave 2's write
    // page.
    TestWorkspace::writeFile(path, "Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\n"
                                   "36,read,1,5,pump,1,\n60001,read,1,5,pump,2,\n"
                                   "60002,write,2,7,,3,\n12345,write,2,7,,1,2\n");
    f.tools->chooseFile = [path](bool) { return path; };
    f.action("A_Import_CSV")->trigger(); // the question answered Yes
    // The read page stays shown with row 0 marked, and the editor shows 36, not the 10 selected
    // before the import.
    QCOMPARE(f.find<QTabWidget>("PC_Modbus")->currentIndex(), 0);
    QCOMPARE(f.regs(1)->currentRow(), 0);
    QCOMPARE(index->text(), QStringLiteral("36"));
    index->setText(QStringLiteral("37"));
    f.find<QPushButton>("Btn_Modify_Read")->click();
    // Modify changed the first read register of slave 1, the one the list marks.
    QCOMPARE(f.dlg->map().registers(0, ModbusMap::Read).at(0).Ind_Mod, QStringLiteral("37"));

    auto *status = f.find<QLabel>("L_Status");
    QVERIFY(!status->text().isEmpty());
    // heightForWidth at the label's width is the height its wrapped text needs; it must not exceed
    // the height the label has, in English and in German.
    QVERIFY2(status->heightForWidth(status->width()) <= status->height(),
             qPrintable(QStringLiteral("%1 px for %2 px: %3")
                            .arg(status->heightForWidth(status->width()))
                            .arg(status->height())
                            .arg(status->text())));
}

void TestRegisterMapTools::importRefusalChangesNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");
    const QByteArray header = "Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\r\n";
    QTest::newRow("one bad line") << header + "11,read,1,5,pump,2,3\r\n12,read,1,5,pump,9,\r\n13,write,2,7,,1,2\r\n"
                                  << "Line 3: the high byte \"9\" is not a byte of the slave (1 to 4, or empty for None)";
    // A cut-off export would empty the map: the register map's own Delete does that, never an import.
    QTest::newRow("the header alone") << header << "the file holds no registers; nothing was changed";
    QTest::newRow("no header") << QByteArray("11;read;1;5;pump;2;3;;\r\n")
                               << "Line 1: the first line must be the header, naming the columns: Address (0-based), "
                                  "Page, Slave, ID, Mnemonic, High byte, Low byte";
}

void TestRegisterMapTools::importRefusalChangesNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    Fixture f;
    const QString path = f.ws.path(QStringLiteral("tags.csv"));
    TestWorkspace::writeFile(path, csv);
    f.tools->chooseFile = [&](bool) { return path; };
    f.action("A_Import_CSV")->trigger();
    // The error holds the path, a blank line, then the reason.
    QCOMPARE(f.ws.messages.texts(),
             QStringList{"Error!! The CSV file was not imported; the register map is unchanged.\n" + path + "\n\n" +
                         reason});
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("error"));
    f.slaves(1)->setCurrentRow(0);
    QCOMPARE(Fixture::lines(f.regs(1)), QStringList{"10; Byte 1; None;"});
    QCOMPARE(f.find<QLabel>("L_Status")->text(), QString());
    // OK saves the unchanged map, byte for byte the file the fixture wrote.
    f.find<QPushButton>("Btn_OK")->click();
    QCOMPARE(f.defRegOnDisk(), Registers);
    // Only the header-alone row goes on to the emptying by hand.
    if (QByteArray(QTest::currentDataTag()) != "the header alone")
        return;

    // Emptying the map is still the window's own work: every register deleted, then OK.
    f.dlg->show();
    for (int page : {1, 2}) {
        f.showPage(page);
        for (int slave = 0; slave < f.slaves(page)->count(); ++slave) {
            f.slaves(page)->setCurrentRow(slave);
            // Deletes the first register until the slave's list is empty, for every slave of both
            // pages.
            while (f.regs(page)->count() > 0) {
                f.regs(page)->setCurrentRow(0);
                f.find<QPushButton>(QStringLiteral("Btn_Delete_") + Fixture::side(page))->click();
            }
        }
    }
    f.find<QPushButton>("Btn_OK")->click();
    QVERIFY(!f.dlg->isVisible());
    // Both pages are saved empty, with the trailing comment.
    QCOMPARE(f.defRegOnDisk(), QByteArray("<InfoMod><Modbus_Read/><Modbus_Write/></InfoMod>") + Comment);
}

void TestRegisterMapTools::exportFailureIsReported()
{
    Fixture f;
    // A path in a folder that does not exist, so the write fails.
    const QString path = f.ws.path(QStringLiteral("no such folder/tags.csv"));
    f.tools->chooseFile = [&](bool) { return path; };
    f.action("A_Export_CSV")->trigger();
    QCOMPARE(f.ws.messages.count(), 1);
    // The one message starts with "Cannot write " and the path; the dialog stays open.
    QVERIFY2(f.ws.messages.last().startsWith(QStringLiteral("Cannot write ") + path), qPrintable(f.ws.messages.last()));
    QVERIFY(f.dlg->isVisible());
}

// QTEST_MAIN builds the application and runs this class's slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRegisterMapTools)
#include "tst_registermaptools.moc"
