// `SW40917-cli diff`: what differs between two configurations, or a configuration and a bank2.bin, with
// its exit codes (0 the same, 1 different, 2 usage or an unreadable input).
#include "CliRun.h"
#include "ReportSupport.h"
#include "TestFiles.h"
#include "documents/ParGenDocument.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportSupport;

namespace {

// A small configuration: two slaves, three registers.
struct Config
{
    ParGenValues settings;
    // Each slave is ID, bytes IN, bytes OUT and mnemonic; their rows are 1 and 2 in this order.
    QVector<Slave> slaves{{QStringLiteral("5"), 4, 2, QStringLiteral("pump")},
                          {QStringLiteral("7"), 6, 8, QStringLiteral("valve")}};
    // Each register is page (1 read, 2 write), index, slave row, high byte and low byte, where 0
    // prints as None; slave row 2 is slave 7.
    QVector<Register> registers{
        {1, QStringLiteral("100"), 1, 1, 2}, {1, QStringLiteral("101"), 2, 0, 1}, {2, QStringLiteral("200"), 2, 1, 0}};

    // Writes the slave list and register map, then ParGen.xml, into folder, and returns it in
    // native separators for use as a command argument.
    QString write(const QString &folder) const
    {
        writeDocuments(folder, slaves, registers);
        ParGenDocument::save(settings, folder + QStringLiteral("/ParGen.xml"));
        return QDir::toNativeSeparators(folder);
    }
};

// Both configurations of a test go under one temporary folder, removed with it when the test ends.
struct Folders
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
};

} // namespace

// Needed so that QTest::addColumn<Config> can hold a Config in a test row.
Q_DECLARE_METATYPE(Config)

class TestCliDiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void changes_data();
    void changes();
    void againstTheImages_data();
    void againstTheImages();
    void badInputs_data();
    void badInputs();
    void csv();
};

void TestCliDiff::usage_data()
{
    addUsageColumns();
    // diff needs exactly two operands; one or three is a usage mistake with exit code 2.
    QTest::newRow("no operand") << QStringList{"diff"} << 2 << ""
                                << "Usage: SW40917-cli diff A B";
    QTest::newRow("one operand") << QStringList{"diff", "A"} << 2 << ""
                                 << "Usage: SW40917-cli diff A B";
    QTest::newRow("three operands") << QStringList{"diff", "A", "B", "C"} << 2 << ""
                                    << "Usage";
    QTest::newRow("unknown option") << QStringList{"diff", "--html", "A", "B"} << 2 << ""
                                    << "Usage";
    // The help text states the exit codes.
    QTest::newRow("help") << QStringList{"diff", "--help"} << 0 << "Exit codes: 0 the same, 1 they differ"
                          << "";
    QTest::newRow("listed") << QStringList{"--help"} << 0 << "diff A B [--csv]"
                            << "";
}

void TestCliDiff::usage()
{
    checkUsageRow();
}

void TestCliDiff::changes_data()
{
    QTest::addColumn<Config>("changed");
    QTest::addColumn<QString>("expected"); // standard output, whole

    const Config base;
    Config c;

    // Two copies of one configuration: the whole output is this one line, and the exit code is 0.
    QTest::newRow("nothing") << base << "No difference.\n";

    c = base;
    // The IP address is held as four texts; only the last changes, and the diff prints both
    // addresses whole.
    c.settings.MTCPs_IP = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"), QStringLiteral("20")};
    QTest::newRow("IP address") << c
                                << "Communication settings\n"
                                   "  IP ADDRESS: 192.168.0.10 -> 192.168.0.20\n"
                                   "1 setting, 0 slaves and 0 registers differ\n";
    c = base;
    // The baud rate is shown by the text of its choice: 0 gives 125K where the default gives 500K.
    c.settings.DNET_BAUD = 0;
    c.settings.MTCPs_EN_GAT = true;
    c.settings.MTCPs_PORT = QStringLiteral("503");
    // The gateway line shows the switch and its address together, so turning the switch on alone
    // still prints the unchanged address.
    QTest::newRow("choices by their text") << c
                                           << "Communication settings\n"
                                              "  Baudrate: 500K -> 125K\n"
                                              "  GATEWAY: Off: 192.168.0.1 -> On: 192.168.0.1\n"
                                              "  Port: 502 -> 503\n"
                                              "3 settings, 0 slaves and 0 registers differ\n";
    c = base;
    // The new slave takes row 3; an added slave is printed with all its fields.
    c.slaves.append({QStringLiteral("9"), 1, 3, QStringLiteral("new")});
    QTest::newRow("slave added") << c
                                 << "DeviceNet slave list\n"
                                    "  Slave 9: added: Row: 3, N Byte IN: 1, N Byte OUT: 3, Mnemonic: new\n"
                                    "0 settings, 1 slave and 0 registers differ\n";
    c = base;
    c.slaves.removeLast();
    // Removing slave 7 takes its two registers with it: the read page's 101 and the write page's
    // 200 are reported removed and named by slave 7.
    c.registers = {base.registers.first()};
    QTest::newRow("slave removed with its registers")
        << c
        << "DeviceNet slave list\n"
           "  Slave 7: removed: Row: 2, N Byte IN: 6, N Byte OUT: 8, Mnemonic: valve\n"
           "Register map\n"
           "  Read page, index 101 (400102, 300102): removed: Slave: 7, High byte: None, Low byte: 1\n"
           "  Write page, index 200 (400201, 300201): removed: Slave: 7, High byte: 1, Low byte: None\n"
           "0 settings, 1 slave and 2 registers differ\n";
    c = base;
    c.slaves[0].in = 10;
    c.slaves[0].mnemonic = QStringLiteral("pump 2");
    // Two changed fields of one slave give two lines but count as one slave.
    QTest::newRow("slave changed") << c
                                   << "DeviceNet slave list\n"
                                      "  Slave 5: N Byte IN: 4 -> 10\n"
                                      "  Slave 5: Mnemonic: pump -> pump 2\n"
                                      "0 settings, 1 slave and 0 registers differ\n";
    c = base;
    // The slaves change rows and 3 - slave sends each register from row 1 to 2 and back, so every
    // register still belongs to the same slave ID and only the rows are reported.
    std::swap(c.slaves[0], c.slaves[1]);
    for (Register &r : c.registers)
        r.slave = 3 - r.slave;
    QTest::newRow("slaves moved, registers follow") << c
                                                    << "DeviceNet slave list\n"
                                                       "  Slave 5: Row: 1 -> 2\n"
                                                       "  Slave 7: Row: 2 -> 1\n"
                                                       "0 settings, 2 slaves and 0 registers differ\n";
    c = base;
    c.registers[0].slave = 2;
    c.registers[2].hi = 3;
    c.registers.append({2, QStringLiteral("7"), 1, 0, 4});
    // Register lines are sorted by page and then index: read 100, then write 7 before write 200.
    QTest::newRow("registers") << c
                               << "Register map\n"
                                  "  Read page, index 100 (400101, 300101): Slave: 5 -> 7\n"
                                  "  Write page, index 7 (400008, 300008): added: Slave: 5, High byte: None, "
                                  "Low byte: 4\n"
                                  "  Write page, index 200 (400201, 300201): High byte: 1 -> 3\n"
                                  "0 settings, 0 slaves and 3 registers differ\n";
    c = base;
    c.registers[0].lo = 3; // slave 5 has 2 bytes OUT, which the read page carries
    // Register 0 belongs to slave 5, which has 2 bytes OUT; a low byte of 3 lies past them and is
    // flagged on the line.
    QTest::newRow("past the slave's bytes")
        << c
        << "Register map\n"
           "  Read page, index 100 (400101, 300101): Low byte: 2 -> 3 (past the slave's bytes)\n"
           "0 settings, 0 slaves and 1 register differ\n";
    c = base;
    c.slaves[1].mnemonic = QStringLiteral("<b>valve</b> & \"co\"");
    // The mnemonic is printed as written, with no markup escaped or taken out.
    QTest::newRow("markup in a mnemonic stays text") << c
                                                     << "DeviceNet slave list\n"
                                                        "  Slave 7: Mnemonic: valve -> <b>valve</b> & \"co\"\n"
                                                        "0 settings, 1 slave and 0 registers differ\n";
}

// The old configuration is the small one; the new one has the row's changes.
void TestCliDiff::changes()
{
    QFETCH(Config, changed);
    QFETCH(QString, expected);
    Folders f;
    // The old folder always holds the unchanged configuration, so each expected text lists only
    // the row's changes.
    const QString older = Config().write(f.path(QStringLiteral("old")));
    const QString newer = changed.write(f.path(QStringLiteral("new")));
    const CliRun r = runCli({QStringLiteral("diff"), older, newer});
    QCOMPARE(r.out, expected);
    QCOMPARE(r.err, QString());
    // Exit 0 only for no difference; any change gives 1.
    QCOMPARE(r.code, expected == QLatin1String("No difference.\n") ? 0 : 1);
}

void TestCliDiff::againstTheImages_data()
{
    QTest::addColumn<Config>("changed"); // saved after the compile
    QTest::addColumn<QString>("expected");
    // Printed before the result whenever one side is a bank2.bin.
    const QString notes = QStringLiteral(
        "The configuration is compared as the compile reads it, since bank2.bin holds only what the device gets.\n"
        "bank2.bin holds no mnemonics: they are not compared.\n");
    const Config base;
    Config c;
    QTest::newRow("as compiled") << base << notes + "No difference.\n";
    c = base;
    c.slaves[0].mnemonic = QStringLiteral("other");
    // A changed mnemonic differs in the documents but not in the image, so the compare reports
    // nothing.
    QTest::newRow("a mnemonic is not in the image") << c << notes + "No difference.\n";
    c = base;
    c.settings.MTCPs_EN_GAT = true;
    // "011" is read as the number 11 by the compile, so the diff shows 10 -> 11.
    c.settings.DNET_DEV_ID = QStringLiteral("011");
    // Slave 7 drops from 8 bytes OUT to 1.
    c.slaves[1].out = 1;
    QTest::newRow("settings and a slave") << c
                                          << notes + "Communication settings\n"
                                                     "  ID Device: 10 -> 11\n"
                                                     "  GATEWAY: Off -> On: 192.168.0.1\n"
                                                     "DeviceNet slave list\n"
                                                     "  Slave 7: N Byte OUT: 8 -> 1\n"
                                                     "2 settings, 1 slave and 0 registers differ\n";
}

// The images in the bin folder (old) against the documents saved since (new).
void TestCliDiff::againstTheImages()
{
    QFETCH(Config, changed);
    QFETCH(QString, expected);
    Folders f;
    const QString folder = Config().write(f.path(QStringLiteral("plant")));
    // The compile must come before the change is saved, so that the image holds the unchanged
    // configuration.
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    changed.write(folder);
    const CliRun r = runCli({QStringLiteral("diff"), folder + QStringLiteral("/bin/bank2.bin"), folder});
    QCOMPARE(r.out, expected);
    // The notes come first, so the "no difference" case is found by the end of the text.
    QCOMPARE(r.code, expected.endsWith(QLatin1String("No difference.\n")) ? 0 : 1);
}

void TestCliDiff::badInputs_data()
{
    // OLD and NEW stand for the two configurations, NEWBIN for NEW/bin; both are compiled first.
    QTest::addColumn<QStringList>("arguments");
    // Names the change made to NEW after both folders are compiled; empty means none.
    QTest::addColumn<QString>("prepare"); // what is done to NEW before
    QTest::addColumn<int>("code");
    // Text that must appear in standard output; empty matches any output.
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");

    QTest::newRow("the same folder") << QStringList{"diff", "OLD", "OLD"} << "" << 2 << ""
                                     << "are the same configuration: nothing to compare";
    // OLD/../old names the old folder through another path; the diff still finds it is the same
    // configuration.
    QTest::newRow("the same folder, named otherwise") << QStringList{"diff", "OLD", "OLD/../old"} << "" << 2 << ""
                                                      << "are the same configuration";
    QTest::newRow("nothing there") << QStringList{"diff", "OLD", "NEW/none"} << "" << 2 << ""
                                   << "is neither a configuration folder nor a bank2.bin";
    // A missing document is not a usage mistake: the configuration is compared without it and the
    // difference gives exit code 1.
    QTest::newRow("a document missing") << QStringList{"diff", "OLD", "NEW"} << "remove DefReg.xml" << 1
                                        << "has no DefReg.xml: it is compared as a configuration without it\n"
                                        << "";
    QTest::newRow("a document that cannot be read")
        << QStringList{"diff", "OLD", "NEW"} << "break DNET_Net.xml" << 2 << ""
        << "DNET_Net.xml";
    QTest::newRow("a document the compile refuses, against an image")
        << QStringList{"diff", "NEWBIN/bank2.bin", "NEW"} << "break DefReg.xml" << 2 << ""
        << "DefReg.xml";
    QTest::newRow("bank.bin for bank2.bin") << QStringList{"diff", "NEWBIN/bank.bin", "NEW"} << "" << 2 << ""
                                            << "bank.bin is a bank.bin; a bank2.bin belongs here";
    // One byte short of bank2.bin's 101376 bytes is refused with the size it has.
    QTest::newRow("truncated bank2.bin") << QStringList{"diff", "NEWBIN/bank2.bin", "NEW"} << "truncate" << 2 << ""
                                         << "is no bank2.bin: 101375 bytes";
    // Changing a byte of the parameter block without its stored checksum makes the image
    // unreadable.
    QTest::newRow("altered bank2.bin") << QStringList{"diff", "NEW", "NEWBIN/bank2.bin"} << "alter" << 2 << ""
                                       << "the stored checksum differs from the sum of the parameter block";
    // Two images can be compared: NEW's slave 5 has 3 bytes OUT, OLD's has 2.
    QTest::newRow("two images") << QStringList{"diff", "NEWBIN/bank2.bin", "OLD/bin/bank2.bin"} << "" << 1
                                << "Slave 5: N Byte OUT: 3 -> 2\n"
                                << "";
}

void TestCliDiff::badInputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, prepare);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    Folders f;
    const QString older = Config().write(f.path(QStringLiteral("old")));
    Config changed;
    // Slave 5 gets 3 bytes OUT in NEW, so OLD and NEW always differ and "the same folder" rows can
    // only come from the paths.
    changed.slaves[0].out = 3;
    const QString newer = changed.write(f.path(QStringLiteral("new")));
    // Both folders are compiled, so NEWBIN and OLD/bin hold images before any change.
    for (const QString &folder : {older, newer})
        QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    const QString bank2 = newer + QStringLiteral("/bin/bank2.bin");
    // The image is read before any change, so "truncate" and "alter" start from the compiled
    // bytes.
    QByteArray image = TestFiles::readFile(bank2);
    if (prepare == QLatin1String("remove DefReg.xml"))
        QVERIFY(QFile::remove(newer + QStringLiteral("/DefReg.xml")));
    else if (prepare == QLatin1String("break DNET_Net.xml"))
        TestFiles::writeFile(newer + QStringLiteral("/DNET_Net.xml"), "<DNET_Net><row");
    else if (prepare == QLatin1String("break DefReg.xml"))
        TestFiles::writeFile(newer + QStringLiteral("/DefReg.xml"), "<InfoMod><Modbus_Read/></InfoMod>");
    else if (prepare == QLatin1String("truncate"))
        TestFiles::writeFile(bank2, image.left(image.size() - 1));
    else if (prepare == QLatin1String("alter"))
        TestFiles::writeFile(bank2, image.replace(98304 + 500, 1, "\x01"));
    // NEWBIN is replaced before NEW, since NEW is also the start of NEWBIN.
    arguments.replaceInStrings(QStringLiteral("NEWBIN"), newer + QStringLiteral("/bin"))
        .replaceInStrings(QStringLiteral("OLD"), older)
        .replaceInStrings(QStringLiteral("NEW"), newer);

    const CliRun r = runCli(arguments);
    QTEST(r.code, "code");
    QVERIFY2(r.out.contains(outContains), qPrintable(r.out));
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
    // A run that ends with exit code 2 must print nothing on standard output.
    if (r.code == 2)
        QCOMPARE(r.out, QString());
}

// One line per difference, quoted where CSV needs it: a mnemonic may hold any text.
void TestCliDiff::csv()
{
    Folders f;
    const QString older = Config().write(f.path(QStringLiteral("old")));
    Config changed;
    // The mnemonic starts with =, and holds a comma and quotes; the CSV must carry it as one
    // field.
    changed.slaves[0].mnemonic = QStringLiteral("=cmd|' /C calc'!A0, \"x\" ");
    changed.settings.MTCPs_PORT = QStringLiteral("503");
    changed.registers.removeLast();
    const QString newer = changed.write(f.path(QStringLiteral("new")));
    const CliRun r = runCli({QStringLiteral("diff"), QStringLiteral("--csv"), older, newer});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QString());
    // Lines end in CRLF; a field with a comma or quote is put in quotes with inner quotes doubled,
    // and a removed register has an empty new column.
    QCOMPARE(r.out, QStringLiteral("section,key,field,old,new\r\n"
                                   "settings,Port,,502,503\r\n"
                                   "slaves,Slave 5,Mnemonic,pump,\"=cmd|' /C calc'!A0, \"\"x\"\" \"\r\n"
                                   "registers,\"Write page, index 200 (400201, 300201)\",removed,"
                                   "\"Slave: 7, High byte: 1, Low byte: None\",\r\n"));
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "tst_cli_diff.moc"
