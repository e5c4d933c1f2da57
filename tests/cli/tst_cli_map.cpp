// map, map --csv, map-import and automap: output, exit codes, and DefReg.xml changed only on success.
#include "CliRun.h"
#include "TestFiles.h"
#include "base/ConfigurationLock.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Appended to every document written below. The tests compare whole files byte for byte, so a save
// must keep this line for them to pass.
const QByteArray Comment = "<!--SW_VERSION = 2.004-->";
// Slave row 1 (ID 5) has 2 input and 3 output bytes; slave row 2 (ID 7) has 1 input and none out.
// The map output below shows that the read page holds the output bytes and the write page the
// input bytes: slave 1 has read byte 3 and write bytes 1-2 free.
const QByteArray Slaves = "<DNET_Net>"
                          "<row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"pump\"/>"
                          "<row ID=\"7\" NB_IN=\"1\" NB_OUT=\"0\" Mnemonic=\"\"/>"
                          "</DNET_Net>" +
                          Comment;
// NrDNNode is the slave's row in DNET_Net.xml. PosComp is the high byte × 65536 plus the low byte,
// so 65538 = 1 × 65536 + 2 gives high byte 1 and low byte 2, and 1 gives low byte 1 with no high
// byte. "$10" is shown by map as address 16.
const QByteArray Registers = "<InfoMod><Modbus_Read>"
                             "<row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                             "</Modbus_Read><Modbus_Write>"
                             "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/>"
                             "</Modbus_Write></InfoMod>" +
                             Comment;

using TestFiles::readFile;
using TestFiles::writeFile;

// A configuration folder with the two documents.
struct Project
{
    // Owns the temporary folder; everything inside it is removed when the Project is destroyed.
    QTemporaryDir dir;
    // The configuration folder "Plant" sits one level down, so files made by file() lie beside it
    // and not inside it.
    QString folder;
    QString defReg;

    // Writes DNET_Net.xml and DefReg.xml but no ParGen.xml. Without ParGen.xml the slave-state
    // register is 0.
    explicit Project(const QByteArray &registers = Registers, const QByteArray &slaves = Slaves)
    {
        folder = dir.filePath(QStringLiteral("Plant"));
        QDir().mkpath(folder);
        defReg = folder + QStringLiteral("/DefReg.xml");
        writeFile(folder + QStringLiteral("/DNET_Net.xml"), slaves);
        writeFile(defReg, registers);
    }
    // Communication settings that name the slave-state register (without them it is register 0).
    void setStateRegister(const QByteArray &index) const
    {
        // Creates or overwrites ParGen.xml with only the state-register element and the version
        // comment.
        writeFile(folder + QStringLiteral("/ParGen.xml"),
                  "<Par_Gen><MTCPs_DN_State>" + index + "</MTCPs_DN_State></Par_Gen>" + Comment);
    }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        // Writes into the temporary folder's root, outside the configuration folder, and returns
        // the path for use as a command argument.
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
};

// Standard output on a full disk: every write fails with the platform's reason.
class FullDevice : public QIODevice
{
public:
    // Stands in for standard output on a full disk.
    FullDevice()
    {
        // The device must be open for writing, or QTextStream would not pass its writes on to
        // writeData.
        open(QIODevice::WriteOnly);
        // The error string is set once; the CLI's error message must end with it.
        setErrorString(QStringLiteral("No space left on device"));
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Returning -1 makes every write fail, whatever is written.
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

// Runs map, map --csv, map-import, automap and more through runCli, or calls Cli::run directly for
// output that cannot be written. They check output, exit codes, and that DefReg.xml changes only
// when a command succeeds.
class TestCliMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void mapPrintsTheOverview();
    void mapMarksBytesPastTheCount();
    void mapMarksValuesTheDeviceGetsOtherwise_data();
    void mapMarksValuesTheDeviceGetsOtherwise();
    void csvRoundTrip();
    void importRefusalChangesNothing();
    void autoMap_data();
    void autoMap();
    void autoMapRefusalChangesNothing();
    void unreadableDocument();
    void writersOfTheMapWaitForTheLock();
    void slaveListBeyondTheLimits_data();
    void slaveListBeyondTheLimits();
    void everyCommandChecksItsOutput_data();
    void everyCommandChecksItsOutput();
    void autoMapPrintsOnlyWhatWasSaved();
    void importHeldToTheRegistersOfAPage_data();
    void importHeldToTheRegistersOfAPage();
    void importCountsEveryReplacedRow();
};

// Exit code 0 means success, 2 a usage error with "Usage" or a specific complaint on standard
// error, and 1 a failure after the arguments were accepted.
void TestCliMap::usage_data()
{
    addUsageColumns();
    QTest::newRow("map --help") << QStringList{"map", "--help"} << 0 << "map PROJECT_FOLDER [--csv]"
                                << "";
    QTest::newRow("automap --help") << QStringList{"automap", "--help"} << 0 << "--high-first"
                                    << "";
    QTest::newRow("map-import --help") << QStringList{"map-import", "--help"} << 0 << "semicolon"
                                       << "";
    QTest::newRow("overall help lists them") << QStringList{"--help"} << 0 << "map-import PROJECT_FOLDER FILE"
                                             << "";
    QTest::newRow("map without folder") << QStringList{"map"} << 2 << ""
                                        << "Usage: SW40917-cli map";
    // "p" is not a real folder, yet the result is 2: options are checked before the folder is
    // looked at.
    QTest::newRow("map unknown option") << QStringList{"map", "p", "--xml"} << 2 << ""
                                        << "Usage: SW40917-cli map";
    QTest::newRow("map-import one argument") << QStringList{"map-import", "p"} << 2 << ""
                                             << "Usage";
    QTest::newRow("automap without folder") << QStringList{"automap", "--step", "10"} << 2 << ""
                                            << "Usage";
    // 65535 is the largest accepted index, so 65536 is refused even before the folder "p" is
    // looked at.
    QTest::newRow("automap start 65536") << QStringList{"automap", "p", "--start", "65536"} << 2 << ""
                                         << "--start needs a whole number from 0 to 65535, not \"65536\"";
    QTest::newRow("automap step without value") << QStringList{"automap", "p", "--step"} << 2 << ""
                                                << "Usage";
    QTest::newRow("automap page") << QStringList{"automap", "p", "--page", "input"} << 2 << ""
                                  << "--page takes read, write or both";
    // A well-formed call that names no configuration folder exits with 1, not 2.
    QTest::newRow("map missing folder") << QStringList{"map", "/nonexistent/folder"} << 1 << ""
                                        << "Not a configuration folder";
    QTest::newRow("automap missing folder") << QStringList{"automap", "/nonexistent/folder"} << 1 << ""
                                            << "Not a configuration folder";
}

void TestCliMap::usage()
{
    checkUsageRow();
}

void TestCliMap::mapPrintsTheOverview()
{
    Project p;
    const CliRun r = runCli({QStringLiteral("map"), p.folder});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // Rows are sorted by address across both pages, so write register 4 comes before read register
    // 16. An empty high byte shows as None.
    QCOMPARE(r.out, QStringLiteral("Address (0-based)  Page   Slave  ID  Mnemonic  High byte  Low byte  Note\n"
                                   "4                  Write  2      7             None       1\n"
                                   "16                 Read   1      5   pump      1          2\n"
                                   "\n"
                                   "Bytes that no register carries:\n"
                                   "  Slave 1 (ID 5), Read: byte 3\n"
                                   "  Slave 1 (ID 5), Write: bytes 1-2\n"));
    // map only reads: DefReg.xml keeps every byte.
    QCOMPARE(readFile(p.defReg), Registers);
}

// A register carrying a byte its slave does not have: marked in its row, its bytes under their own
// heading (a register carries them, so they are no free bytes).
void TestCliMap::mapMarksBytesPastTheCount()
{
    // Slave 2 has no byte OUT: its read register's byte 1 is past its count.
    Project p("<InfoMod><Modbus_Read>"
              "<row Index=\"16\" NrDNNode=\"1\" PosComp=\"65538\"/>"
              "<row Index=\"20\" NrDNNode=\"2\" PosComp=\"65536\"/>"
              "</Modbus_Read><Modbus_Write/></InfoMod>" +
              Comment);
    // Slave 2 has no output bytes, and its read register is 65536 = high byte 1, low byte None.
    const CliRun r = runCli({QStringLiteral("map"), p.folder});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // Each column is as wide as its longest entry plus two blanks. With only "Read" in the Page
    // column it is 6 wide ("Page" and two blanks), against 7 when "Write" appears, as in the test
    // above.
    QCOMPARE(r.out, QStringLiteral("Address (0-based)  Page  Slave  ID  Mnemonic  High byte  Low byte  Note\n"
                                   "16                 Read  1      5   pump      1          2\n"
                                   "20                 Read  2      7             1          None      past the "
                                   "slave's bytes\n"
                                   "\n"
                                   "Bytes that no register carries:\n"
                                   "  Slave 1 (ID 5), Read: byte 3\n"
                                   "  Slave 1 (ID 5), Write: bytes 1-2\n"
                                   "  Slave 2 (ID 7), Write: byte 1\n"
                                   "\n"
                                   "Bytes that registers carry but their slave does not have:\n"
                                   "  Slave 2 (ID 7), Read: byte 1\n"));
}

// What the compile warns of in the values, marked in the rows of the registers concerned and listed at
// the end with the rows as the compile names them.
void TestCliMap::mapMarksValuesTheDeviceGetsOtherwise_data()
{
    QTest::addColumn<QByteArray>("registers");
    QTest::addColumn<QByteArray>("slaves");
    QTest::addColumn<QByteArray>("state"); // empty: no ParGen.xml, state register 0
    QTest::addColumn<QStringList>("lines"); // the output, each line with its blanks run together

    // Shared by all rows: in each case slave 1's free bytes stay as in the default project. The
    // empty first string is the blank line before the heading.
    const QStringList freeBytes{"", "Bytes that no register carries:", "Slave 1 (ID 5), Read: byte 3",
                                "Slave 1 (ID 5), Write: bytes 1-2"};
    const QString heading = QStringLiteral("Values the device gets otherwise than stored, or that clash:");
    // -1 is served as 65535, which is also the write register's index, so both rows are marked
    // "index used twice". The write row naming slave row 3 is missing from the table and appears
    // only in the list at the end.
    QTest::newRow("index -1 at the address of 65535, a row of no slave")
        << QByteArray("<InfoMod><Modbus_Read><row Index=\"-1\" NrDNNode=\"1\" PosComp=\"65538\"/></Modbus_Read>"
                      "<Modbus_Write><row Index=\"65535\" NrDNNode=\"2\" PosComp=\"1\"/>"
                      "<row Index=\"9\" NrDNNode=\"3\" PosComp=\"1\"/></Modbus_Write></InfoMod>")
        << Slaves << QByteArray()
        << QStringList{"Address (0-based) Page Slave ID Mnemonic High byte Low byte Note",
                       "-1 Read 1 5 pump 1 2 served as 65535, index used twice",
                       "65535 Write 2 7 None 1 index used twice"}
               + freeBytes
               + QStringList{"", heading, "register row 1 of the read page: index -1 is served as 65535",
                             "register row 1 of the write page: index 65535 is also that of register row 1 of the "
                             "read page: the device gets both at one address",
                             "register row 2 of the write page: its slave row 3 is not in the slave list: the "
                             "device does not get this register"};
    // ParGen.xml names 16, the address of the read register "$10", so that row is marked as the
    // slave-state register.
    QTest::newRow("the slave-state register's index") << Registers << Slaves << QByteArray("16")
        << QStringList{"Address (0-based) Page Slave ID Mnemonic High byte Low byte Note",
                       "4 Write 2 7 None 1", "16 Read 1 5 pump 1 2 the slave-state register"}
               + freeBytes
               + QStringList{"", heading,
                             "register row 1 of the read page: index 16 is also the register of the DeviceNet "
                             "slaves' state (communication settings): the device gets both at one address"};
    // ID 261 is reported as node address 5. That is also slave row 1's ID, which gives the second
    // warning.
    QTest::newRow("slave IDs") << Registers
        << QByteArray("<DNET_Net><row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"pump\"/>"
                      "<row ID=\"261\" NB_IN=\"1\" NB_OUT=\"0\" Mnemonic=\"\"/></DNET_Net>")
        << QByteArray()
        << QStringList{"Address (0-based) Page Slave ID Mnemonic High byte Low byte Note",
                       "4 Write 2 261 None 1", "16 Read 1 5 pump 1 2"}
               + freeBytes
               + QStringList{"", heading, "slave row 2: ID 261 is outside 0 to 63: the device gets node address 5",
                             "slave row 2: node address 5 is also that of slave row 1: no two nodes of a DeviceNet "
                             "network can share an address"};
}

void TestCliMap::mapMarksValuesTheDeviceGetsOtherwise()
{
    QFETCH(QByteArray, registers);
    QFETCH(QByteArray, slaves);
    QFETCH(QByteArray, state);
    Project p(registers + Comment, slaves);
    // An empty state column means no ParGen.xml, so the state register is 0.
    if (!state.isEmpty())
        p.setStateRegister(state);
    const CliRun r = runCli({QStringLiteral("map"), p.folder});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QStringList lines = r.out.split(QLatin1Char('\n'));
    // The output ends with a newline, so the split leaves one empty string last.
    QCOMPARE(lines.takeLast(), QString());
    for (QString &line : lines)
        line = line.simplified();
    // QTEST compares the lines with the row's "lines" column.
    QTEST(lines, "lines");
}

void TestCliMap::csvRoundTrip()
{
    Project p;
    const CliRun exported = runCli({QStringLiteral("map"), QStringLiteral("--csv"), p.folder});
    QCOMPARE(exported.code, 0);
    // Unlike the table, the CSV lists the read page before the write page. Lines end in CRLF, and
    // an empty Mnemonic or High byte cell stands for none.
    QCOMPARE(exported.out, QStringLiteral("Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\r\n"
                                          "16,read,1,5,pump,1,2\r\n"
                                          "4,write,2,7,,,1\r\n"));
    const QString csv = p.file(QStringLiteral("map.csv"), exported.out.toUtf8());
    const CliRun imported = runCli({QStringLiteral("map-import"), p.folder, csv});
    QCOMPARE(imported.code, 0);
    QCOMPARE(imported.err, QString());
    // Both existing rows are replaced by equal rows, so the saved file matches the original byte
    // for byte, "$10" included.
    QVERIFY2(imported.out.endsWith(QStringLiteral(": 2 registers imported (1 read, 1 write), 2 replaced\n"
                                                  "The Mnemonic column is not imported: a slave's mnemonic belongs "
                                                  "to the slave list.\n")),
             qPrintable(imported.out));
    QCOMPARE(readFile(p.defReg), Registers);

    // A changed tag list is taken whole.
    const QString edited = p.file(QStringLiteral("edited.csv"), "Address (0-based);Page;Slave;ID;Mnemonic;High byte;Low byte\n"
                                                                "100;write;1;5;;2;1\n");
    // The import replaces the whole map: the read register disappears, leaving <Modbus_Read/>, and
    // the one write row gets PosComp 131073 = 2 × 65536 + 1 (high byte 2, low byte 1).
    QCOMPARE(runCli({QStringLiteral("map-import"), p.folder, edited}).code, 0);
    QCOMPARE(readFile(p.defReg), QByteArray("<InfoMod><Modbus_Read/><Modbus_Write>"
                                            "<row Index=\"100\" NrDNNode=\"1\" PosComp=\"131073\"/>"
                                            "</Modbus_Write></InfoMod>") +
                                     Comment);
}

void TestCliMap::importRefusalChangesNothing()
{
    Project p;
    const QString csv = p.file(QStringLiteral("bad.csv"), "Address (0-based),Page,Slave,ID,Mnemonic,High byte,Low byte\n"
                                                          "1,read,1,5,,1,2\n"
                                                          "2,read,1,5,,1,4\n"
                                                          "3,write,2,7,,,1\n");
    const CliRun r = runCli({QStringLiteral("map-import"), p.folder, csv});
    QCOMPARE(r.code, 1);
    // A refusal prints nothing to standard output.
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, csv + QStringLiteral(": not imported, DefReg.xml is unchanged:\n"
                                         "Line 3: the low byte \"4\" is not a byte of the slave (1 to 3, or empty "
                                         "for None)\n"));
    QCOMPARE(readFile(p.defReg), Registers);

    // A file of the header alone (an export cut off) would empty the map.
    const QString headerOnly = p.file(QStringLiteral("header.csv"), "Address (0-based),Page,Slave,ID,Mnemonic,High "
                                                                    "byte,Low byte\r\n");
    const CliRun empty = runCli({QStringLiteral("map-import"), p.folder, headerOnly});
    QCOMPARE(empty.code, 1);
    QCOMPARE(empty.out, QString());
    QCOMPARE(empty.err, headerOnly + QStringLiteral(": not imported, DefReg.xml is unchanged:\n"
                                                    "the file holds no registers; nothing was changed\n"));
    QCOMPARE(readFile(p.defReg), Registers);

    // A CSV file that does not exist fails before anything is written.
    const CliRun missing = runCli({QStringLiteral("map-import"), p.folder, p.dir.filePath(QStringLiteral("no.csv"))});
    QCOMPARE(missing.code, 1);
    QVERIFY2(missing.err.startsWith(QStringLiteral("Cannot read ")), qPrintable(missing.err));
    QCOMPARE(readFile(p.defReg), Registers);
}

void TestCliMap::autoMap_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("rows"); // the new DefReg.xml between <InfoMod> and </InfoMod>
    QTest::addColumn<QByteArray>("state"); // the slave-state register of ParGen.xml; empty: no ParGen.xml
    // Index 0 is the slave-state register's without ParGen.xml: left free.
    QTest::newRow("defaults") << QStringList{}
                              << "read   slave 1 (ID 5): 1 register, indexes 1 to 1\n"
                                 "write  slave 1 (ID 5): 1 register, indexes 2 to 2\n"
                              << QByteArray("<Modbus_Read><row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                                            "<row Index=\"1\" NrDNNode=\"1\" PosComp=\"3\"/></Modbus_Read>"
                                            "<Modbus_Write><row Index=\"2\" NrDNNode=\"1\" PosComp=\"131073\"/>"
                                            "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Write>")
                              << QByteArray();
    // With the state register moved to 1000, index 0 is free again, so read takes 0 and write
    // takes 1.
    QTest::newRow("state register elsewhere: index 0 taken") << QStringList{}
                              << "read   slave 1 (ID 5): 1 register, indexes 0 to 0\n"
                                 "write  slave 1 (ID 5): 1 register, indexes 1 to 1\n"
                              << QByteArray("<Modbus_Read><row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                                            "<row Index=\"0\" NrDNNode=\"1\" PosComp=\"3\"/></Modbus_Read>"
                                            "<Modbus_Write><row Index=\"1\" NrDNNode=\"1\" PosComp=\"131073\"/>"
                                            "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Write>")
                              << QByteArray("1000");
    // The start 100 is the state register's index, so read takes 101 and write 102.
    QTest::newRow("state register at the start: the next one") << QStringList{"--start", "100"}
                              << "read   slave 1 (ID 5): 1 register, indexes 101 to 101\n"
                                 "write  slave 1 (ID 5): 1 register, indexes 102 to 102\n"
                              << QByteArray("<Modbus_Read><row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                                            "<row Index=\"101\" NrDNNode=\"1\" PosComp=\"3\"/></Modbus_Read>"
                                            "<Modbus_Write><row Index=\"102\" NrDNNode=\"1\" PosComp=\"131073\"/>"
                                            "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Write>")
                              << QByteArray("100");
    // The steps count from the start: the first slave starts there when it is free.
    QTest::newRow("write page, high first, from 17 in steps of 100")
        << QStringList{"--page", "write", "--high-first", "--start", "17", "--step", "100"}
        << "write  slave 1 (ID 5): 1 register, indexes 17 to 17\n"
        << QByteArray("<Modbus_Read><row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/></Modbus_Read>"
                      "<Modbus_Write><row Index=\"17\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                      "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Write>")
        << QByteArray();
    // A slave's run is not split around the state register: the whole run moves on the grid.
    QTest::newRow("state register on the grid: the next step") << QStringList{"--page", "write", "--start", "17",
                                                                             "--step", "100"}
        << "write  slave 1 (ID 5): 1 register, indexes 117 to 117\n"
        << QByteArray("<Modbus_Read><row Index=\"$10\" NrDNNode=\"1\" PosComp=\"65538\"/></Modbus_Read>"
                      "<Modbus_Write><row Index=\"117\" NrDNNode=\"1\" PosComp=\"131073\"/>"
                      "<row Index=\"4\" NrDNNode=\"2\" PosComp=\"1\"/></Modbus_Write>")
        << QByteArray("17");
}

void TestCliMap::autoMap()
{
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, state);
    Project p;
    if (!state.isEmpty())
        p.setStateRegister(state);
    // The options follow the folder.
    const CliRun r = runCli(QStringList{QStringLiteral("automap"), p.folder} + options);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    // Each expected line here adds exactly one register, so the line count is also the number of
    // registers added. The total line chooses "register" for 1 and "registers" otherwise.
    const int added = int(out.count(QLatin1Char('\n')));
    QVERIFY2(r.out.endsWith(
                 QStringLiteral("DefReg.xml: %1 %2 added\n").arg(added).arg(added == 1 ? "register" : "registers")),
             qPrintable(r.out));
    QCOMPARE(readFile(p.defReg), "<InfoMod>" + rows + "</InfoMod>" + Comment);

    // A second run finds every byte carried and leaves the file alone.
    const QByteArray mapped = readFile(p.defReg);
    const CliRun again = runCli(QStringList{QStringLiteral("automap"), p.folder} + options);
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out,
             QStringLiteral("Nothing to map: every byte already has a register. DefReg.xml is unchanged.\n"));
    QCOMPARE(readFile(p.defReg), mapped);
}

void TestCliMap::autoMapRefusalChangesNothing()
{
    Project p;
    // Read takes 65535, the only index from the start. Write then finds no free index, and the
    // whole run is refused.
    const CliRun r = runCli({QStringLiteral("automap"), p.folder, QStringLiteral("--start"), QStringLiteral("65535")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Error!! Slave 1 (ID 5), Write page: no run of 1 free register indexes from 65535 "
                                   "to 65535 holds all its registers: nothing was changed\n"));
    // Not even the read register that did fit is saved.
    QCOMPARE(readFile(p.defReg), Registers);
}

void TestCliMap::unreadableDocument()
{
    // Cut-off XML that no command can parse.
    const QByteArray broken = "<InfoMod><Modbus_Read><row";
    Project p(broken);
    const QString csv = p.file(QStringLiteral("map.csv"), "1,read,1,5,,1,2\n");
    // Every command fails with 1, names DefReg.xml on standard error, and leaves the broken file
    // as it was.
    for (const QStringList &command : {QStringList{"map"}, QStringList{"automap"}, QStringList{"map-import"}}) {
        QStringList arguments = command;
        arguments.append(p.folder);
        if (command.first() == QLatin1String("map-import"))
            arguments.append(csv);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("DefReg.xml")), qPrintable(r.err));
        QCOMPARE(readFile(p.defReg), broken);
    }
}

// map-import and automap take the configuration's lock: while another writer holds it, nothing is written.
void TestCliMap::writersOfTheMapWaitForTheLock()
{
    Project p;
    // This header has no ID or Mnemonic column; the remaining columns are found by name.
    const QString csv = p.file(QStringLiteral("tags.csv"), "Address (0-based),Page,Slave,High byte,Low byte\n"
                                                           "1,read,1,1,2\n");
    // Held by the test process itself for as long as this scope lasts.
    const ConfigurationLock compiling(p.folder, ConfigurationLock::Compile, 0);
    // The lock holder is this test process, so the message names its PID and the test executable's
    // base name. The folder appears cleaned and with native separators.
    const QString held = QDir::toNativeSeparators(QDir::cleanPath(p.folder)) +
                         QStringLiteral(": another compile or change of this configuration's register map is "
                                        "running (process %1, %2); nothing was written\n")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // map-import and automap both exit with 1, print the same message, and leave DefReg.xml
    // untouched.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("map-import"), p.folder, csv}, QStringList{QStringLiteral("automap"), p.folder}}) {
        const CliRun r = runCli(arguments);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, held);
        QCOMPARE(readFile(p.defReg), Registers);
    }
}

void TestCliMap::slaveListBeyondTheLimits_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("message");
    // 2147483647 is the largest int, far past the 455 allowed for a byte count.
    const QByteArray huge = "<row ID=\"5\" NB_IN=\"2\" NB_OUT=\"2147483647\" Mnemonic=\"\"/>";
    const QString bytes = QStringLiteral("Error in row 1 of the DeviceNet slave list: the number of input or output "
                                         "bytes is outside 0 to 455.");
    QByteArray many;
    // 65 slaves, one more than the device takes.
    for (int i = 1; i <= 65; ++i)
        many += "<row ID=\"" + QByteArray::number(i) + "\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"\"/>";
    const QString rows = QStringLiteral("Row 65 of the DeviceNet slave list is more than the device takes");
    // Each of the five commands gets each of the three cases, fifteen rows in all.
    for (const QStringList &command : {QStringList{"map"}, QStringList{"map", "--csv"}, QStringList{"automap"},
                                       QStringList{"map-import"}, QStringList{"compile"}}) {
        const QByteArray name = command.join(QLatin1Char(' ')).toUtf8();
        QTest::newRow(name + ", a byte count of 2147483647") << command << huge << bytes;
        QTest::newRow(name + ", 456 input bytes")
            << command << QByteArray("<row ID=\"5\" NB_IN=\"456\" NB_OUT=\"1\" Mnemonic=\"\"/>") << bytes;
        QTest::newRow(name + ", 65 slaves") << command << many << rows;
    }
}

void TestCliMap::slaveListBeyondTheLimits()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, rows);
    QFETCH(QString, message);
    Project p;
    writeFile(p.folder + QStringLiteral("/DNET_Net.xml"), "<DNET_Net>" + rows + "</DNET_Net>" + Comment);
    // The command name, then the folder, then the command's options: "map --csv" becomes map
    // FOLDER --csv.
    QStringList arguments{command.first(), p.folder};
    arguments += command.mid(1);
    if (command.first() == QLatin1String("map-import"))
        arguments.append(p.file(QStringLiteral("map.csv"), "Address (0-based),Page,Slave,High byte,Low byte\n"
                                                           "1,read,1,1,\n"));
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    // The message starts with the native path of DNET_Net.xml.
    QVERIFY2(r.err.startsWith(QDir::toNativeSeparators(p.folder + QStringLiteral("/DNET_Net.xml: ")) + message),
             qPrintable(r.err));
    QCOMPARE(readFile(p.defReg), Registers);
    // compile is refused before it creates the bin folder.
    QVERIFY(!QFileInfo::exists(p.folder + QStringLiteral("/bin")));
}

void TestCliMap::everyCommandChecksItsOutput_data()
{
    // IMAGE2, CSV and BANK are placeholders too; they are replaced with paths before the run.
    QTest::addColumn<QStringList>("arguments"); // PROJECT stands for the configuration folder
    QTest::addColumn<int>("code");
    QTest::newRow("help") << QStringList{"--help"} << 1;
    QTest::newRow("map --help") << QStringList{"map", "--help"} << 1;
    QTest::newRow("map") << QStringList{"map", "PROJECT"} << 1;
    QTest::newRow("map --csv") << QStringList{"map", "--csv", "PROJECT"} << 1;
    QTest::newRow("automap") << QStringList{"automap", "PROJECT"} << 1;
    QTest::newRow("map-import") << QStringList{"map-import", "PROJECT", "CSV"} << 1;
    QTest::newRow("compile") << QStringList{"compile", "PROJECT"} << 1;
    QTest::newRow("dump") << QStringList{"dump", "BANK"} << 1;
    // diff's 1 means "they differ": output that did not reach its place is trouble, 2.
    QTest::newRow("diff, the same") << QStringList{"diff", "IMAGE2", "PROJECT"} << 2;
    QTest::newRow("diff --csv") << QStringList{"diff", "--csv", "IMAGE2", "PROJECT"} << 2;
    QTest::newRow("lang-template") << QStringList{"lang-template"} << 1;
}

void TestCliMap::everyCommandChecksItsOutput()
{
    QFETCH(QStringList, arguments);
    Project p;
    const QString csv =
        p.file(QStringLiteral("map.csv"), "Address (0-based),Page,Slave,High byte,Low byte\n1,read,1,1,\n");
    // Compiles first so that the bank images under bin exist for dump and diff.
    QVERIFY(runCli({QStringLiteral("compile"), p.folder}).code == 0);
    arguments.replaceInStrings(QStringLiteral("IMAGE2"), p.folder + QStringLiteral("/bin/bank2.bin"))
        .replaceInStrings(QStringLiteral("PROJECT"), p.folder)
        .replaceInStrings(QStringLiteral("CSV"), csv)
        .replaceInStrings(QStringLiteral("BANK"), p.folder + QStringLiteral("/bin/bank.bin"));

    FullDevice full;
    // Standard output goes to the full device; standard error is collected in a string.
    QTextStream out(&full);
    QString errText;
    QTextStream err(&errText);
    const int code = Cli::run(arguments, out, err);
    // The stream buffers what it writes; without flush errText could still be empty when it is
    // checked.
    err.flush();
    QTEST(code, "code");
    // Whatever the command, the last line on standard error reports the failed write with the
    // device's reason.
    QVERIFY2(errText.endsWith(QStringLiteral("Cannot write standard output: No space left on device\n")),
             qPrintable(errText));
}

void TestCliMap::autoMapPrintsOnlyWhatWasSaved()
{
    // DefReg.xml read through a symbolic link, which no save writes through.
    Project p;
    const QString real = p.file(QStringLiteral("real.xml"), Registers);
    // DefReg.xml is replaced by a symbolic link to real.xml.
    QVERIFY(QFile::remove(p.defReg));
    SW_MAKE_SPECIAL_FILE(TestFiles::makeSymbolicLink(real, p.defReg));
    const CliRun r = runCli({QStringLiteral("automap"), p.folder});
    // automap refuses to save through the link: exit 1, nothing on standard output, the link named
    // on standard error, and the link's target unchanged.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("symbolic link")), qPrintable(r.err));
    QCOMPARE(readFile(real), Registers);
}

void TestCliMap::importHeldToTheRegistersOfAPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("section"); // the refused section, or empty when the import is taken
    // 6144 registers per section is accepted, one more is refused. Each CSV row names slave 1 with
    // no bytes, and the import replaces the whole map, so the total is exactly count.
    QTest::newRow("6144 read") << "read" << 6144 << "";
    QTest::newRow("6145 read") << "read" << 6145 << "Modbus_Read";
    QTest::newRow("6145 write") << "write" << 6145 << "Modbus_Write";
}

void TestCliMap::importHeldToTheRegistersOfAPage()
{
    QFETCH(QString, page);
    QFETCH(int, count);
    QFETCH(QString, section);
    Project p;
    QByteArray csv = "Address (0-based),Page,Slave,High byte,Low byte\n";
    for (int i = 0; i < count; ++i)
        csv += QByteArray::number(i) + ',' + page.toLatin1() + ",1,,\n";
    const QString file = p.file(QStringLiteral("big.csv"), csv);
    const CliRun r = runCli({QStringLiteral("map-import"), p.folder, file});
    if (section.isEmpty()) {
        QCOMPARE(r.code, 0);
        // What the import takes, the compile takes.
        QCOMPARE(runCli({QStringLiteral("compile"), p.folder}).code, 0);
        return;
    }
    QCOMPARE(r.code, 1);
    // The refusal names the CSV file, then DefReg.xml with its native path, then the section over
    // the limit.
    QCOMPARE(r.err, file + QStringLiteral(": not imported, DefReg.xml is unchanged:\n") +
                        QDir::toNativeSeparators(p.defReg) + QStringLiteral(": ") + section +
                        QStringLiteral(" has more than 6144 registers that name an existing slave; the device holds "
                                       "at most 6144 per section\n"));
    QCOMPARE(readFile(p.defReg), Registers);
}

void TestCliMap::importCountsEveryReplacedRow()
{
    // Rows of a slave that is gone and a comment among the rows are dropped by the save as well.
    Project p("<InfoMod><Modbus_Read>"
              "<row Index=\"1\" NrDNNode=\"1\" PosComp=\"1\"/>"
              "<row Index=\"2\" NrDNNode=\"9\" PosComp=\"1\"/>"
              "<!-- kept by hand -->"
              "</Modbus_Read><Modbus_Write>"
              "<row Index=\"3\" NrDNNode=\"2\" PosComp=\"1\"/>"
              "</Modbus_Write></InfoMod>" +
              Comment);
    const QString csv =
        p.file(QStringLiteral("map.csv"), "Address (0-based),Page,Slave,High byte,Low byte\n7,read,1,1,\n");
    const CliRun r = runCli({QStringLiteral("map-import"), p.folder, csv});
    QCOMPARE(r.code, 0);
    // "4 replaced" counts the three old rows and the comment. "1 registers" shows that this count
    // is not adjusted for the singular, unlike automap's total.
    QVERIFY2(r.out.endsWith(QStringLiteral(": 1 registers imported (1 read, 0 write), 4 replaced\n")),
             qPrintable(r.out));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliMap)
#include "tst_cli_map.moc"
