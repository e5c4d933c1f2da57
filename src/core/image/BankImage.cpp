/*
 * Builds bank.bin straight from the source documents. A 16-byte header is reserved first and
 * filled last with the offsets where the slave, read, write and parameter sections begin. After it
 * come one 9-byte record per DnetNet row, 7-byte records for the DefReg read and write rows that
 * are kept, and the 24-byte parameter section when ParGen exists. BankWriter hands out consecutive
 * slices of the buffer and throws before any slice would pass Capacity. Each record goes through a
 * layout table of offset, width, label, format and getter. bankImageSections runs the other way,
 * checking a file's header offsets against its length.
 */
#include "BankImage.h"

#include "DeviceConfigRecord.h"
#include "base/AppError.h"
#include "documents/DocumentSchema.h"

namespace {

namespace DN = Schema::DnetNet;
namespace PG = Schema::ParGen;

// Holds a raw pointer into image.buffer, so the buffer must already be Capacity bytes and must not
// be resized while the writer is in use; BuildBankImage sizes it before constructing one.
class BankWriter
{
public:
    explicit BankWriter(BankImage &image)
        : m_data(reinterpret_cast<uchar *>(image.buffer.data()))
    {}
    // Refuses before writing anything that would not fit the device's buffer. `what` names the record, as
    // a function called only for the message.
    template <typename What> uchar *reserve(int size, const What &what)
    {
        // Checked before the position moves, so a refused record leaves nothing reserved. For
        // example, at position 99995, reserving a 9-byte slave record throws; the `what` callable
        // runs only to build that message.
        if (m_position + size > BankImage::Capacity)
            throw AppError(QStringLiteral("The configuration is too large: bank.bin would exceed its limit of %1 "
                                          "bytes (at %2)")
                               .arg(QString::number(BankImage::Capacity), what()));
        uchar *at = m_data + m_position;
        m_position += size;
        return at;
    }
    int position() const { return m_position; }
    uchar *at(int offset) { return m_data + offset; }

private:
    uchar *m_data;
    int m_position = 0;
};

// Writes one DefReg section's rows as register records and adds the number of rows it keeps to
// count, which then becomes that section's count in the parameter section.
void writeSection(BankWriter &writer, const SourceDocument &source, const QString &sectionName, int slaveCountByte,
                  quint32 &count)
{
    const XmlTree &tree = source.tree;
    const int section = source.section(sectionName);

    const QString nrDNNode = Schema::name(Schema::DefReg::SlaveNumber);
    const QString index = Schema::name(Schema::DefReg::Index);
    const QString posComp = Schema::name(Schema::DefReg::Position);
    // Counts every row, kept or skipped, so an error message names the row's place in its section.
    RowPlace where{sectionName, 0};
    for (int row = tree.firstRow(section); row != XmlTree::None; row = tree.nextSibling(row)) {
        ++where.row;
        const int node = attributeAsInteger(source, row, where, nrDNNode);
        // Rows of slaves beyond the list are left out; rows numbered 0 or below are kept as they are.
        if (node > slaveCountByte)
            continue;
        ++count;
        BankRegisterRecord record;
        record.Index = quint32(attributeAsInteger(source, row, where, index));
        record.Position = quint32(attributeAsInteger(source, row, where, posComp));
        record.SlavePosition = quint32(node) - 1;
        // The lambda is evaluated only when the record would not fit, so the row's place text is
        // built only for the error.
        writeRecord(writer.reserve(BankImage::RegisterRecordSize,
                                   [&] { return source.path + QStringLiteral(", ") + where.text(); }),
                    record, bankRegisterLayout);
    }
}

// Four byte values as the little-endian number whose bytes they are.
quint32 packOctets(const std::array<quint32, 4> &octets)
{
    return (octets[0] & 0xFF) | (octets[1] & 0xFF) << 8 | (octets[2] & 0xFF) << 16 | (octets[3] & 0xFF) << 24;
}

using H = BankHeader;
// The four section offsets, each 4 bytes, in the order the sections follow one another in the
// file.
const LayoutField<H> kHeaderFields[] = {
    {0, 4, "slave section", FieldFormat::Decimal, [](const H &h) { return h.SlaveSection; }},
    {4, 4, "read section", FieldFormat::Decimal, [](const H &h) { return h.ReadSection; }},
    {8, 4, "write section", FieldFormat::Decimal, [](const H &h) { return h.WriteSection; }},
    {12, 4, "parameter section", FieldFormat::Decimal, [](const H &h) { return h.ParameterSection; }},
};

using S = BankSlaveRecord;
// Fields are packed with no gaps: 1 + 2 + 2 + 2 + 2 = 9 bytes, which is SlaveRecordSize.
const LayoutField<S> kSlaveFields[] = {
    {0, 1, DN::Id, FieldFormat::Decimal, [](const S &s) { return s.Id; }},
    {1, 2, DN::InputBytes, FieldFormat::Decimal, [](const S &s) { return s.InputBytes; }},
    {3, 2, DN::OutputBytes, FieldFormat::Decimal, [](const S &s) { return s.OutputBytes; }},
    {5, 2, "input offset", FieldFormat::Decimal, [](const S &s) { return s.InputOffset; }},
    {7, 2, "output offset", FieldFormat::Decimal, [](const S &s) { return s.OutputOffset; }},
};

using R = BankRegisterRecord;
// Position is split into two 2-byte halves: 0x00030010 is written as a low part of 0x0010 and a
// high part of 0x0003.
const LayoutField<R> kRegisterFields[] = {
    {0, 2, "index", FieldFormat::Decimal, [](const R &r) { return r.Index; }},
    {2, 2, "low part", FieldFormat::Decimal, [](const R &r) { return r.Position & 0xFFFF; }},
    {4, 2, "high part", FieldFormat::Decimal, [](const R &r) { return r.Position >> 16; }},
    {6, 1, "slave position", FieldFormat::Decimal, [](const R &r) { return r.SlavePosition; }},
};

using P = BankParameterSection;
// Packed with no gaps: the widths add up to 24, which is ParameterSectionSize, and the three
// addresses are stored as 4-byte numbers built by packOctets.
const LayoutField<P> kParameterFields[] = {
    {0, 1, PG::DeviceId, FieldFormat::Decimal, [](const P &p) { return p.DeviceId; }},
    {1, 1, PG::Baud, FieldFormat::BitRateCode, [](const P &p) { return p.BaudCode; }},
    {2, 4, PG::IpPrefix, FieldFormat::Dotted, [](const P &p) { return packOctets(p.Ip); }},
    {6, 4, PG::SubnetPrefix, FieldFormat::Dotted, [](const P &p) { return packOctets(p.Subnet); }},
    {10, 1, PG::EnableGateway, FieldFormat::GatewayFlag, [](const P &p) { return p.GatewayEnabled; }},
    {11, 4, PG::GatewayPrefix, FieldFormat::Dotted, [](const P &p) { return packOctets(p.Gateway); }},
    {15, 2, PG::Port, FieldFormat::Decimal, [](const P &p) { return p.Port; }},
    {17, 1, "slave count", FieldFormat::Decimal, [](const P &p) { return p.SlaveCount; }},
    {18, 2, "read count", FieldFormat::Decimal, [](const P &p) { return p.ReadCount; }},
    {20, 2, "write count", FieldFormat::Decimal, [](const P &p) { return p.WriteCount; }},
    {22, 2, PG::SlaveState, FieldFormat::Decimal, [](const P &p) { return p.SlaveStateRegister; }},
};

} // namespace

constexpr RecordLayout<BankHeader> bankHeaderLayout = makeLayout(BankImage::HeaderSize, kHeaderFields);
constexpr RecordLayout<BankSlaveRecord> bankSlaveLayout = makeLayout(BankImage::SlaveRecordSize, kSlaveFields);
constexpr RecordLayout<BankRegisterRecord> bankRegisterLayout =
    makeLayout(BankImage::RegisterRecordSize, kRegisterFields);
constexpr RecordLayout<BankParameterSection> bankParameterLayout =
    makeLayout(BankImage::ParameterSectionSize, kParameterFields);

// Sets length to zero before anything else, so an image whose build throws yields empty bytes().
void BuildBankImage(BankImage &image, ImageSources &sources)
{
    if (image.buffer.size() != BankImage::Capacity)
        image.buffer = QByteArray(BankImage::Capacity, '\0');
    image.length = 0;
    BankWriter writer(image);
    // Reserved first so that the header sits at offset 0; its values are known only once every
    // section has been placed, and it is written at the end.
    uchar *headerAt = writer.reserve(BankImage::HeaderSize, [] { return QStringLiteral("the header"); });
    BankHeader header;
    header.SlaveSection = BankImage::HeaderSize;

    int slaveCountByte = 0;
    quint32 inputSum = 0;
    quint32 outputSum = 0;
    quint32 readCount = 0;
    quint32 writeCount = 0;

    const SourceDocument &dnetNet = sources.dnetNet();
    if (dnetNet.exists()) {
        const XmlTree &tree = dnetNet.tree;
        const int rows = tree.rowCount(dnetNet.root());
        if (rows > DeviceSlaveSlots)
            throw AppError(QStringLiteral("%1: %2 slave rows; the device holds at most %3 slaves")
                               .arg(dnetNet.path, QString::number(rows), QString::number(DeviceSlaveSlots)));
        // Kept to one byte. It is both the slave count written to the parameter section and the
        // highest NrDNNode that writeSection keeps.
        slaveCountByte = rows % 256;
        const QString id = Schema::name(DN::Id);
        const QString inputBytes = Schema::name(DN::InputBytes);
        const QString outputBytes = Schema::name(DN::OutputBytes);
        RowPlace where;
        for (int row = tree.firstRow(dnetNet.root()); row != XmlTree::None; row = tree.nextSibling(row)) {
            ++where.row;
            BankSlaveRecord record;
            record.Id = quint32(attributeAsInteger(dnetNet, row, where, id));
            record.InputBytes = quint32(attributeAsInteger(dnetNet, row, where, inputBytes));
            record.OutputBytes = quint32(attributeAsInteger(dnetNet, row, where, outputBytes));
            // Each offset is the running total of the earlier slaves' bytes, modulo 65536. For
            // example, slaves with 10 and 6 input bytes get offsets 0 and 10, and a third slave
            // gets 16.
            record.InputOffset = inputSum;
            record.OutputOffset = outputSum;
            writeRecord(writer.reserve(BankImage::SlaveRecordSize,
                                       [&] { return dnetNet.path + QStringLiteral(", ") + where.text(); }),
                        record, bankSlaveLayout);
            inputSum = (inputSum + record.InputBytes) & 0xFFFF;
            outputSum = (outputSum + record.OutputBytes) & 0xFFFF;
        }
    }
    // Taken before each section is written, so a missing document or an empty section gives two
    // equal consecutive offsets.
    header.ReadSection = quint32(writer.position());

    const SourceDocument &defReg = sources.defReg();
    if (defReg.exists())
        writeSection(writer, defReg, Schema::name(Schema::DefReg::ReadSection), slaveCountByte, readCount);
    header.WriteSection = quint32(writer.position());
    if (defReg.exists())
        writeSection(writer, defReg, Schema::name(Schema::DefReg::WriteSection), slaveCountByte, writeCount);
    header.ParameterSection = quint32(writer.position());

    const SourceDocument &parGen = sources.bankParGen();
    if (parGen.exists()) {
        const int root = parGen.root();
        auto element = [&](const QString &name) { return quint32(elementAsInteger(parGen, root, name)); };
        auto octets = [&](const char *prefix) -> std::array<quint32, 4> {
            return {element(Schema::numbered(prefix, 0)), element(Schema::numbered(prefix, 1)),
                    element(Schema::numbered(prefix, 2)), element(Schema::numbered(prefix, 3))};
        };
        BankParameterSection section;
        section.DeviceId = element(Schema::name(PG::DeviceId));
        section.BaudCode = element(Schema::name(PG::Baud));
        section.Ip = octets(PG::IpPrefix);
        section.Subnet = octets(PG::SubnetPrefix);
        section.GatewayEnabled = element(Schema::name(PG::EnableGateway));
        section.Gateway = octets(PG::GatewayPrefix);
        section.Port = element(Schema::name(PG::Port));
        // A missing or unconvertible SlaveState element gives 0, while every other parameter that
        // fails throws and stops the build.
        try {
            section.SlaveStateRegister = element(Schema::name(PG::SlaveState));
        } catch (const AppError &) {
            section.SlaveStateRegister = 0; // the only parameter with a fallback
        }
        // The counts are those of the records actually written, not the number of rows in the
        // documents.
        section.SlaveCount = quint32(slaveCountByte);
        section.ReadCount = readCount;
        section.WriteCount = writeCount;
        writeRecord(
            writer.reserve(BankImage::ParameterSectionSize, [] { return QStringLiteral("the parameter section"); }),
            section, bankParameterLayout);
    }
    // Written into the slice reserved at the start; the writer has not moved it since.
    writeRecord(headerAt, header, bankHeaderLayout);
    image.length = writer.position();
}

// Fills offsets from the header even when it later returns false, once the size is at least
// HeaderSize. Example: two slaves, three read rows and no write rows give offsets 16, 34, 55 and
// 55, so only sizes 55 or 79 pass.
bool bankImageSections(const QByteArray &bytes, quint32 offsets[4])
{
    const qint64 size = bytes.size();
    if (size < BankImage::HeaderSize || size > BankImage::Capacity)
        return false;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < 4; ++i)
        offsets[i] = getU32(data + 4 * i);
    if (offsets[0] != quint32(BankImage::HeaderSize))
        return false;
    // Each ordering test comes before its subtraction, so the unsigned difference never wraps.
    if (offsets[1] < offsets[0] || (offsets[1] - offsets[0]) % BankImage::SlaveRecordSize != 0)
        return false;
    if (offsets[2] < offsets[1] || (offsets[2] - offsets[1]) % BankImage::RegisterRecordSize != 0)
        return false;
    if (offsets[3] < offsets[2] || (offsets[3] - offsets[2]) % BankImage::RegisterRecordSize != 0)
        return false;
    return size == qint64(offsets[3]) || size == qint64(offsets[3]) + BankImage::ParameterSectionSize;
}
