// bank2.bin read back: the inverse of the compile, and its refusals.
#include "CompileProject.h"
#include "ReportSupport.h"
#include "base/AppError.h"
#include "documents/ParGenDocument.h"
#include "image/Bank2Decode.h"
#include "image/Bank2Image.h"
#include "image/ByteWriter.h"
#include "image/CompileDriver.h"
#include "image/DocumentReaders.h"
#include "report/ConfigurationComparison.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

// Offset of the parameter block in bank2.bin. The refusal rows add byte positions to it. The
// alteration loop treats the bytes from here up to Slaves as the block. The row at Block + 312
// reporting offset 98616 puts it at 98304.
constexpr int Block = Bank2Image::ParameterBlockOffset;
// Offset of the slave table. The alteration loop runs from here to FileSize, so the table ends the
// file. The row at Slaves + 16 + 12 reporting offset 100380 puts it at 100352.
constexpr int Slaves = Bank2Image::SlaveTableOffset;
// The read table starts at offset 0 and the write table here, halfway through the register tables.
// Both tables hold 8-byte entries, so slot n of a table is at table + 8 * n.
constexpr int WriteTable = Bank2Image::RegisterTablesSize / 2;

// Every decode and comparison uses the English catalog, so the expected refusal texts in
// refusals_data can be matched literally.
const TextCatalog &texts()
{
    return TextCatalog::english();
}

// The record as the compile's readers fill it, before any serialiser sees it.
std::unique_ptr<DeviceConfigRecord> readersRecord(const WorkspacePaths &paths)
{
    // The record is reset before the readers run, so fields no reader touches hold defined values
    // when roundTrip compares the whole record with the decoded one.
    auto record = std::make_unique<DeviceConfigRecord>();
    ResetDeviceConfig(*record);
    ImageSources sources(paths);
    ReadCommunicationSettings(*record, sources);
    ReadSlaveList(*record, sources);
    ReadRegisterMap(*record, sources);
    return record;
}

// Recomputes the parameter block's checksum and stores it in the block, so a changed block byte
// gets past the checksum test and reaches the later checks. The buffer must reach past the block;
// the truncated row never calls this.
void fixChecksum(QByteArray &bytes)
{
    auto *block = reinterpret_cast<uchar *>(bytes.data()) + Block;
    putU32(block + Bank2Image::ChecksumOffset, parameterBlockChecksum(block));
}

// A configuration of random documents, the same for a seed: slaves, registers of existing and missing
// slaves, duplicate indexes, parts past the slaves' bytes and random settings.
void writeRandomProject(const QString &folder, quint32 seed)
{
    // A fixed seed gives the same sequence, so a failing "random N" row builds the same documents
    // again.
    QRandomGenerator random(seed);
    QVector<ReportSupport::Slave> slaves;
    const int slaveCount = random.bounded(64);
    for (int s = 0; s < slaveCount; ++s)
        slaves.append({QString::number(random.bounded(64)), random.bounded(120), random.bounded(120),
                       QStringLiteral("m%1").arg(s)});
    QVector<ReportSupport::Register> registers;
    const int registerCount = random.bounded(400);
    // Pages 1 or 2, indexes up to 69999 (past 65535), slave positions up to slaveCount + 1 (slaves
    // that don't exist) and parts up to 129 (past the at most 119 bytes a slave has).
    for (int r = 0; r < registerCount; ++r)
        registers.append({1 + random.bounded(2), QString::number(random.bounded(70000)), random.bounded(slaveCount + 2),
                          random.bounded(130), random.bounded(130)});
    ReportSupport::writeDocuments(folder, slaves, registers);

    ParGenValues v;
    v.DNET_DEV_ID = QString::number(random.bounded(64));
    v.DNET_BAUD = random.bounded(3);
    v.DNET_INTERSCAN_DELAY = QString::number(random.bounded(1001));
    for (int i = 0; i < 4; ++i) {
        v.MTCPs_IP[size_t(i)] = QString::number(random.bounded(256));
        v.MTCPs_SUB[size_t(i)] = QString::number(random.bounded(256));
        v.MTCPs_GAT[size_t(i)] = QString::number(random.bounded(256));
    }
    v.MTCPs_EN_GAT = random.bounded(2) == 1;
    // bounded(1, 65536) yields 1 to 65535, so the port is never 0, while the other settings may
    // take their lowest value.
    v.MTCPs_PORT = QString::number(random.bounded(1, 65536));
    v.MTCPs_DN_State = QString::number(random.bounded(65536));
    ParGenDocument::save(v, folder + QStringLiteral("/ParGen.xml"));
}

} // namespace

class TestBank2Decode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refusals_data();
    void refusals();
    void everyAlteredByteIsRefusedOrDiffers();
};

void TestBank2Decode::roundTrip_data()
{
    QTest::addColumn<QString>("source"); // a folder of documents, "largest" or "random:SEED"
    const QDir golden(QStringLiteral(SW_TEST_DATA "/compile"));
    for (const QString &name : golden.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Folders whose names start with "error-" get no round-trip row.
        if (!name.startsWith(QLatin1String("error-")))
            QTest::newRow(qPrintable(name)) << golden.filePath(name);
    }
    QTest::newRow("largest") << QStringLiteral("largest");
    for (quint32 seed = 1; seed <= 20; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << QStringLiteral("random:%1").arg(seed);
}

// Compile, decode: the record the readers filled comes back field by field, and the configuration
// compared with its own freshly compiled bank2.bin shows no difference.
void TestBank2Decode::roundTrip()
{
    QFETCH(QString, source);
    CompileProject project;
    if (source == QLatin1String("largest"))
        ReportSupport::writeLargest(project.paths.ProjectFolder);
    else if (source.startsWith(QLatin1String("random:")))
        writeRandomProject(project.paths.ProjectFolder, source.mid(7).toUInt());
    else
        project.copyDocumentsFrom(source);

    const DeviceImages images = BuildDeviceImages(project.paths);
    const Bank2Reading reading = DecodeBank2Image(images.bank2, QStringLiteral("bank2.bin"), texts());
    QVERIFY2(reading.ok(), qPrintable(reading.refusal));
    // The whole record must compare equal, so the decode must restore every field the readers
    // fill, not just the ones the comparison report shows.
    QVERIFY(*reading.record == *readersRecord(project.paths));

    // compareWithOwnImages is called only after CompileDeviceImages has run on the same paths.
    CompileDeviceImages(project.paths);
    const auto result = ConfigurationComparison::compareWithOwnImages(project.paths, texts());
    QVERIFY2(result.same(), qPrintable(result.text(texts())));
}

void TestBank2Decode::refusals_data()
{
    QTest::addColumn<int>("offset"); // -1: the bytes are bank.bin's; -2: one byte cut off the end
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("checksumFixed");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bank.bin in its place") << -1 << 0 << false << "bank2.bin is a bank.bin; a bank2.bin belongs here";
    // The file is one byte short, so a full bank2.bin is 101376 bytes.
    QTest::newRow("truncated") << -2 << 0 << false << "bank2.bin is no bank2.bin: 101375 bytes";
    QTest::newRow("a fixed byte, checksum left")
        << Block + 80 << 5 << false << "the stored checksum differs from the sum of the parameter block";
    // Zeroing the checksum's first byte without fixing it must be caught by the same check as a
    // changed block byte.
    QTest::newRow("the checksum itself") << Block + Bank2Image::ChecksumOffset << 0 << false
                                         << "the stored checksum differs";
    // The checksum is fixed so the decoder gets past it and reaches the count check, which limits
    // the count to the 64 slots.
    QTest::newRow("65 slaves") << Block + 124 << 65 << true << "SlaveCount is 65, more than the 64 slots";
    // 0x19 written into the count's second byte gives 0x19 * 256 + 1 = 6401 with the example's low
    // byte of 1. That exceeds 6144, the number of slots in the read table.
    QTest::newRow("read count past its table")
        << Block + 333 << 0x19 << true << "ReadCount is 6401, more than the 6144 slots";
    // Byte 6 of read slot 0 is its slave position. It lies outside the parameter block, so no
    // checksum needs fixing, and 5 points past the example's 2 slaves.
    QTest::newRow("register of an unlisted slave")
        << 6 << 5 << false << "ReadTable slot 0 names slave slot 5, but the file lists 2 slaves";
    QTest::newRow("fixed field") << Block + 312 << 1 << true
                                 << "offset 98616 holds 1 where the compile writes 192 (parameter block, Fixed312)";
    QTest::newRow("copy of the port") << Block + 56 << 1 << true << "(parameter block, TcpPortCopy)";
    QTest::newRow("copy of the gateway") << Block + 328 << 1 << true << "(parameter block, GatewayCopy)";
    QTest::newRow("table address") << Block + 222 << 7 << true << "(parameter block, SlaveTableAddress)";
    QTest::newRow("unused block byte") << Block + 1000 << 1 << true << "(parameter block, unused byte 1000)";
    // Slot 1's input offset at byte 12 of its 16-byte entry is expected to be 4 in the example.
    // Writing 9 there is refused even though that byte has no checksum.
    QTest::newRow("input offset not the sum") << Slaves + 16 + 12 << 9 << false
                                              << "offset 100380 holds 9 where the compile writes 4 "
                                                 "(SlaveTable slot 1, input offset)";
    QTest::newRow("unused byte of a slave") << Slaves + 2 << 1 << false << "(SlaveTable slot 0, unused byte 2)";
    // Slot 2 lies past the example's 2 slaves. The ID byte of an unused slot must still hold what
    // the compile writes there.
    QTest::newRow("slave slot past the count") << Slaves + 2 * 16 << 3 << false << "(SlaveTable slot 2, ID)";
    QTest::newRow("last byte of a register") << 7 << 1 << false << "(ReadTable slot 0, unused byte 7)";
    // The example's write table uses only slot 0. Byte 4 of slot 1, its high part, must stay as
    // compiled.
    QTest::newRow("register slot past the count")
        << WriteTable + 8 + 4 << 1 << false << "(WriteTable slot 1, high part)";
}

void TestBank2Decode::refusals()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, checksumFixed);
    QFETCH(QString, reason);
    CompileProject project;
    project.copyDocumentsFrom(QStringLiteral(SW_TEST_DATA "/compile/example"));
    const DeviceImages images = BuildDeviceImages(project.paths);
    QByteArray bytes = images.bank2;
    if (offset == -1)
        bytes = images.bank;
    else if (offset == -2)
        bytes.chop(1);
    else
        bytes[offset] = char(value);
    // The checksum is fixed after the change, so the only difference the decoder can see is the
    // changed byte itself.
    if (checksumFixed)
        fixChecksum(bytes);

    const Bank2Reading reading = DecodeBank2Image(bytes, QStringLiteral("bank2.bin"), texts());
    QVERIFY(!reading.ok());
    QVERIFY2(reading.refusal.contains(reason), qPrintable(reading.refusal));
    // Each refusal starts with the file name passed to the decoder.
    QVERIFY2(reading.refusal.startsWith(QLatin1String("bank2.bin")), qPrintable(reading.refusal));
}

// No altered byte goes unnoticed: each is refused or shows as a difference from the documents, with the
// checksum left as it was and, in the parameter block, set to match.
void TestBank2Decode::everyAlteredByteIsRefusedOrDiffers()
{
    CompileProject project;
    project.copyDocumentsFrom(QStringLiteral(SW_TEST_DATA "/compile/example"));
    const QByteArray compiled = BuildDeviceImages(project.paths).bank2;
    const Bank2Reading original = DecodeBank2Image(compiled, QStringLiteral("bank2.bin"), texts());
    QVERIFY(original.ok());

    struct Alteration
    {
        int offset;
        char flip;
        bool checksumFixed;
    };
    QVector<Alteration> alterations;
    for (int i = Block; i < Slaves; ++i) { // the parameter block: a sum that matches proves nothing
        for (char flip : {char(0x01), char(0x80)})
            alterations.append({i, flip, true});
        // One byte in 16 is also changed with the old checksum kept, so the checksum test alone is
        // checked without doubling the run.
        if (i % 16 == 0)
            alterations.append({i, char(0x01), false});
    }
    // These bytes lie outside the parameter block, so the checksum is never fixed for them.
    for (int i = Slaves; i < Bank2Image::FileSize; ++i) // the slave table, used slots and free ones
        for (char flip : {char(0x01), char(0x80)})
            alterations.append({i, flip, false});
    for (int table : {0, WriteTable}) {
        for (int i = 0; i < 4 * Bank2Image::RegisterEntrySize; ++i) // the used slots and those after them
            for (char flip : {char(0x01), char(0x80)})
                alterations.append({table + i, flip, false});
        // A stride of 61 is 5 more than a multiple of 8, so the sampled bytes cycle through every
        // position of an entry across the unused slots.
        for (int i = 4 * Bank2Image::RegisterEntrySize; i < WriteTable; i += 61)
            alterations.append({table + i, char(0x01), false});
        // The table's last byte is added separately, because the 61-byte stride can step over it.
        alterations.append({table + WriteTable - 1, char(0x01), false});
    }

    int refused = 0;
    int differ = 0;
    for (const Alteration &a : alterations) {
        QByteArray bytes = compiled;
        bytes[a.offset] = char(bytes[a.offset] ^ a.flip);
        if (a.checksumFixed)
            fixChecksum(bytes);
        if (bytes == compiled)
            continue; // a flip of the checksum's own byte undone by fixing it
        const Bank2Reading reading = DecodeBank2Image(bytes, QStringLiteral("bank2.bin"), texts());
        if (!reading.ok()) {
            ++refused;
            continue;
        }
        // A file that decodes must yield a record that differs from the original, so no byte the
        // decoder accepts goes unchecked.
        const auto result = ConfigurationComparison::compareRecords(*original.record, *reading.record, texts());
        QVERIFY2(!result.same(),
                 qPrintable(QStringLiteral("offset %1 flipped by %2%3 shows no difference")
                                .arg(a.offset)
                                .arg(int(uchar(a.flip)))
                                .arg(a.checksumFixed ? QStringLiteral(", checksum fixed") : QString())));
        ++differ;
    }
    // Both outcomes must occur at least once. Otherwise the loop would prove nothing about either
    // the refusals or the comparison.
    QVERIFY(differ > 0);
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(TestBank2Decode)
#include "tst_bank2decode.moc"
