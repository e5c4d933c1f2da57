/*
 * Tests for the command-line program's compile and dump commands, run as a separate process
 * through runCli, which returns the exit code and the standard output and error text. Each test
 * copies a golden configuration folder into its own temporary folder with copyCase, so no test
 * sees another's bin folder or edits. Tests may first rewrite one XML document, set a lock file or
 * make a hard link, then compile and compare the messages with the files left in bin. The dump
 * tests compile first and then read, or alter and read, the images the compile wrote.
 */
#include "CliRun.h"
#include "Portable.h"
#include "TestFiles.h"
#include "base/ConfigurationLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A second name for the file (a hard link); false where the file system makes none.
bool makeHardLink(const QString &existing, const QString &link)
{
#ifdef Q_OS_WIN
    // CreateHardLinkW takes the new name first and the existing file second, the reverse of POSIX
    // link(); a nonzero result means the link was made.
    return ::CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
                             reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(existing).utf16()), nullptr);
#else
    // link() returns 0 on success; names are encoded as the file system expects, so a name that is
    // not ASCII reaches the call unchanged.
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}

// A copy of a golden configuration folder.
QString copyCase(const QTemporaryDir &dir, const QString &name)
{
    // The target folder gets the golden case's own name, so error messages and file paths can be
    // built from dir and name alone.
    const QString target = dir.filePath(name);
    // mkpath also succeeds when the folder already exists, which keeps a second copy into the same
    // temporary folder from failing here.
    QDir().mkpath(target);
    // SW_TEST_DATA is a string literal joined with "/compile/" at compile time; the golden cases
    // are folders below it.
    const QDir source(QStringLiteral(SW_TEST_DATA "/compile/") + name);
    // Only top-level *.xml files are copied, so the copy never holds a bin folder and each test
    // starts uncompiled; a failed copy is not checked and shows up later as a compile error.
    for (const QString &file : source.entryList({QStringLiteral("*.xml")}, QDir::Files))
        QFile::copy(source.filePath(file), target + QLatin1Char('/') + file);
    // The path keeps Qt's forward slashes; tests that compare printed paths pass it through
    // Portable::native first.
    return target;
}

} // namespace

// Each private slot is run by QTest in the order declared; a slot ending in _data fills the table
// that the slot of the same name reads one row at a time.
class TestCliCompile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void compileWritesBothFiles();
    void compileErrorWritesNothing();
    void registersPastTheirSlavesBytes_data();
    void registersPastTheirSlavesBytes();
    void valuesTheDeviceGetsOtherwise_data();
    void valuesTheDeviceGetsOtherwise();
    void dumpBank();
    void dumpBank2();
    void dumpBank2WithWrongChecksum();
    void dumpBank2SumsTheLastByteOfTheBlock();
    void outOfMemoryEndsTheCommandWithAMessage();
    void dumpRefusesOtherFiles_data();
    void dumpRefusesOtherFiles();
    void messagesNameWhatIsMeant_data();
    void messagesNameWhatIsMeant();
    void folderNamesThatAreNoText();
    void aLockFileWithASecondNameIsRefused();
    void theHoldersTextIsShownPrintable();
};

void TestCliCompile::usage_data()
{
    // Each row gives the arguments, the expected exit code, a text for standard output and a text
    // for standard error: 0 for help, 2 for a usage mistake, 1 when the named folder or file
    // cannot be used.
    addUsageColumns();
    QTest::newRow("compile --help") << QStringList{"compile", "--help"} << 0 << "compile [--strict] PROJECT_FOLDER"
                                    << "";
    QTest::newRow("dump --help") << QStringList{"dump", "--help"} << 0 << "dump FILE"
                                 << "";
    QTest::newRow("--help lists compile's option") << QStringList{"--help"} << 0 << "compile [--strict] PROJECT_FOLDER"
                                                   << "";
    QTest::newRow("--help lists monitor's period") << QStringList{"--help"} << 0 << "[--period MS]" << "";
    // Without a folder the command is a usage mistake (code 2), unlike a folder that does not
    // exist (code 1, row "compile missing folder").
    QTest::newRow("compile without folder") << QStringList{"compile"} << 2 << ""
                                            << "Usage: SW40917-cli compile";
    QTest::newRow("compile --strict without folder") << QStringList{"compile", "--strict"} << 2 << ""
                                                     << "Usage: SW40917-cli compile [--strict]";
    QTest::newRow("compile two folders") << QStringList{"compile", "a", "b"} << 2 << ""
                                         << "Usage";
    QTest::newRow("dump unknown option") << QStringList{"dump", "--all"} << 2 << ""
                                         << "Usage: SW40917-cli dump";
    QTest::newRow("compile missing folder") << QStringList{"compile", "/nonexistent/folder"} << 1 << ""
                                            << "Not a configuration folder";
    QTest::newRow("dump missing file") << QStringList{"dump", "/nonexistent/bank.bin"} << 1 << ""
                                       << "Cannot read";
}

void TestCliCompile::usage()
{
    // Fetches the columns declared by addUsageColumns, runs the program and checks the current
    // row.
    checkUsageRow();
}

void TestCliCompile::compileWritesBothFiles()
{
    // The temporary folder and everything in it are removed when dir goes out of scope at the end
    // of the test.
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    const CliRun r = runCli({QStringLiteral("compile"), folder});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QString bin = QDir(folder).absoluteFilePath(QStringLiteral("bin"));
    // One line per image with its size in bytes, paths in the platform's separators: 72 bytes for
    // bank.bin and 101376 for bank2.bin.
    QCOMPARE(r.out, QStringLiteral("%1 (72 bytes)\n%2 (101376 bytes)\n")
                        .arg(Portable::native(bin + QStringLiteral("/bank.bin")),
                             Portable::native(bin + QStringLiteral("/bank2.bin"))));
    // Checks the size on disk as well as the printed one, so the message cannot disagree with the
    // file that was written.
    QCOMPARE(QFileInfo(folder + QStringLiteral("/bin/bank.bin")).size(), qint64(72));
}

void TestCliCompile::compileErrorWritesNothing()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("error-nb-in"));
    const CliRun r = runCli({QStringLiteral("compile"), folder});
    // Exit code 1 with nothing on standard output; the error names the document's row and
    // attribute.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("row 2: attribute NB_IN \"abc\" is not an integer")), qPrintable(r.err));
    // Nothing made for a compile that writes nothing: no bin folder, no lock file.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/bin")));
}

// What a stored configuration may hold but the device should not get: registers carrying bytes their
// slave does not have, a slave at the converter's own node address (10 in the example's ParGen.xml).
// Each is a warning and compiled, or with --strict an error with nothing written.
void TestCliCompile::registersPastTheirSlavesBytes_data()
{
    // strict adds --strict; code is the expected exit code; err is standard error in full.
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QByteArray>("slaves"); // DNET_Net.xml's rows; empty: the example's
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    // Slave 1 shrunk to 1 byte OUT: register 100 carries its bytes 1 and 2.
    const QByteArray shrunk = "<row ID=\"1\" NB_IN=\"4\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                              "<row ID=\"2\" NB_IN=\"6\" NB_OUT=\"8\" Mnemonic=\"\"/>";
    const QString past = QStringLiteral(
        "1 Modbus Register carries bytes that its DeviceNet Slave does not have, so the device would serve other "
        "Slaves' bytes there:\nRead, index 100: slave 1 (ID 1) has 1 byte, not byte 2\n");
    // Slave 2 at node address 10.
    const QByteArray atMaster = "<row ID=\"1\" NB_IN=\"4\" NB_OUT=\"2\" Mnemonic=\"\"/>"
                                "<row ID=\"10\" NB_IN=\"6\" NB_OUT=\"8\" Mnemonic=\"\"/>";
    const QString master = QStringLiteral(
        "Slave 2 (ID 10) has the node address of the converter itself (DeviceNet MAC ID 10 in the communication "
        "settings): no two nodes of a DeviceNet network can share an address.\n");
    const QByteArray both = "<row ID=\"10\" NB_IN=\"4\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                            "<row ID=\"2\" NB_IN=\"6\" NB_OUT=\"8\" Mnemonic=\"\"/>";
    // Both faults on one slave: row 1 gets node address 10 and only 1 byte OUT, so the texts above
    // are reused with the ID and the slave row changed.
    const QString pastOfBoth = QString(past).replace(QStringLiteral("(ID 1)"), QStringLiteral("(ID 10)"));
    const QString masterOfBoth = QString(master).replace(QStringLiteral("Slave 2"), QStringLiteral("Slave 1"));
    QTest::newRow("past: warned and compiled") << false << shrunk << 0 << "Warning: " + past;
    QTest::newRow("past, strict: an error") << true << shrunk << 1 << "Error: " + past;
    // A strict run of the unchanged example prints nothing and exits 0, so --strict by itself
    // refuses nothing.
    QTest::newRow("strict, nothing to say") << true << QByteArray() << 0 << QString();
    QTest::newRow("master address: warned and compiled") << false << atMaster << 0 << "Warning: " + master;
    QTest::newRow("master address, strict: an error") << true << atMaster << 1 << "Error: " + master;
    // With both faults the register line comes before the node-address line; the comparison is of
    // the whole text, so the order is part of the check.
    QTest::newRow("both, strict: both said") << true << both << 1
                                             << "Error: " + pastOfBoth + "Error: " + masterOfBoth;
}

void TestCliCompile::registersPastTheirSlavesBytes()
{
    QFETCH(bool, strict);
    QFETCH(QByteArray, slaves);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    // An empty slaves value keeps the example's DNET_Net.xml; otherwise the whole document is
    // replaced by the row's slave list.
    if (!slaves.isEmpty()) {
        QFile f(folder + QStringLiteral("/DNET_Net.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<DNET_Net>" + slaves + "</DNET_Net>");
    }
    QStringList arguments{QStringLiteral("compile"), folder};
    if (strict)
        arguments.insert(1, QStringLiteral("--strict"));
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, code);
    QTEST(r.err, "err");
    // Standard output holds the written images' lines only on success, so it is empty exactly when
    // the exit code is not 0.
    QCOMPARE(r.out.isEmpty(), code != 0);
    // A refused compile leaves neither image; an accepted one, warned or not, leaves both.
    QCOMPARE(QFile::exists(folder + QStringLiteral("/bin/bank.bin")), code == 0);
    QCOMPARE(QFile::exists(folder + QStringLiteral("/bin/bank2.bin")), code == 0);
}

// Values the editors refuse but a hand-edited or foreign document can hold, and the clash of a register
// with the slave-state register: each named by its row with what the device gets, one line each; compiled
// as ever, or with --strict an error with nothing written. The example: slaves 1 (ID 1, 2 bytes OUT) and 2
// (ID 2), read register 100 of slave 1, write register 200 of slave 2, state register 0.
void TestCliCompile::valuesTheDeviceGetsOtherwise_data()
{
    // Each of these columns replaces one document, or the one value in ParGen.xml for state; an
    // empty value keeps the example's, and lines holds the expected messages without their Warning
    // or Error prefix.
    QTest::addColumn<QByteArray>("slaves");    // DNET_Net.xml's rows; empty: the example's
    QTest::addColumn<QByteArray>("readRows");  // Modbus_Read's rows; empty: the example's
    QTest::addColumn<QByteArray>("writeRows"); // Modbus_Write's rows; empty: the example's
    QTest::addColumn<QByteArray>("state");     // MTCPs_DN_State; empty: the example's 0
    QTest::addColumn<QStringList>("lines");

    // An empty array, standing for "keep the example's" in every column it is put in.
    const QByteArray example;
    // A read-page row with PosComp 1, so the row names only its index and slave row; the slave row
    // defaults to 1.
    const auto read = [](const char *index, const char *node = "1") {
        return QByteArray("<row Index=\"") + index + "\" NrDNNode=\"" + node + "\" PosComp=\"1\"/>";
    };
    // As many bytes as the example's slaves, so that its registers stay within them.
    const auto slave = [](const char *id, const char *in = "6", const char *out = "8") {
        // A slave row with the given ID and byte counts; the defaults give 6 bytes IN and 8 OUT.
        return QByteArray("<row ID=\"") + id + "\" NB_IN=\"" + in + "\" NB_OUT=\"" + out + "\" Mnemonic=\"\"/>";
    };
    // Two slaves big enough for the example's registers, so the "nothing to say" row changes the
    // slave list and still expects no message.
    const QByteArray twoSlaves = slave("1") + slave("2");

    // An index below 0 is written as 16 bits: -1 becomes 65535.
    QTest::newRow("index -1") << example << read("-1") << example << example
                              << QStringList{"register row 1 of the read page: index -1 is served as 65535"};
    // 65536 is written as 0, and 0 is the example's state register, so the one row gives two
    // lines: first the wrap, then the clash.
    QTest::newRow("index 65536, in row 2") << example << read("100") + read("65536") << example << example
                                          << QStringList{"register row 2 of the read page: index 65536 is served as 0",
                                                         "register row 2 of the read page: index 0 is also the "
                                                         "register of the DeviceNet slaves' state (communication "
                                                         "settings): the device gets both at one address"};
    // $ marks a hexadecimal index: $10064 is 65636, written as 65636 - 65536 = 100.
    QTest::newRow("hexadecimal beyond 65535") << example << read("$10064") << example << QByteArray("7")
                                              << QStringList{"register row 1 of the read page: index $10064 is "
                                                             "served as 100"};
    QTest::newRow("index 65535 is no problem") << example << read("65535") << example << example << QStringList();
    // The second register uses slave row 2, so the clash is of the index alone, whatever the
    // slave.
    QTest::newRow("two registers at one index, two slaves")
        << example << read("100") + read("100", "2") << example << example
        << QStringList{"register row 2 of the read page: index 100 is also that of register row 1 of the read "
                       "page: the device gets both at one address"};
    // The read and the write page share one address space: write index 100 clashes with the
    // example's read index 100.
    QTest::newRow("one index on both pages") << example << example << read("100", "2") << example
                                             << QStringList{"register row 1 of the write page: index 100 is also "
                                                            "that of register row 1 of the read page: the device "
                                                            "gets both at one address"};
    // Row 2's -1 is first written as 65535, then found at row 1's 65535; both lines name row 2.
    QTest::newRow("-1 and 65535 at one address")
        << example << read("65535") + read("-1", "2") << example << example
        << QStringList{"register row 2 of the read page: index -1 is served as 65535",
                       "register row 2 of the read page: index 65535 is also that of register row 1 of the read "
                       "page: the device gets both at one address"};
    // Slave rows count from 1, so 0 refers to no slave and the register is left out of the image.
    QTest::newRow("slave row 0") << example << read("100") + read("101", "0") << example << example
                                 << QStringList{"register row 2 of the read page: its slave row 0 is not in the "
                                                "slave list: the device does not get this register"};
    QTest::newRow("slave row past the list") << example << example << read("201", "3") << example
                                             << QStringList{"register row 1 of the write page: its slave row 3 is "
                                                            "not in the slave list: the device does not get this "
                                                            "register"};
    // 99 fits in a byte and is kept as 99, but a DeviceNet node address must lie in 0 to 63.
    QTest::newRow("slave ID 99") << slave("1") + slave("99") << example << example << example
                                 << QStringList{"slave row 2: ID 99 is outside 0 to 63: the device gets node "
                                                "address 99"};
    // The ID is written as one byte: -5 becomes 256 - 5 = 251.
    QTest::newRow("slave ID -5") << slave("-5") + slave("2") << example << example << example
                                 << QStringList{"slave row 1: ID -5 is outside 0 to 63: the device gets node "
                                                "address 251"};
    QTest::newRow("slave ID 63 is no problem") << slave("63") + slave("2") << example << example << example
                                               << QStringList();
    // IDs are compared as numbers, so "5" and "05" are the same node address.
    QTest::newRow("two slaves at one node address")
        << slave("5") + slave("05") << example << example << example
        << QStringList{"slave row 2: node address 5 is also that of slave row 1: no two nodes of a DeviceNet "
                       "network can share an address"};
    // 261 is written as 261 - 256 = 5, which then clashes with row 1's 5: two lines for slave row
    // 2.
    QTest::newRow("ID 261 at the address of 5")
        << slave("5") + slave("261") << example << example << example
        << QStringList{"slave row 2: ID 261 is outside 0 to 63: the device gets node address 5",
                       "slave row 2: node address 5 is also that of slave row 1: no two nodes of a DeviceNet "
                       "network can share an address"};
    QByteArray full; // 63 slaves of 96 bytes each way: 6048
    QByteArray limit; // 60 of 100: 6000, what the slave list accepts
    // Every address but the converter's own (10 in the example).
    for (int i = 0; i < 63; ++i) {
        // IDs 0 to 9, then 11 to 63: 63 slaves, one at every node address but 10, so no address
        // clash adds a line.
        const QByteArray id = QByteArray::number(i < 10 ? i : i + 1);
        full += slave(id.constData(), "96", "96");
        if (i < 60)
            limit += slave(id.constData(), "100", "100");
    }
    // 63 * 96 = 6048 on each side, over the limit of 6000, so one line for IN and one for OUT; the
    // limit list has 60 * 100 = 6000 and gives none.
    QTest::newRow("6048 bytes each way")
        << full << example << example << example
        << QStringList{"the slave list: the slaves' input bytes (N Byte IN) add up to 6048, more than the 6000 "
                       "the slave list accepts",
                       "the slave list: the slaves' output bytes (N Byte OUT) add up to 6048, more than the 6000 "
                       "the slave list accepts"};
    QTest::newRow("6000 bytes each way is no problem") << limit << example << example << example << QStringList();
    // The state register moved to 200 lands on the example's write register 200.
    QTest::newRow("state register at a mapped index")
        << example << example << example << QByteArray("200")
        << QStringList{"register row 1 of the write page: index 200 is also the register of the DeviceNet "
                       "slaves' state (communication settings): the device gets both at one address"};
    // A state register of 65636 is expected to give no line, unlike one on a mapped index.
    QTest::newRow("state register beyond every index") << example << example << example << QByteArray("65636")
                                                       << QStringList();
    QTest::newRow("nothing to say") << twoSlaves << example << example << example << QStringList();
}

void TestCliCompile::valuesTheDeviceGetsOtherwise()
{
    QFETCH(QByteArray, slaves);
    QFETCH(QByteArray, readRows);
    QFETCH(QByteArray, writeRows);
    QFETCH(QByteArray, state);
    QFETCH(QStringList, lines);
    // Each row is run twice on fresh copies: without --strict every line is a warning and the
    // images are written; with it every line is an error and nothing is written.
    for (const bool strict : {false, true}) {
        QTemporaryDir dir;
        const QString folder = copyCase(dir, QStringLiteral("example"));
        if (!slaves.isEmpty())
            QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("/DNET_Net.xml"), "<DNET_Net>" + slaves + "</DNET_Net>"));
        if (!readRows.isEmpty() || !writeRows.isEmpty()) {
            // When only one page is given, the other keeps the example's row, so a test of one
            // page cannot lose the other page's register.
            const QByteArray readSection = readRows.isEmpty() ? "<row Index=\"100\" NrDNNode=\"1\" PosComp=\"65538\"/>"
                                                              : readRows;
            const QByteArray writeSection = writeRows.isEmpty() ? "<row Index=\"200\" NrDNNode=\"2\" PosComp=\"3\"/>"
                                                                : writeRows;
            QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("/DefReg.xml"),
                                     "<InfoMod><Modbus_Read>" + readSection + "</Modbus_Read><Modbus_Write>" +
                                         writeSection + "</Modbus_Write></InfoMod>"));
        }
        if (!state.isEmpty()) {
            QByteArray parGen = TestFiles::readFile(folder + QStringLiteral("/ParGen.xml"));
            // The replace needs the exact text of the example's state element; if that text
            // differs, nothing is replaced and the run keeps state 0.
            parGen.replace("<MTCPs_DN_State>0<", "<MTCPs_DN_State>" + state + "<");
            QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("/ParGen.xml"), parGen));
        }
        QStringList arguments{QStringLiteral("compile"), folder};
        if (strict)
            arguments.insert(1, QStringLiteral("--strict"));
        const CliRun r = runCli(arguments);
        QString expected;
        for (const QString &line : lines)
            expected += (strict ? QStringLiteral("Error: ") : QStringLiteral("Warning: ")) + line + QLatin1Char('\n');
        QCOMPARE(r.err, expected);
        // Only a strict run with at least one line is refused; a strict run of a clean row still
        // compiles.
        const bool refused = strict && !lines.isEmpty();
        QCOMPARE(r.code, refused ? 1 : 0);
        QCOMPARE(r.out.isEmpty(), refused);
        QCOMPARE(QFile::exists(folder + QStringLiteral("/bin/bank2.bin")), !refused);
    }
}

// Compiles the example, then checks that the dump of bank.bin holds each listed text somewhere in
// its output.
void TestCliCompile::dumpBank()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    const CliRun r = runCli({QStringLiteral("dump"), folder + QStringLiteral("/bin/bank.bin")});
    QCOMPARE(r.code, 0);
    // Slave 2's offsets of 4 and 2 equal slave 1's 4 bytes IN and 2 OUT, the bytes placed before
    // it.
    for (const char *expected :
         {"bank.bin, 72 bytes", "read section         34", "parameter section    48",
          "2: ID 2, NB_IN 6, NB_OUT 8, input offset 4, output offset 2",
          "Read registers (1)\n  1: index 100, low part 2, high part 1, slave position 0",
          "Write registers (1)\n  1: index 200, low part 3, high part 0, slave position 1",
          "DNET_BAUD            2 (500000 bit/s)", "MTCPs_IP             192.168.0.10",
          "MTCPs_GAT            192.168.0.1", "MTCPs_PORT           502", "slave count          2"})
        QVERIFY2(r.out.contains(QLatin1String(expected)), expected);
}

// The dump of bank2.bin lists the parameter block at offset 98304 and a stored checksum that
// equals the computed one, 6373 for the example.
void TestCliCompile::dumpBank2()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    const CliRun r = runCli({QStringLiteral("dump"), folder + QStringLiteral("/bin/bank2.bin")});
    QCOMPARE(r.code, 0);
    for (const char *expected :
         {"bank2.bin, 101376 bytes", "parameter block      offset 98304", "BaudRate             500000 bit/s",
          "Gateway              255.255.255.255", "SlaveTableAddress    0x68800", "ReadCount            1",
          "stored               6373", "computed             6373", "The checksum is correct.",
          "slot 1: ID 2, NB_IN 6, NB_OUT 8, input offset 4, output offset 2",
          "Write registers (1)\n  slot 0: index 200, low part 3, high part 0, slave index 1",
          "Fixed fields: all at their usual values"})
        QVERIFY2(r.out.contains(QLatin1String(expected)), expected);
}

void TestCliCompile::dumpBank2WithWrongChecksum()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    // Changes one byte of a compiled image and leaves its stored checksum as it is.
    QFile file(folder + QStringLiteral("/bin/bank2.bin"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // 98304 is where the parameter block starts, as the dump of bank2.bin shows; byte 80 lies
    // inside it.
    file.seek(98304 + 80); // a fixed byte inside the block
    file.write("\x05", 1);
    file.close();

    // Refused with the reason: the core's decoder takes nothing it would have to guess about.
    const CliRun r = runCli({QStringLiteral("dump"), file.fileName()});
    // Exit 1 and an empty standard output: the dump prints nothing of an image whose checksum does
    // not match.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(
        r.err.contains(QLatin1String("bank2.bin: the stored checksum differs from the sum of the parameter block")),
        qPrintable(r.err));
}

void TestCliCompile::dumpBank2SumsTheLastByteOfTheBlock()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    QFile file(folder + QStringLiteral("/bin/bank2.bin"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Byte 2043 of the block, always 0 in a compiled image, set to 1 with the stored sum to match.
    file.seek(98304 + 2043);
    // One byte at 2043 and four after it: 6373 + 1 = 6374 is stored little-endian in bytes 2044 to
    // 2047, so the sum still matches.
    file.write("\x01\xE6\x18\x00\x00", 5); // 6373 + 1 = 0x18E6
    file.close();

    // The sum covers that byte, so the checksum passes; the byte is then refused as one no compile writes.
    const CliRun r = runCli({QStringLiteral("dump"), file.fileName()});
    QCOMPARE(r.code, 1);
    // 98304 + 2043 = 100347, the offset the message names, so the checksum passed and the refusal
    // came from the value of the byte itself.
    QVERIFY2(r.err.contains(QLatin1String("offset 100347 holds 1 where the compile writes 0 (parameter block, "
                                          "Fixed2040)")),
             qPrintable(r.err));
}

void TestCliCompile::outOfMemoryEndsTheCommandWithAMessage()
{
    QString text;
    QTextStream err(&text);
    // The lambda throws at once, so the exit code and the text come from guarded's own handling of
    // std::bad_alloc.
    const int code = Cli::guarded(err, []() -> int { throw std::bad_alloc(); });
    err.flush();
    // The exit code is compared with Cli::Failed, whatever number that stands for.
    QCOMPARE(code, int(Cli::Failed));
    QVERIFY2(text.startsWith(QLatin1String("Out of memory. There is not enough memory")), qPrintable(text));
    // The message is for the person at the terminal, so the exception's type name must not appear
    // in it.
    QVERIFY(!text.contains(QLatin1String("bad_alloc")));
}

void TestCliCompile::dumpRefusesOtherFiles_data()
{
    // Each row is a whole file's bytes; every one must be refused as neither image.
    QTest::addColumn<QByteArray>("bytes");
    // A file of zero bytes is refused like any other.
    QTest::newRow("empty") << QByteArray();
    // Each hex row breaks the one header rule that its row name states.
    QTest::newRow("short header") << QByteArray::fromHex("10000000");
    QTest::newRow("first offset not 16") << QByteArray::fromHex("11000000 11000000 11000000 11000000");
    QTest::newRow("length beyond the offsets") << QByteArray::fromHex("10000000 10000000 10000000 10000000 00");
    QTest::newRow("slave section not whole records")
        << QByteArray::fromHex("10000000 14000000 14000000 14000000 00000000");
    // Both bank2.bin rows are of zero bytes, and bank2.bin is recognized by its exact size, so
    // 101375 and 101377 bytes are both refused.
    QTest::newRow("one byte short of bank2.bin") << QByteArray(101375, '\0');
    QTest::newRow("one byte over bank2.bin") << QByteArray(101377, '\0');
}

void TestCliCompile::dumpRefusesOtherFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const CliRun r = runCli({QStringLiteral("dump"), path});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QLatin1String("is neither a bank.bin nor a bank2.bin image")), qPrintable(r.err));
    // A refused file prints nothing on standard output.
    QCOMPARE(r.out, QString());
}

// A folder named with %1..%9 is named as it is in the compile's messages: each message is filled in one step,
// so a name put in is never taken for a place to fill. A character that cannot be seen is named by its code.
void TestCliCompile::messagesNameWhatIsMeant_data()
{
    // goldenCase is the folder copied; document is the file named in the message; bytes, when not
    // empty, replace that document; message is what follows the path.
    QTest::addColumn<QString>("goldenCase");
    QTest::addColumn<QString>("document");   // replaced by the next column's bytes, when given
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");    // after "FOLDER/DOCUMENT: "
    // An unclosed document gives the XML parser's error with line and column.
    QTest::newRow("the parser's error") << "example" << "DefReg.xml" << QByteArray("<InfoMod><Modbus_Read>")
                                        << "line 1, column 22: Premature end of document.";
    // No bytes: the golden case's own document already holds the error.
    QTest::newRow("the compiler's error") << "error-nb-in" << "DNET_Net.xml" << QByteArray()
                                          << "row 2: attribute NB_IN \"abc\" is not an integer";
    // The control character in the document is named by its code point in the message.
    QTest::newRow("a control character") << "example" << "DefReg.xml" << QByteArray("<InfoMod>\x01</InfoMod>")
                                         << "line 1, column 10: Unexpected 'U+0001'.";
}

void TestCliCompile::messagesNameWhatIsMeant()
{
    QFETCH(QString, goldenCase);
    QFETCH(QString, document);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The folder name holds %1 to %4, so any step that filled a message's placeholders again would
    // replace them with other text.
    const QString folder = dir.filePath(QStringLiteral("pct%1%2%3%4"));
    // copyCase makes dir/goldenCase, which is then renamed to the name with the placeholders;
    // rename returns false if it fails.
    QVERIFY(QDir(copyCase(dir, goldenCase)).rename(dir.filePath(goldenCase), folder));
    // The golden error-nb-in case keeps its document as copied.
    if (!bytes.isEmpty()) {
        QFile file(folder + QLatin1Char('/') + document);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const CliRun r = runCli({QStringLiteral("compile"), folder});
    QCOMPARE(r.code, 1);
    // The expected text is built by joining, not by arg(), so the %1 to %4 in the folder name must
    // appear in standard error unchanged.
    QCOMPARE(r.err, Portable::native(folder + QLatin1Char('/') + document) + QStringLiteral(": ") + message +
                        QLatin1Char('\n'));
}

// A folder whose name (or that of a folder above it) is no text in the system's encoding of names: the program
// reads names as text and cannot reach it by that name, and says so rather than "Not a configuration folder" or
// "Cannot create the folder bin", also when run from inside it.
void TestCliCompile::folderNamesThatAreNoText()
{
    // On Windows the test is skipped before anything is made, so the POSIX calls below are
    // compiled only for other systems.
    SW_SKIP_ON_WINDOWS("Windows keeps every name as text");
#ifndef Q_OS_WIN
    QTemporaryDir dir;
    // Made from raw bytes: 0xff is a byte that no UTF-8 text holds, so the name cannot be written
    // as text.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/Plant\xff";
    // mkdir from the bytes, since a QString path could not hold such a name.
    QVERIFY(::mkdir(bytes.constData(), 0755) == 0);
    // The program's arguments reach it decoded the same way, so both expected messages are built
    // from this name.
    const QString name = QFile::decodeName(bytes); // as the program gets its arguments
    const QString expected =
        QStringLiteral("Cannot use the folder %1: its name, or the name of a folder it is in, is not valid in the "
                       "system's encoding of file names (UTF-8); rename it.\n");
    // First run: the folder is given by its name.
    CliRun r = runCli({QStringLiteral("compile"), name});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, expected.arg(name));

    const QString before = QDir::currentPath();
    // Second run: from inside the folder, naming it ".", so the program has to find its name
    // through the current directory.
    QVERIFY(::chdir(bytes.constData()) == 0);
    r = runCli({QStringLiteral("compile"), QStringLiteral(".")});
    // The current directory is restored before any comparison, since a failed QCOMPARE returns
    // from the test at once and would leave it inside the temporary folder.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, expected.arg(name));
    // The run from inside must not have made a bin folder in the temporary folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("bin"))));
#endif
}

// A lock file that is also another file's name (a hard link someone put in its place) would have that file's
// text replaced by the holder's: the compile refuses it, names it, and writes nothing.
void TestCliCompile::aLockFileWithASecondNameIsRefused()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    // notes.txt lies outside the configuration, so its text changing could only be the compile
    // writing through the lock file's second name.
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("my notes\n");
    file.close();
    // bin is made first so that the lock file's path exists to be linked.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("bin")));
    const QString lock = folder + QStringLiteral("/bin/") + ConfigurationLock::fileName();
    // Some file systems make no hard links; the test is then skipped, not failed.
    if (!makeHardLink(notes, lock))
        QSKIP("the file system makes no hard links");
    const CliRun r = runCli({QStringLiteral("compile"), folder});
    QCOMPARE(r.code, 1);
    // The message names the lock file's path, in the platform's separators, and says nothing was
    // written.
    QCOMPARE(r.err, QStringLiteral("Cannot lock %1: it has more than one name (a hard link); nothing was written\n")
                        .arg(Portable::native(lock)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The linked file still holds its own text, so the compile did not open the lock file for
    // writing.
    QCOMPARE(file.readAll(), QByteArray("my notes\n"));
    // No image is written when the lock is refused.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/bin/bank.bin")));
}

// The holder's text is anyone's to write: of the program's name only printable characters reach the message
// (no escape sequence for the terminal, no mark that turns the line's direction).
void TestCliCompile::theHoldersTextIsShownPrintable()
{
    QTemporaryDir dir;
    const QString folder = copyCase(dir, QStringLiteral("example"));
    // The lock is kept until the test ends, so the compile run below finds the configuration held;
    // the lock file's text is then overwritten with lines the test chooses.
    const ConfigurationLock holder(folder, ConfigurationLock::MapChange, 0);
    QFile text(folder + QStringLiteral("/bin/") + ConfigurationLock::fileName());
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The file holds three lines: process number 4242, a program name carrying bytes that the
    // message must not show, and a host name.
    text.write("4242\n\x1b]0;owned\x07SW\xe2\x80\xae" "evil\xc2\x9b" "2J\nhost\n");
    text.close();
    const CliRun r = runCli({QStringLiteral("compile"), folder});
    QCOMPARE(r.code, 1);
    // Only the printable characters of the name line reach the message, after the process number,
    // and the folder is named as cleanPath gives it.
    QCOMPARE(r.err, QStringLiteral("%1: another compile of this configuration is running (process 4242, ]0;ownedSWevil2J); "
                                   "nothing was written\n")
                        .arg(Portable::native(QDir::cleanPath(folder))));
}

QTEST_GUILESS_MAIN(TestCliCompile)
#include "tst_cli_compile.moc"
