/*
 * Reads a bank-2 image into a DeviceConfigRecord or returns one refusal sentence. The checks run
 * in a fixed order: size, parameter block checksum, counts against slot numbers, and then register
 * entries that name unlisted slaves. Finally the decoded record is serialised again as a compile
 * would make it and compared byte for byte with the file. The first differing byte is named by its
 * place in the layout.
 */
#include "Bank2Decode.h"

#include "Bank2Image.h"
#include "BankImage.h"
#include "DocumentReaders.h"
#include "base/BoundedFile.h"
#include "text/TextCatalog.h"

#include <QDir>

namespace {

// Catalog numbers of the refusal texts.
enum Text {
    IsBankImage = 1940,
    CountTooLarge = 1941,
    SlaveNotListed = 1942,
    UnexpectedByte = 1943,
    NoBank2Image = 1802,
    ChecksumDiffers = 1801,
};

// Bytes are viewed as unsigned so that compared and printed values run 0 to 255.
const uchar *dataOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

// The record as the compile would have made it from the decoded one: fixed values and copies rewritten,
// offsets summed again, slots past the counts empty. Serialised, it equals the file when the file is a
// compile's.
std::unique_ptr<DeviceConfigRecord> asCompiled(const DeviceConfigRecord &decoded)
{
    // Starting from a reset record leaves every slot past the counts in its reset state, so such
    // bytes in the file must match that state.
    auto record = std::make_unique<DeviceConfigRecord>();
    ResetDeviceConfig(*record);
    ParameterFields &p = record->DeviceParameters;
    SetConstantParameters(p);
    const ParameterFields &d = decoded.DeviceParameters;
    p.BaudRate = d.BaudRate;
    p.MasterId = d.MasterId;
    p.InterscanDelay = d.InterscanDelay;
    // Each copy is written from the one decoded value, so a file whose copy differs from its
    // original fails the comparison.
    p.IpAddress = p.IpAddressCopy = d.IpAddress;
    p.SubnetMask = p.SubnetMaskCopy = d.SubnetMask;
    p.Gateway = p.GatewayCopy = d.Gateway;
    p.TcpPort = p.TcpPortCopy = d.TcpPort;
    p.SlaveStateRegister = d.SlaveStateRegister;
    p.SlaveCount = d.SlaveCount;
    p.ReadCount = d.ReadCount;
    p.WriteCount = d.WriteCount;

    // Offsets are rebuilt as running sums: slaves of 4 and 10 input bytes get input offsets 0 and
    // 4. File offsets are ignored here, so any other values fail the comparison.
    quint32 inputSum = 0;
    quint32 outputSum = 0;
    for (quint32 s = 0; s < d.SlaveCount; ++s) {
        SlaveEntry &entry = record->SlaveTable[s];
        entry = decoded.SlaveTable[s];
        entry.InputOffset = quint16(inputSum);
        entry.OutputOffset = quint16(outputSum);
        inputSum += entry.InputBytes;
        outputSum += entry.OutputBytes;
    }
    // Only the used register entries are copied; the counts were already checked against
    // MaxRegisters.
    std::copy_n(decoded.ReadTable.begin(), d.ReadCount, record->ReadTable.begin());
    std::copy_n(decoded.WriteTable.begin(), d.WriteCount, record->WriteTable.begin());
    return record;
}

template <typename Record> QString fieldAt(const RecordLayout<Record> &layout, int offset)
{
    // Linear search for the field whose bytes cover the offset; bytes no field covers are named as
    // unused.
    for (const LayoutField<Record> &field : layout) {
        if (offset >= field.offset && offset < field.offset + field.width)
            return QLatin1String(field.name);
    }
    return QStringLiteral("unused byte %1").arg(offset);
}

// Where a file offset lies, in the layout's own names: "WriteTable slot 7, high part".
QString placeOf(int offset)
{
    // Register tables come first, read then write, each half of RegisterTablesSize. Then comes the
    // parameter block, then the slave table. An offset of tableSize + 7 × RegisterEntrySize + k
    // reads "WriteTable slot 7" and the field at k.
    if (offset < Bank2Image::ParameterBlockOffset) {
        const int tableSize = Bank2Image::RegisterTablesSize / 2;
        const char *table = offset < tableSize ? "ReadTable" : "WriteTable";
        const int inTable = offset % tableSize;
        return QStringLiteral("%1 slot %2, %3")
            .arg(QLatin1String(table))
            .arg(inTable / Bank2Image::RegisterEntrySize)
            .arg(fieldAt(registerEntryLayout, inTable % Bank2Image::RegisterEntrySize));
    }
    if (offset < Bank2Image::SlaveTableOffset)
        return QStringLiteral("parameter block, %1")
            .arg(fieldAt(parameterBlockLayout, offset - Bank2Image::ParameterBlockOffset));
    const int inTable = offset - Bank2Image::SlaveTableOffset;
    return QStringLiteral("SlaveTable slot %1, %2")
        .arg(inTable / Bank2Image::SlaveEntrySize)
        .arg(fieldAt(slaveEntryLayout, inTable % Bank2Image::SlaveEntrySize));
}

// The file name with native separators, then the catalog text.
QString refusal(const QString &name, const TextCatalog &texts, int text)
{
    return QDir::toNativeSeparators(name) + QStringLiteral(": ") + texts.text(text);
}

} // namespace

Bank2Reading DecodeBank2Image(const QByteArray &bytes, const QString &name, const TextCatalog &texts)
{
    Bank2Reading reading;
    // A file of the other bank image format is named as such; any other size is refused with its
    // byte count.
    if (bytes.size() != Bank2Image::FileSize) {
        quint32 sections[4];
        reading.refusal = bankImageSections(bytes, sections)
                              ? texts.text(IsBankImage).arg(QDir::toNativeSeparators(name))
                              : texts.text(NoBank2Image).arg(QDir::toNativeSeparators(name)).arg(bytes.size());
        return reading;
    }
    const uchar *data = dataOf(bytes);
    const uchar *block = data + Bank2Image::ParameterBlockOffset;
    // The stored checksum is checked before any parameter field is trusted.
    if (getU32(block + Bank2Image::ChecksumOffset) != parameterBlockChecksum(block)) {
        reading.refusal = refusal(name, texts, ChecksumDiffers);
        return reading;
    }

    auto record = std::make_unique<DeviceConfigRecord>();
    ParameterFields &p = record->DeviceParameters;
    readRecord(block, p, parameterBlockLayout);
    // The counts index the fixed tables in the loops below and in asCompiled, so each is bounded
    // by its slot count first.
    const struct
    {
        const char *field;
        quint32 value;
        int slots;
    } counts[] = {{"SlaveCount", p.SlaveCount, DeviceSlaveSlots},
                  {"ReadCount", p.ReadCount, MaxRegisters},
                  {"WriteCount", p.WriteCount, MaxRegisters}};
    for (const auto &count : counts) {
        if (count.value > quint32(count.slots)) {
            reading.refusal = texts.text(CountTooLarge)
                                  .arg(QDir::toNativeSeparators(name), QLatin1String(count.field))
                                  .arg(count.value)
                                  .arg(count.slots);
            return reading;
        }
    }
    // All slots are read, also those past SlaveCount, so that the comparison can hold them to
    // their reset values.
    for (int s = 0; s < DeviceSlaveSlots; ++s)
        readRecord(data + Bank2Image::SlaveTableOffset + s * Bank2Image::SlaveEntrySize, record->SlaveTable[size_t(s)],
                   slaveEntryLayout);
    // at walks from the file's start through both tables in order, ReadTable's MaxRegisters
    // entries and then WriteTable's.
    const uchar *at = data;
    for (auto *table : {&record->ReadTable, &record->WriteTable}) {
        const bool read = table == &record->ReadTable;
        const quint32 count = read ? p.ReadCount : p.WriteCount;
        for (int i = 0; i < MaxRegisters; ++i, at += Bank2Image::RegisterEntrySize) {
            RegisterEntry &entry = (*table)[size_t(i)];
            readRecord(at, entry, registerEntryLayout);
            // Only used entries must name a listed slave; unused ones are checked by the
            // comparison instead.
            if (quint32(i) < count && entry.SlaveIndex >= p.SlaveCount) {
                reading.refusal =
                    texts.text(SlaveNotListed)
                        .arg(QDir::toNativeSeparators(name), QLatin1String(read ? "ReadTable" : "WriteTable"))
                        .arg(i)
                        .arg(entry.SlaveIndex)
                        .arg(p.SlaveCount);
                return reading;
            }
        }
    }

    // Every byte the record does not carry must be the compile's: the first one that is not is named.
    const std::unique_ptr<DeviceConfigRecord> compiled = asCompiled(*record);
    Bank2Image image;
    // Each serialiser returns the end offset, which is where the next one starts.
    int length = SerialiseRegisterTables(*compiled, image, 0);
    length = SerialiseParameterBlock(*compiled, image, length);
    length = SerialiseSlaveTable(*compiled, image, length);
    const uchar *expected = dataOf(image.buffer);
    if (std::memcmp(expected, data, size_t(length)) != 0) {
        int offset = 0;
        // memcmp found a difference within length, so this loop stops below length.
        while (expected[offset] == data[offset])
            ++offset;
        reading.refusal = texts.text(UnexpectedByte)
                              .arg(QDir::toNativeSeparators(name))
                              .arg(offset)
                              .arg(data[offset])
                              .arg(expected[offset])
                              .arg(placeOf(offset));
        return reading;
    }
    // The decoded record is returned, not the rebuilt one.
    reading.record = std::move(record);
    return reading;
}

Bank2Reading ReadBank2File(const QString &path, const TextCatalog &texts)
{
    QString error;
    // One byte more than an image: a longer file is refused by its size, not read whole.
    const std::optional<QByteArray> bytes = BoundedFile::read(path, &error, Bank2Image::FileSize + 1);
    // The reader's own error text becomes the refusal unchanged.
    if (!bytes) {
        Bank2Reading reading;
        reading.refusal = error;
        return reading;
    }
    // The path serves as the name in refusals.
    return DecodeBank2Image(*bytes, path, texts);
}
