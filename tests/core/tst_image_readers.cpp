/*
 * Checks the three document readers and the serialisation of the parameter block, one case at a
 * time. Each reader case builds a Fixture whose temporary folder is the configuration folder. It
 * writes only the documents that case needs, runs the readers through readAll and compares fields
 * of the DeviceConfigRecord they filled. A document that is not written shows what the readers do
 * without it. Bad slave rows and a missing section are expected to throw AppError, and the cases
 * search its message for the document and a row-numbered reason. The last two cases work on a
 * Bank2Image directly and check byte positions and the checksum of the parameter block.
 */
#include "base/AppError.h"
#include "base/WorkspacePaths.h"
#include "image/Bank2Image.h"
#include "image/DocumentReaders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Appended after the root element of every document the cases write.
const QByteArray kVersion = "<!--SW_VERSION = 2.004-->\n";

QString dotted(const std::array<quint8, 4> &o)
{
    return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

// The readers run alone here, so the lenient fallbacks show; a whole compile converts strictly first.
struct Fixture
{
    // Declared before paths because members are initialised in declaration order, and paths is
    // built from this folder's path.
    QTemporaryDir dir;
    // The temporary folder itself is the configuration folder, so ParGenPath, DnetNetPath and
    // DefRegPath all point inside it.
    WorkspacePaths paths{dir.path()};
    std::unique_ptr<DeviceConfigRecord> record = std::make_unique<DeviceConfigRecord>();

    // Every case starts from the reset record, so a field that no reader touches keeps its reset
    // value, as the no-document row and t[3] show.
    Fixture() { ResetDeviceConfig(*record); }
    void write(const QString &path, const QByteArray &bytes)
    {
        // On a failed open, QVERIFY records the failure and returns from write only; the calling
        // case goes on.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void readAll()
    {
        ImageSources sources(paths);
        // The slave list is read before the register map, whose rows are kept or dropped by the
        // slaves that list holds (see registerRowsOfMissingSlavesAreDropped).
        ReadCommunicationSettings(*record, sources);
        ReadSlaveList(*record, sources);
        ReadRegisterMap(*record, sources);
    }
    const ParameterFields &p() const { return record->DeviceParameters; }
};

// Wraps the given elements in the Par_Gen root and appends the version comment; parGen("") gives a
// root without children.
QByteArray parGen(const QByteArray &elements)
{
    return "<Par_Gen>" + elements + "</Par_Gen>" + kVersion;
}

} // namespace

class TestImageReaders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void communicationSettings_data();
    void communicationSettings();
    void slaveOffsetsFollowTheList();
    void slaveRowThatIsNoIntegerStops_data();
    void slaveRowThatIsNoIntegerStops();
    void registerRowsOfMissingSlavesAreDropped();
    void missingWriteSectionStops();
    void resetRecordImage();
    void checksumCoversTheFirst2044Bytes_data();
    void checksumCoversTheFirst2044Bytes();
};

void TestImageReaders::communicationSettings_data()
{
    QTest::addColumn<QByteArray>("document"); // empty: no ParGen.xml
    QTest::addColumn<int>("masterId");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("interscan");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("stateRegister");

    // Without ParGen.xml the record keeps its reset values: MasterId 0 and 125000 baud. Any
    // document that is present, even an empty root, gives MasterId 10 and 500000 instead.
    QTest::newRow("no document: reset values") << QByteArray() << 0 << 125000 << 0 << "192.168.0.10"
                                               << "255.255.255.0"
                                               << "255.255.255.255" << 10001 << 0;
    QTest::newRow("root without children") << parGen("") << 10 << 500000 << 0 << "192.168.0.10"
                                           << "255.255.255.0"
                                           << "255.255.255.255" << 10001 << 0;
    // Code 0 gives 125000 and code 1 gives 250000. Code 7 and the text abc are not taken and fall
    // back to the 500000 of a childless root, just as the unreadable DNET_DEV_ID x falls back to
    // 10.
    QTest::newRow("bit rate code 0") << parGen("<DNET_BAUD>0</DNET_BAUD>") << 10 << 125000 << 0 << "192.168.0.10"
                                     << "255.255.255.0"
                                     << "255.255.255.255" << 10001 << 0;
    QTest::newRow("bit rate code 1") << parGen("<DNET_BAUD>1</DNET_BAUD>") << 10 << 250000 << 0 << "192.168.0.10"
                                     << "255.255.255.0"
                                     << "255.255.255.255" << 10001 << 0;
    QTest::newRow("bit rate code 7") << parGen("<DNET_BAUD>7</DNET_BAUD>") << 10 << 500000 << 0 << "192.168.0.10"
                                     << "255.255.255.0"
                                     << "255.255.255.255" << 10001 << 0;
    QTest::newRow("bit rate abc") << parGen("<DNET_BAUD>abc</DNET_BAUD><DNET_DEV_ID>x</DNET_DEV_ID>") << 10 << 500000
                                  << 0 << "192.168.0.10"
                                  << "255.255.255.0"
                                  << "255.255.255.255" << 10001 << 0;
    QTest::newRow("gateway enabled")
        << parGen("<MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT2>0</MTCPs_GAT2>"
                  "<MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>254</MTCPs_GAT4>")
        << 10 << 500000 << 0 << "192.168.0.10"
        << "255.255.255.0"
        << "10.0.0.254" << 10001 << 0;
    QTest::newRow("gateway disabled")
        << parGen("<MTCPs_EN_GAT>0</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT4>254</MTCPs_GAT4>") << 10
        << 500000 << 0 << "192.168.0.10"
        << "255.255.255.0"
        << "255.255.255.255" << 10001 << 0;
    // Each value is cut to its field's width rather than refused. 300 in the 8-bit id gives 300 -
    // 256 = 44, 257 in an address byte gives 1, and port 70000 gives 70000 - 65536 = 4464. The
    // state register keeps 70000 and the interscan delay keeps -1.
    QTest::newRow("values cut to their fields")
        << parGen("<DNET_DEV_ID>300</DNET_DEV_ID><MTCPs_IP1>257</MTCPs_IP1><MTCPs_PORT>70000</MTCPs_PORT>"
                  "<MTCPs_DN_State>70000</MTCPs_DN_State><DNET_INTERSCAN_DELAY>-1</DNET_INTERSCAN_DELAY>")
        << 44 << 500000 << -1 << "1.168.0.10"
        << "255.255.255.0"
        << "255.255.255.255" << 4464 << 70000;
    // Numbers may be written as $3F (63) or 0x1F6 (502), and a leading blank is skipped, so " 128"
    // sets the last mask byte.
    QTest::newRow("hexadecimal and leading blanks")
        << parGen("<DNET_DEV_ID>$3F</DNET_DEV_ID><MTCPs_SUB4> 128</MTCPs_SUB4><MTCPs_PORT>0x1F6</MTCPs_PORT>") << 63
        << 500000 << 0 << "192.168.0.10"
        << "255.255.255.128"
        << "255.255.255.255" << 502 << 0;
}

void TestImageReaders::communicationSettings()
{
    QFETCH(QByteArray, document);
    Fixture f;
    // An empty document column means no file is written at all, not an empty file.
    if (!document.isEmpty())
        f.write(f.paths.ParGenPath, document);
    f.readAll();

    QTEST(int(f.p().MasterId), "masterId");
    QTEST(int(f.p().BaudRate), "baudRate");
    QTEST(int(f.p().InterscanDelay), "interscan");
    QTEST(dotted(f.p().IpAddress), "ip");
    QTEST(dotted(f.p().SubnetMask), "mask");
    QTEST(dotted(f.p().Gateway), "gateway");
    QTEST(int(f.p().TcpPort), "port");
    QTEST(int(f.p().SlaveStateRegister), "stateRegister");
    // In every row each Copy field must equal its original, whether the value came from the
    // document, a fallback or the reset.
    QCOMPARE(f.p().TcpPortCopy, f.p().TcpPort);
    QCOMPARE(f.p().IpAddressCopy, f.p().IpAddress);
    QCOMPARE(f.p().SubnetMaskCopy, f.p().SubnetMask);
    QCOMPARE(f.p().GatewayCopy, f.p().Gateway);
    // Set whether or not the document exists.
    QCOMPARE(dotted(f.p().ConstantBytes), QStringLiteral("64.0.0.8"));
    QCOMPARE(f.p().SlaveTableAddress, 0x68800u);
    QCOMPARE(f.p().ReadTableAddress, 0x50000u);
    QCOMPARE(f.p().WriteTableAddress, 0x5C000u);
}

void TestImageReaders::slaveOffsetsFollowTheList()
{
    Fixture f;
    // Three rows with 10, 0 and 5 input bytes and 1, 2 and 3 output bytes.
    f.write(f.paths.DnetNetPath, "<DNET_Net><row ID=\"5\" NB_IN=\"10\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                                 "<row ID=\"6\" NB_IN=\"0\" NB_OUT=\"2\" Mnemonic=\"\"/>"
                                 "<row ID=\"7\" NB_IN=\"5\" NB_OUT=\"3\" Mnemonic=\"\"/></DNET_Net>" +
                                     kVersion);
    f.readAll();
    QCOMPARE(f.p().SlaveCount, 3u);
    const auto &t = f.record->SlaveTable;
    // Each offset is the sum of the earlier rows' byte counts: inputs 0, 10 and 10 + 0 = 10;
    // outputs 0, 1 and 1 + 2 = 3.
    QCOMPARE(t[0].InputOffset, quint16(0));
    QCOMPARE(t[1].InputOffset, quint16(10));
    QCOMPARE(t[2].InputOffset, quint16(10));
    QCOMPARE(t[2].OutputOffset, quint16(3));
    QCOMPARE(t[2].SlaveId, quint8(7));
    // Entries past SlaveCount keep their reset values.
    QCOMPARE(t[3].SlaveId, quint8(0));
}

void TestImageReaders::slaveRowThatIsNoIntegerStops_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("message");
    // Unlike the settings, a slave row with a bad number or a missing attribute stops the read
    // instead of falling back; rows are counted from 1.
    QTest::newRow("ID abc") << QByteArray("<row ID=\"abc\" NB_IN=\"1\" NB_OUT=\"1\"/>")
                            << "row 1: attribute ID \"abc\" is not an integer";
    QTest::newRow("NB_OUT empty") << QByteArray("<row ID=\"1\" NB_IN=\"1\" NB_OUT=\"\"/>")
                                  << "row 1: attribute NB_OUT \"\" is not an integer";
    QTest::newRow("NB_IN missing") << QByteArray("<row ID=\"1\" NB_OUT=\"1\"/>") << "row 1: attribute NB_IN is missing";
}

void TestImageReaders::slaveRowThatIsNoIntegerStops()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, message);
    Fixture f;
    f.write(f.paths.DnetNetPath, "<DNET_Net>" + row + "</DNET_Net>" + kVersion);
    try {
        f.readAll();
        QFAIL("the reader accepted the row");
    } catch (const AppError &e) {
        // The message holds the document's path, then ": " and the row's reason.
        QVERIFY2(e.message().contains(f.paths.DnetNetPath + QStringLiteral(": ") + message), qPrintable(e.message()));
    }
}

void TestImageReaders::registerRowsOfMissingSlavesAreDropped()
{
    Fixture f;
    // Two slaves, with IDs 1 and 2.
    f.write(f.paths.DnetNetPath, "<DNET_Net><row ID=\"1\" NB_IN=\"4\" NB_OUT=\"2\"/>"
                                 "<row ID=\"2\" NB_IN=\"6\" NB_OUT=\"8\"/></DNET_Net>" +
                                     kVersion);
    // A dropped row needs no Index or PosComp: they are read only for rows that are taken.
    f.write(f.paths.DefRegPath, "<InfoMod><Modbus_Read><row NrDNNode=\"0\"/>"
                                "<row Index=\"1\" NrDNNode=\"x\" PosComp=\"0\"/>"
                                "<row Index=\"2\" NrDNNode=\"3\" PosComp=\"0\"/>"
                                "<row Index=\"-2147483648\" NrDNNode=\"-2147483648\" PosComp=\"0\"/>"
                                "<row Index=\"7\" NrDNNode=\"2\" PosComp=\"-1\"/>"
                                "<row Index=\"70008\" NrDNNode=\"1\" PosComp=\"abc\"/></Modbus_Read>"
                                "<Modbus_Write><row Index=\"9\" NrDNNode=\"1\" PosComp=\"65538\"/></Modbus_Write>"
                                "</InfoMod>" +
                                    kVersion);
    f.readAll();
    // Of the six read rows only two are kept. NrDNNode 0, the text x, 3 (beyond the two slaves)
    // and the most negative int are all dropped.
    QCOMPARE(f.p().ReadCount, 2u);
    const RegisterEntry &first = f.record->ReadTable[0];
    QCOMPARE(first.RegisterIndex, quint16(7));
    // PosComp is split into its low and high 16 bits: -1 is 0xFFFFFFFF, which gives 65535 in both
    // halves.
    QCOMPARE(first.LoPart, quint16(65535));
    QCOMPARE(first.HiPart, quint16(65535));
    // NrDNNode 2 becomes SlaveIndex 1 and NrDNNode 1 becomes 0, so the stored index counts from 0.
    QCOMPARE(first.SlaveIndex, quint8(1));
    const RegisterEntry &second = f.record->ReadTable[1];
    // Index 70008 is cut to 16 bits: 70008 - 65536 = 4472.
    QCOMPARE(second.RegisterIndex, quint16(70008 - 65536));
    // PosComp abc falls back to 0 in both halves.
    QCOMPARE(second.LoPart, quint16(0));
    QCOMPARE(second.HiPart, quint16(0));
    QCOMPARE(second.SlaveIndex, quint8(0));
    // The slot after the last kept row stays reset.
    QCOMPARE(f.record->ReadTable[2].RegisterIndex, quint16(0));
    QCOMPARE(f.p().WriteCount, 1u);
    // 65538 = 65536 + 2, so the write row gets LoPart 2 and HiPart 1.
    QCOMPARE(f.record->WriteTable[0].LoPart, quint16(2));
    QCOMPARE(f.record->WriteTable[0].HiPart, quint16(1));
}

void TestImageReaders::missingWriteSectionStops()
{
    Fixture f;
    // Only DefReg.xml is written. The readers before it go on without their documents, and the
    // register map then stops on the missing Modbus_Write section even though Modbus_Read is
    // present.
    f.write(f.paths.DefRegPath, "<InfoMod><Modbus_Read/></InfoMod>" + kVersion);
    try {
        f.readAll();
        QFAIL("a missing section must stop the compile");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("DefReg.xml: section Modbus_Write is missing")),
                 qPrintable(e.message()));
    }
}

void TestImageReaders::resetRecordImage()
{
    // ReadTable[5] is set before the reset so the reset is seen to clear it.
    auto record = std::make_unique<DeviceConfigRecord>();
    record->DeviceParameters.MasterId = 99;
    record->ReadTable[5].RegisterIndex = 3;
    ResetDeviceConfig(*record);
    QCOMPARE(record->ReadTable[5].RegisterIndex, quint16(0));

    Bank2Image image;
    // Each Serialise call writes from the given position and returns the position after its part.
    // The register tables take bytes 0 to 98303, the parameter block the next 2048 bytes and the
    // slave table the 1024 bytes after that.
    int position = SerialiseRegisterTables(*record, image, 0);
    QCOMPARE(position, 98304);
    position = SerialiseParameterBlock(*record, image, position);
    QCOMPARE(position, 100352);
    position = SerialiseSlaveTable(*record, image, position);
    QCOMPARE(position, 101376);

    // The parameter block alone, from its start at 98304.
    const QByteArray block = image.buffer.mid(98304, 2048);
    // The reset baud rate is stored low byte first: 0x0001E848 is written as 48 E8 01 00.
    QCOMPARE(block.left(4), QByteArray::fromHex("48E80100")); // 125000
    QCOMPARE(block.mid(96, 4), QByteArray(4, '\0'));          // set only by the settings reader
    QCOMPARE(block.at(128), '\0');
    QCOMPARE(block.mid(48, 4), QByteArray(4, char(0xFF)));
    QCOMPARE(block.mid(312, 2), QByteArray::fromHex("C0BA"));
    QCOMPARE(block.mid(80, 16), QByteArray(16, '\0'));
    // After a reset everything from byte 356 up to the checksum at 2044 is zero.
    QCOMPARE(block.mid(356, 2044 - 356), QByteArray(2044 - 356, '\0'));
    // 72 is the byte sum of 64.0.0.8. 142, 5 and 197 are the byte sums of 0x68800, 0x50000 and
    // 0x5C000 (6 + 136, 5 and 5 + 192).
    QCOMPARE(parameterBlockChecksum(reinterpret_cast<const uchar *>(block.constData())),
             quint32(6082 - 72 - 142 - 5 - 197)); // 6082 less the constant bytes and the three addresses
}

void TestImageReaders::checksumCoversTheFirst2044Bytes_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<quint32>("sum");
    // Builds a zeroed block of ParameterBlockSize bytes with a single byte set.
    const auto only = [](int offset, char value) {
        QByteArray block(Bank2Image::ParameterBlockSize, '\0');
        block[offset] = value;
        return block;
    };
    // The sum covers bytes 0 to 2043; the four bytes from 2044 hold the sum itself.
    QTest::newRow("all bytes 1") << QByteArray(Bank2Image::ParameterBlockSize, '\1') << quint32(2044);
    // 2044 bytes of 255 add up to 521220, which shows the bytes are summed as unsigned values.
    QTest::newRow("all bytes 255") << QByteArray(Bank2Image::ParameterBlockSize, char(0xFF)) << quint32(2044 * 255);
    QTest::newRow("only byte 0 set") << only(0, char(0xC8)) << quint32(200);
    // 0xC8 counts as 200. Byte 2043 is the last byte counted and byte 2044 the first one left out.
    QTest::newRow("only byte 2043 set") << only(2043, char(0xC8)) << quint32(200);
    QTest::newRow("byte 2044 excluded") << only(2044, char(0xC8)) << quint32(0);
    QTest::newRow("byte 2047 excluded") << only(2047, char(0xC8)) << quint32(0);
}

void TestImageReaders::checksumCoversTheFirst2044Bytes()
{
    QFETCH(QByteArray, block);
    QFETCH(quint32, sum);
    // The checksum reads the bytes through an unsigned pointer, so the block must hold at least
    // 2044 bytes.
    QCOMPARE(parameterBlockChecksum(reinterpret_cast<const uchar *>(block.constData())), sum);
}

QTEST_GUILESS_MAIN(TestImageReaders)
#include "tst_image_readers.moc"
