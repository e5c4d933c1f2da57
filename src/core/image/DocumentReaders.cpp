/*
 * Fills a freshly reset DeviceConfigRecord from three XML documents reached through ImageSources:
 * communication settings, the slave list and the register map. ReadCommunicationSettings first
 * writes the constant table addresses, then reads each setting with a fallback. ReadSlaveList
 * fills the slave table and SlaveCount with running byte offsets. ReadRegisterMap must run after
 * it, because it keeps only register rows whose slave number lies below SlaveCount. Strict values
 * go through attributeAsInteger, which throws AppError, and lenient ones through elementValue,
 * which falls back.
 */
#include "DocumentReaders.h"

#include "base/AppError.h"
#include "base/ParseIntOrDefault.h"
#include "documents/DocumentSchema.h"

namespace {

namespace PG = Schema::ParGen;
namespace DR = Schema::DefReg;

// An absent element gives the fallback, and the text of a present one is handed to
// ParseIntOrDefault with the same fallback.
int elementValue(const XmlTree &tree, int root, const QString &name, int fallback)
{
    const int element = tree.firstChildElement(root, name);
    if (element == XmlTree::None)
        return fallback;
    return ParseIntOrDefault(tree.text(element), fallback);
}

void readOctets(const XmlTree &tree, int root, const char *prefix, const std::array<int, 4> &fallbacks,
                std::array<quint8, 4> &octets)
{
    // Octet i comes from the element Schema::numbered(prefix, i), falling back to fallbacks[i].
    // The value keeps only its low eight bits, so 300 is stored as 44.
    for (int i = 0; i < 4; ++i)
        octets[size_t(i)] = quint8(elementValue(tree, root, Schema::numbered(prefix, i), fallbacks[size_t(i)]));
}

void readSection(const SourceDocument &source, const QString &sectionName, quint32 slaveCount,
                 std::array<RegisterEntry, MaxRegisters> &table, quint32 &count)
{
    const XmlTree &tree = source.tree;
    // Throws AppError when the section is missing, even if the document exists.
    const int section = source.section(sectionName);

    const QString nrDNNode = Schema::name(DR::SlaveNumber);
    const QString index = Schema::name(DR::Index);
    const QString posComp = Schema::name(DR::Position);
    RowPlace where{sectionName, 0};
    for (int row = tree.firstRow(section); row != XmlTree::None; row = tree.nextSibling(row)) {
        ++where.row;
        // 64-bit so that the lowest integer minus one cannot wrap into a valid position.
        const qint64 n = qint64(ParseIntOrDefault(attributeAsText(source, row, where, nrDNNode), -1)) - 1;
        // NrDNNode is one-based, so 1 names slave index 0. A value of 0 becomes -1 and text that
        // parses to the -1 default becomes -2, so both are skipped silently, like a number at or
        // past SlaveCount.
        if (n < 0 || n >= qint64(slaveCount))
            continue;
        // Only taken rows reach this check, so skipped rows never count against MaxRegisters.
        // Checking before the write keeps table[count] inside the array.
        if (count >= quint32(MaxRegisters))
            throw AppError(tooManyRegistersMessage(source.path, sectionName));
        RegisterEntry &entry = table[count];
        entry.RegisterIndex = quint16(attributeAsInteger(source, row, where, index));
        // The position packs both halves: 0x00050003 gives LoPart 3 and HiPart 5. An unparsable
        // position gives 0, which means neither half.
        const quint32 p = quint32(ParseIntOrDefault(attributeAsText(source, row, where, posComp), 0));
        entry.LoPart = quint16(p & 0xFFFF);
        entry.HiPart = quint16(p >> 16);
        // n is below SlaveCount, which is at most 64, so it fits in eight bits.
        entry.SlaveIndex = quint8(n);
        ++count;
    }
}

} // namespace

void SetConstantParameters(ParameterFields &p)
{
    p.ConstantBytes = {64, 0, 0, 8};
    p.SlaveTableAddress = SlaveTableDeviceAddress;
    p.ReadTableAddress = ReadTableDeviceAddress;
    p.WriteTableAddress = WriteTableDeviceAddress;
}

void ReadCommunicationSettings(DeviceConfigRecord &record, ImageSources &sources)
{
    ParameterFields &p = record.DeviceParameters;
    // These values depend on no document, which is why they are written before the existence
    // check.
    SetConstantParameters(p);

    const SourceDocument &source = sources.parGen();
    if (!source.exists())
        return;
    const XmlTree &tree = source.tree;
    const int root = source.root();

    p.MasterId = quint8(elementValue(tree, root, Schema::name(PG::DeviceId), PG::FallbackDeviceId));
    const int baudCode = elementValue(tree, root, Schema::name(PG::Baud), PG::FallbackBaud);
    // Code 0 gives 125000 and code 1 gives 250000. Any other code, an unknown 7 included, gives
    // 500000.
    p.BaudRate = baudCode == 0 ? 125000 : baudCode == 1 ? 250000 : 500000;
    p.InterscanDelay = quint32(elementValue(tree, root, Schema::name(PG::InterscanDelay), PG::FallbackInterscanDelay));

    readOctets(tree, root, PG::IpPrefix, PG::FallbackIp, p.IpAddress);
    p.IpAddressCopy = p.IpAddress;
    readOctets(tree, root, PG::SubnetPrefix, PG::FallbackSubnet, p.SubnetMask);
    p.SubnetMaskCopy = p.SubnetMask;
    readOctets(tree, root, PG::GatewayPrefix, PG::FallbackGateway, p.Gateway);
    const int enableGateway = tree.firstChildElement(root, Schema::name(PG::EnableGateway));
    if (enableGateway == XmlTree::None || tree.text(enableGateway) == QLatin1String("0"))
        p.Gateway = {255, 255, 255, 255};
    p.GatewayCopy = p.Gateway;

    p.TcpPort = quint16(elementValue(tree, root, Schema::name(PG::Port), PG::FallbackPort));
    p.TcpPortCopy = p.TcpPort;
    p.SlaveStateRegister = quint32(elementValue(tree, root, Schema::name(PG::SlaveState), PG::FallbackSlaveState));
}

void ReadSlaveList(DeviceConfigRecord &record, ImageSources &sources)
{
    ParameterFields &p = record.DeviceParameters;
    // Zeroed before the existence check, so a missing document leaves no slaves, and
    // ReadRegisterMap then takes no rows.
    p.SlaveCount = 0;
    quint32 inputSum = 0;
    quint32 outputSum = 0;

    const SourceDocument &source = sources.dnetNet();
    if (!source.exists())
        return;

    const QString id = Schema::name(Schema::DnetNet::Id);
    const QString nbIn = Schema::name(Schema::DnetNet::InputBytes);
    const QString nbOut = Schema::name(Schema::DnetNet::OutputBytes);
    const XmlTree &tree = source.tree;
    for (int row = tree.firstRow(source.root()); row != XmlTree::None; row = tree.nextSibling(row)) {
        // Checked before the write, so the 65th row throws instead of writing past the table.
        if (p.SlaveCount >= quint32(DeviceSlaveSlots))
            throw AppError(QStringLiteral("%1: more than %2 slave rows; the device holds at most %2 slaves")
                               .arg(source.path, QString::number(DeviceSlaveSlots)));
        // The one-based row number is only for error messages; slave rows carry no section name.
        const RowPlace where{{}, int(p.SlaveCount) + 1};
        SlaveEntry &entry = record.SlaveTable[p.SlaveCount];
        entry.SlaveId = quint8(attributeAsInteger(source, row, where, id));
        entry.InputBytes = quint16(attributeAsInteger(source, row, where, nbIn));
        entry.OutputBytes = quint16(attributeAsInteger(source, row, where, nbOut));
        // Each offset is the sum of the sizes before this slave: input sizes 4, 6 and 2 give
        // offsets 0, 4 and 10. The sums are 32-bit, and only their low 16 bits are stored.
        entry.InputOffset = quint16(inputSum);
        entry.OutputOffset = quint16(outputSum);
        ++p.SlaveCount;
        inputSum += entry.InputBytes;
        outputSum += entry.OutputBytes;
    }
}

QString tooManyRegistersMessage(const QString &defRegPath, const QString &sectionName)
{
    return QStringLiteral("%1: %2 has more than %3 registers that name an existing slave; "
                          "the device holds at most %3 per section")
        .arg(defRegPath, sectionName, QString::number(MaxRegisters));
}

void ReadRegisterMap(DeviceConfigRecord &record, ImageSources &sources)
{
    ParameterFields &p = record.DeviceParameters;
    // Zeroed before the existence check, so a missing document leaves both tables empty.
    p.ReadCount = 0;
    p.WriteCount = 0;

    const SourceDocument &source = sources.defReg();
    if (!source.exists())
        return;
    // The read section is filled before the write section, and either one throws if its section is
    // missing.
    readSection(source, Schema::name(DR::ReadSection), p.SlaveCount, record.ReadTable, p.ReadCount);
    readSection(source, Schema::name(DR::WriteSection), p.SlaveCount, record.WriteTable, p.WriteCount);
}
