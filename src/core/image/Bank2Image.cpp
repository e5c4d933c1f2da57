/*
 * Lays out bank2.bin from a filled DeviceConfigRecord. Three serialisers each take the running
 * position, write one section into the image's fixed-capacity buffer through dataAt, and return
 * the position just past that section, so the caller chains them in order: register tables,
 * parameter block, slave table. Each section is written through a constexpr RecordLayout that
 * pairs an entry size with a table of field offsets, widths, labels and formats. A section always
 * advances by its full fixed size, whatever the table lengths, so slots past the entries keep what
 * the buffer held.
 */
#include "Bank2Image.h"

#include "documents/DocumentSchema.h"

namespace {

// Sizes the buffer to Capacity, zero-filled, on first use, so whichever serialiser runs first
// finds the whole image allocated; a buffer already at Capacity is reused as it is.
uchar *dataAt(Bank2Image &image, int position, int size)
{
    Q_ASSERT(position >= 0 && position + size <= Bank2Image::Capacity);
    if (image.buffer.size() != Bank2Image::Capacity)
        image.buffer = QByteArray(Bank2Image::Capacity, '\0');
    return reinterpret_cast<uchar *>(image.buffer.data()) + position;
}

using E = RegisterEntry;
// Bytes 0 to 6 of each register entry; any bytes of an entry past offset 6 are not written by this
// table.
constexpr LayoutField<E> kRegisterFields[] = {
    numberField<&E::RegisterIndex>(0, 2, "index", FieldFormat::Decimal),
    numberField<&E::LoPart>(2, 2, "low part", FieldFormat::Decimal),
    numberField<&E::HiPart>(4, 2, "high part", FieldFormat::Decimal),
    numberField<&E::SlaveIndex>(6, 1, "slave index", FieldFormat::Decimal),
};

using P = ParameterFields;
// The last argument of numberField and octetsField, marking the fields whose bytes are fixed
// values rather than settings.
constexpr bool Fixed = true;
// The offsets leave gaps (4 to 11, 16 to 23, 28 to 39 and others) that this table never writes.
// The copies at 56 and 320 to 331 are separate record members and are written as the record holds
// them.
constexpr LayoutField<P> kParameterFields[] = {
    numberField<&P::BaudRate>(0, 4, "BaudRate", FieldFormat::BitRate),
    numberField<&P::Fixed12>(12, 4, "Fixed12", FieldFormat::Decimal, Fixed),
    numberField<&P::Fixed24>(24, 4, "Fixed24", FieldFormat::Decimal, Fixed),
    octetsField<&P::IpAddress>(40, "IpAddress", FieldFormat::Dotted),
    octetsField<&P::SubnetMask>(44, "SubnetMask", FieldFormat::Dotted),
    octetsField<&P::Gateway>(48, "Gateway", FieldFormat::Dotted),
    numberField<&P::Fixed52>(52, 2, "Fixed52", FieldFormat::Decimal, Fixed),
    numberField<&P::TcpPort>(54, 2, "TcpPort", FieldFormat::Decimal),
    numberField<&P::TcpPortCopy>(56, 2, "TcpPortCopy", FieldFormat::Decimal),
    numberField<&P::Fixed60>(60, 4, "Fixed60", FieldFormat::Decimal, Fixed),
    octetsField<&P::ConstantBytes>(96, "ConstantBytes", FieldFormat::Bytes),
    numberField<&P::SlaveCount>(124, 4, "SlaveCount", FieldFormat::Decimal),
    numberField<&P::MasterId>(128, 1, "MasterId", FieldFormat::Decimal),
    numberField<&P::SlaveTableAddress>(220, 4, "SlaveTableAddress", FieldFormat::Hex),
    numberField<&P::Fixed264>(264, 4, "Fixed264", FieldFormat::Decimal, Fixed),
    numberField<&P::Fixed300>(300, 4, "Fixed300", FieldFormat::Decimal, Fixed),
    numberField<&P::Fixed312>(312, 2, "Fixed312", FieldFormat::Hex, Fixed),
    octetsField<&P::IpAddressCopy>(320, "IpAddressCopy", FieldFormat::Dotted),
    octetsField<&P::SubnetMaskCopy>(324, "SubnetMaskCopy", FieldFormat::Dotted),
    octetsField<&P::GatewayCopy>(328, "GatewayCopy", FieldFormat::Dotted),
    numberField<&P::ReadCount>(332, 4, "ReadCount", FieldFormat::Decimal),
    numberField<&P::WriteCount>(336, 4, "WriteCount", FieldFormat::Decimal),
    numberField<&P::ReadTableAddress>(340, 4, "ReadTableAddress", FieldFormat::Hex),
    numberField<&P::WriteTableAddress>(344, 4, "WriteTableAddress", FieldFormat::Hex),
    numberField<&P::SlaveStateRegister>(348, 4, "SlaveStateRegister", FieldFormat::Decimal),
    numberField<&P::InterscanDelay>(352, 4, "InterscanDelay", FieldFormat::Milliseconds),
    octetsField<&P::FixedOctets>(1912, "FixedOctets", FieldFormat::Bytes, Fixed),
    numberField<&P::Fixed2040>(2040, 4, "Fixed2040", FieldFormat::Decimal, Fixed),
};

using S = SlaveEntry;
// Offsets 1 to 3 and 8 to 11 of each slave entry are not written by this table.
constexpr LayoutField<S> kSlaveFields[] = {
    numberField<&S::SlaveId>(0, 1, Schema::DnetNet::Id, FieldFormat::Decimal),
    numberField<&S::InputBytes>(4, 2, Schema::DnetNet::InputBytes, FieldFormat::Decimal),
    numberField<&S::OutputBytes>(6, 2, Schema::DnetNet::OutputBytes, FieldFormat::Decimal),
    numberField<&S::InputOffset>(12, 2, "input offset", FieldFormat::Decimal),
    numberField<&S::OutputOffset>(14, 2, "output offset", FieldFormat::Decimal),
};

} // namespace

// Each layout pairs one entry size from Bank2Image with its field table; being constexpr, it is
// ready before any static initialiser runs.
constexpr RecordLayout<RegisterEntry> registerEntryLayout = makeLayout(Bank2Image::RegisterEntrySize, kRegisterFields);
constexpr RecordLayout<ParameterFields> parameterBlockLayout =
    makeLayout(Bank2Image::ParameterBlockSize, kParameterFields);
constexpr RecordLayout<SlaveEntry> slaveEntryLayout = makeLayout(Bank2Image::SlaveEntrySize, kSlaveFields);

// Writes every ReadTable entry, then every WriteTable entry, back to back at a stride of
// RegisterEntrySize. The position still advances by the whole RegisterTablesSize, so the parameter
// block's offset does not depend on how many registers there are.
int SerialiseRegisterTables(const DeviceConfigRecord &record, Bank2Image &image, int position)
{
    uchar *at = dataAt(image, position, Bank2Image::RegisterTablesSize);
    for (const auto *table : {&record.ReadTable, &record.WriteTable}) {
        for (const RegisterEntry &entry : *table) {
            writeRecord(at, entry, registerEntryLayout);
            at += Bank2Image::RegisterEntrySize;
        }
    }
    return position + Bank2Image::RegisterTablesSize;
}

// Adds the bytes before ChecksumOffset into an unsigned 32-bit sum that wraps. For example, a
// block starting 1, 2, 3 with all other bytes zero gives 6. The checksum field and anything after
// it are left out.
quint32 parameterBlockChecksum(const uchar *block)
{
    quint32 sum = 0;
    for (int i = 0; i < Bank2Image::ChecksumOffset; ++i)
        sum += block[i];
    return sum;
}

int SerialiseParameterBlock(const DeviceConfigRecord &record, Bank2Image &image, int position)
{
    uchar *block = dataAt(image, position, Bank2Image::ParameterBlockSize);
    // Fixed fields without a field of their own are zero in the image.
    writeRecord(block, record.DeviceParameters, parameterBlockLayout);
    // Runs after writeRecord so that the sum covers the bytes just written; computing it first
    // would sum whatever the buffer held before.
    putU32(block + Bank2Image::ChecksumOffset, parameterBlockChecksum(block));
    return position + Bank2Image::ParameterBlockSize;
}

// Lays out SlaveTable entries at a stride of SlaveEntrySize and advances by the whole
// SlaveTableSize, which ends the image's fixed layout.
int SerialiseSlaveTable(const DeviceConfigRecord &record, Bank2Image &image, int position)
{
    uchar *at = dataAt(image, position, Bank2Image::SlaveTableSize);
    for (const SlaveEntry &entry : record.SlaveTable) {
        writeRecord(at, entry, slaveEntryLayout);
        at += Bank2Image::SlaveEntrySize;
    }
    return position + Bank2Image::SlaveTableSize;
}
