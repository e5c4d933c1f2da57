#include "CompileDriver.h"

#include "Bank2Image.h"
#include "BankImage.h"
#include "DocumentReaders.h"
#include "base/AppError.h"
#include "base/ConfigurationLock.h"
#include "base/SafeFile.h"
#include "text/TextCatalog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The registers of the record that carry bytes their slave does not have, as the device gets them.
void findPastBytes(const DeviceConfigRecord &record, int page, QVector<RegisterPastBytes> &found)
{
    const ParameterFields &p = record.DeviceParameters;
    const bool read = page == ModbusMap::Read;
    const auto &table = read ? record.ReadTable : record.WriteTable;
    const quint32 count = std::min<quint32>(read ? p.ReadCount : p.WriteCount, MaxRegisters);
    for (quint32 i = 0; i < count; ++i) {
        const RegisterEntry &reg = table.at(i);
        if (reg.SlaveIndex >= DeviceSlaveSlots)
            continue;
        const SlaveEntry &slave = record.SlaveTable.at(reg.SlaveIndex);
        const int bytes = read ? slave.OutputBytes : slave.InputBytes;
        const QVector<int> beyond = PastBytes::beyond(reg.HiPart, reg.LoPart, bytes);
        if (!beyond.isEmpty())
            found.append({page, QString::number(reg.RegisterIndex), reg.SlaveIndex, QString::number(slave.SlaveId),
                          bytes, beyond});
    }
}

// Stores both images in the project's bin folder as a pair: both are replaced or neither.
CompileResult writeImageFiles(const WorkspacePaths &paths, const DeviceImages &images, SafeFile::Steps &steps)
{
    const QString binFolder = paths.binFolder();
    // A bin folder that is a link would carry the images out of the configuration.
    SafeFile::refuseLink(binFolder);
    if (!QFileInfo(binFolder).isDir() && !QDir(paths.ProjectFolder).mkdir(QStringLiteral("bin")))
        throw AppError(QStringLiteral("Cannot create the folder %1").arg(binFolder));

    CompileResult result;
    result.bankPath = joinPath(binFolder, QStringLiteral("bank.bin"));
    result.bank2Path = joinPath(binFolder, QStringLiteral("bank2.bin"));
    // An updater that flashes a new bank.bin with an old bank2.bin writes a mixed configuration
    // into the device: the two are replaced as a pair.
    SafeFile::writePair(result.bankPath, images.bank, result.bank2Path, images.bank2, steps);

    result.bankSize = images.bank.size();
    result.bank2Size = images.bank2.size();
    result.written = true;
    return result;
}

// What tells a document's version apart without reading it: a save replaces the file (a new one, with its
// own time), an edit in place changes its time.
struct DocumentStamp
{
    QString path;
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;
    bool operator==(const DocumentStamp &other) const
    {
        return path == other.path && exists == other.exists && size == other.size && modified == other.modified &&
               changed == other.changed;
    }
    bool operator!=(const DocumentStamp &other) const { return !(*this == other); }
};

QVector<DocumentStamp> documentStamps(const WorkspacePaths &paths)
{
    QVector<DocumentStamp> stamps;
    // The documents, whose names are part of the stamp (ParGen.xml is looked for in any letter case).
    for (const QString &name : QDir(paths.ProjectFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        const QFileInfo info(joinPath(paths.ProjectFolder, name));
        stamps.append({name, info.exists(), info.size(), info.lastModified(),
                       info.fileTime(QFileDevice::FileMetadataChangeTime)});
    }
    return stamps;
}

} // namespace

DeviceImages BuildDeviceImages(const WorkspacePaths &paths)
{
    ImageSources sources(paths);

    // bank.bin first: its stricter reading stops the compile before the record is touched.
    BankImage bank;
    BuildBankImage(bank, sources);

    auto record = std::make_unique<DeviceConfigRecord>();
    ResetDeviceConfig(*record);
    ReadCommunicationSettings(*record, sources);
    ReadSlaveList(*record, sources);
    ReadRegisterMap(*record, sources);

    Bank2Image bank2;
    bank2.length = 0;
    bank2.length = SerialiseRegisterTables(*record, bank2, bank2.length);
    bank2.length = SerialiseParameterBlock(*record, bank2, bank2.length);
    bank2.length = SerialiseSlaveTable(*record, bank2, bank2.length);

    QVector<RegisterPastBytes> pastBytes;
    findPastBytes(*record, ModbusMap::Read, pastBytes);
    findPastBytes(*record, ModbusMap::Write, pastBytes);
    QVector<int> slaveAddresses;
    for (quint32 s = 0; s < std::min<quint32>(record->DeviceParameters.SlaveCount, DeviceSlaveSlots); ++s)
        slaveAddresses.append(record->SlaveTable.at(s).SlaveId);
    // Read from the documents the record was filled from, row by row as the readers took them.
    const SourceDocument &dnetNet = sources.dnetNet();
    const SourceDocument &defReg = sources.defReg();
    return {bank.bytes(), bank2.bytes(), pastBytes,
            MasterAddress::find(record->DeviceParameters.MasterId, slaveAddresses),
            ValueProblems::find(dnetNet.exists() ? &dnetNet.tree : nullptr, defReg.exists() ? &defReg.tree : nullptr,
                                record->DeviceParameters.SlaveStateRegister)};
}

CompileResult CompileDeviceImages(const WorkspacePaths &paths, const ImageApproval &approve, int lockWaitMs,
                                  SafeFile::Steps &steps)
{
    // Held from the first read of a document to the last rename (and while the user decides): a second
    // compile or a map change started meanwhile waits, so the pair on disk is always one compile's.
    // Where there is no lock file yet, taking the lock would make it (and the bin folder) for a compile that
    // a bad document may still stop: the documents are read first, and read again under the lock only if one
    // of them changed in between.
    const QString lockFile = joinPath(paths.binFolder(), ConfigurationLock::fileName());
    std::optional<DeviceImages> built;
    QVector<DocumentStamp> stamps;
    if (!QFileInfo::exists(lockFile)) {
        stamps = documentStamps(paths);
        built = BuildDeviceImages(paths);
    }
    const ConfigurationLock lock(paths.ProjectFolder, ConfigurationLock::Compile, lockWaitMs);
    if (!built || documentStamps(paths) != stamps)
        built = BuildDeviceImages(paths);
    const DeviceImages &images = *built;
    CompileResult result;
    if (!approve || approve(images))
        result = writeImageFiles(paths, images, steps);
    result.pastBytes = images.pastBytes;
    return result;
}

QString RecoverImagePair(const QString &projectFolder, const TextCatalog &texts, int lockWaitMs)
{
    const QString binFolder = joinPath(projectFolder, QStringLiteral("bin"));
    const QString bank = joinPath(binFolder, QStringLiteral("bank.bin"));
    const QString bank2 = joinPath(binFolder, QStringLiteral("bank2.bin"));
    if (!SafeFile::hasDeadWritersFiles(bank, bank2))
        return QString();
    const ConfigurationLock lock(projectFolder, ConfigurationLock::Compile, lockWaitMs);
    QStringList said;
    for (const SafeFile::PairRecovery &done : SafeFile::recoverPair(bank, bank2)) {
        const QString folder = QDir::toNativeSeparators(binFolder);
        const QString writer = QString::number(done.writer);
        switch (done.outcome) {
        case SafeFile::PairRecovery::Completed:
            said.append(texts.text(1870).arg(folder, writer));
            break;
        case SafeFile::PairRecovery::PutBack:
            said.append(texts.text(1871).arg(folder, writer));
            break;
        case SafeFile::PairRecovery::Failed:
            throw AppError(texts.text(1872).arg(folder, writer, done.reason));
        }
    }
    return said.join(QLatin1Char('\n'));
}
