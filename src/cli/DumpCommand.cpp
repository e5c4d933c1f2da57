/*
 * Implements dump, which decodes either image kind into readable text. dumpCommand repairs a
 * half-finished compile when the file sits in a configuration's bin folder, reads the file with a
 * size bound, and passes the bytes to dumpImage. dumpImage picks bank2.bin by its exact size and
 * otherwise bank.bin by its section offsets. dumpBank prints the records between those offsets.
 * dumpBank2 prints only what the decoder has already accepted, with the record's counts deciding
 * how many slots are shown.
 */
#include "Cli.h"
#include "Commands.h"

#include "base/AppError.h"
#include "base/BoundedFile.h"
#include "image/CompileDriver.h"
#include "image/Bank2Decode.h"
#include "image/Bank2Image.h"
#include "image/BankImage.h"
#include "image/ByteWriter.h"
#include "image/DeviceConfigRecord.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <algorithm>

#include <memory>

namespace Cli {

namespace {

void dumpHelp(QTextStream &stream)
{
    stream << "Usage: SW40917-cli dump FILE\n\n"
              "Decodes a bank.bin or bank2.bin image into readable text. The kind is told by the file itself:\n"
              "bank2.bin is always 101376 bytes; bank.bin starts with four section offsets that match its length.\n"
              "A bank2.bin is decoded only when it is exactly what a compile writes: its size, the checksum of\n"
              "its parameter block, its fixed values and the bytes no field uses; otherwise the reason is given.\n\n"
              "Exit codes: 0 decoded, 1 unreadable file, neither image, or a bank2.bin that is refused,\n"
              "2 wrong usage.\n";
}

void line(QTextStream &out, const char *name, const QString &value)
{
    // The name is padded to 21 characters so values line up. leftJustified does not truncate, so a
    // longer name pushes its value right.
    out << "  " << QString::fromLatin1(name).leftJustified(21) << value << "\n";
}

void dumpRegisterRecords(QTextStream &out, const char *title, const uchar *data, quint32 from, quint32 to)
{
    // Integer division drops a trailing partial record, if there is one; only whole records are
    // listed.
    const quint32 count = (to - from) / BankImage::RegisterRecordSize;
    out << title << " (" << count << ")\n";
    for (quint32 i = 0; i < count; ++i)
        out << "  " << (i + 1) << ": "
            << recordText(data + from + i * BankImage::RegisterRecordSize, bankRegisterLayout) << "\n";
}

// offsets holds the starts of the slave, read, write and parameter sections, as filled by
// bankImageSections.
int dumpBank(const QByteArray &bytes, const quint32 offsets[4], QTextStream &out)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 slaves = (offsets[1] - offsets[0]) / BankImage::SlaveRecordSize;
    const quint32 reads = (offsets[2] - offsets[1]) / BankImage::RegisterRecordSize;
    const quint32 writes = (offsets[3] - offsets[2]) / BankImage::RegisterRecordSize;
    // A file that ends exactly where the parameter section would begin has no parameters at all.
    const bool noParameters = bytes.size() == qint64(offsets[3]);

    out << "bank.bin, " << bytes.size() << " bytes\n";
    out << "Header\n";
    for (const auto &field : bankHeaderLayout) {
        // The header field that points at the parameter section is still printed, but marked
        // absent.
        const bool absent = noParameters && QLatin1String(field.name) == QLatin1String("parameter section");
        line(out, field.name, fieldText(data, field) + (absent ? QStringLiteral(" (absent)") : QString()));
    }
    out << "Slaves (" << slaves << ")\n";
    for (quint32 i = 0; i < slaves; ++i)
        out << "  " << (i + 1) << ": "
            << recordText(data + offsets[0] + i * BankImage::SlaveRecordSize, bankSlaveLayout) << "\n";
    dumpRegisterRecords(out, "Read registers", data, offsets[1], offsets[2]);
    dumpRegisterRecords(out, "Write registers", data, offsets[2], offsets[3]);

    if (noParameters) {
        out << "Parameters: none (the configuration has no ParGen.xml)\n";
        return Ok;
    }
    const uchar *p = data + offsets[3];
    out << "Parameters\n";
    for (const auto &field : bankParameterLayout)
        line(out, field.name, fieldText(p, field));
    // The record counts are reduced as the stored counts wrap, modulo 256 for slaves and 65536 for
    // registers. For example, 300 slave records match a stored count of 44. A mismatch is only a
    // note, and the exit code stays Ok.
    if (fieldNumber(p, bankParameterLayout, "slave count") != slaves % 256 ||
        fieldNumber(p, bankParameterLayout, "read count") != reads % 65536 ||
        fieldNumber(p, bankParameterLayout, "write count") != writes % 65536)
        out << "Note: the counts in the parameter section differ from the records in the file\n";
    return Ok;
}

void dumpRegisterTable(QTextStream &out, const char *title, const uchar *table, quint32 count)
{
    out << title << " (" << count << ")\n";
    for (quint32 i = 0; i < count; ++i)
        out << "  slot " << i << ": " << recordText(table + i * Bank2Image::RegisterEntrySize, registerEntryLayout)
            << "\n";
}

// Shown only once the decoder has taken the image: its bytes are then exactly the serialised record.
int dumpBank2(const QByteArray &bytes, const QString &name, QTextStream &out, QTextStream &err)
{
    const Bank2Reading reading = DecodeBank2Image(bytes, name, TextCatalog::english());
    if (!reading.ok()) {
        err << reading.refusal << "\n";
        return Failed;
    }
    // The decoded record's counts, not the table sizes, decide how many slots are printed below.
    const ParameterFields &p = reading.record->DeviceParameters;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *block = data + Bank2Image::ParameterBlockOffset;
    const int entry = Bank2Image::RegisterEntrySize;

    out << "bank2.bin, " << bytes.size() << " bytes\n";
    out << "Sections\n";
    line(out, "read table", QStringLiteral("offset 0, %1 slots of %2 bytes").arg(MaxRegisters).arg(entry));
    line(out, "write table",
         QStringLiteral("offset %1, %2 slots of %3 bytes").arg(MaxRegisters * entry).arg(MaxRegisters).arg(entry));
    line(out, "parameter block",
         QStringLiteral("offset %1, %2 bytes")
             .arg(Bank2Image::ParameterBlockOffset)
             .arg(Bank2Image::ParameterBlockSize));
    line(out, "slave table",
         QStringLiteral("offset %1, %2 slots of %3 bytes")
             .arg(Bank2Image::SlaveTableOffset)
             .arg(DeviceSlaveSlots)
             .arg(Bank2Image::SlaveEntrySize));

    out << "Parameters\n";
    for (const auto &field : parameterBlockLayout) {
        // Fixed fields are not listed one by one, since the decoder has already refused any image
        // where they differ.
        if (!field.fixed)
            line(out, field.name, fieldText(block, field));
    }
    // The decoder refuses an image whose fixed bytes, copies, offsets or unused slots are not the compile's.
    out << "Fixed fields: all at their usual values\n";

    const quint32 stored = getU32(block + Bank2Image::ChecksumOffset);
    out << "Checksum\n";
    line(out, "stored", QString::number(stored));
    line(out, "computed", QString::number(parameterBlockChecksum(block)));
    // This sentence is unconditional: an image with a wrong checksum never gets past
    // DecodeBank2Image.
    out << "  The checksum is correct.\n";

    out << "Slaves (" << p.SlaveCount << ")\n";
    const uchar *slaves = data + Bank2Image::SlaveTableOffset;
    // Only the first SlaveCount of the DeviceSlaveSlots slots are shown; the decoder has checked
    // the unused ones.
    for (quint32 i = 0; i < p.SlaveCount; ++i)
        out << "  slot " << i << ": " << recordText(slaves + i * Bank2Image::SlaveEntrySize, slaveEntryLayout) << "\n";
    dumpRegisterTable(out, "Read registers", data, p.ReadCount);
    dumpRegisterTable(out, "Write registers", data + MaxRegisters * entry, p.WriteCount);
    return Ok;
}

} // namespace

int dumpCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (const int code = helpOrUsage(args, out, err, dumpHelp); code >= 0)
        return code;
    // An image of a configuration's bin folder is read as a pair: one that a compile stopped between its
    // two renames is put right first.
    const QFileInfo image(args.first());
    // Both names are matched exactly and case-sensitively, and the parent folder must be named
    // "bin".
    if (image.dir().dirName() == QLatin1String("bin") &&
        (image.fileName() == QLatin1String("bank.bin") || image.fileName() == QLatin1String("bank2.bin"))) {
        QDir project = image.absoluteDir();
        try {
            // When there is no folder above bin, recovery is skipped and the file is dumped as it
            // is.
            if (project.cdUp()) {
                // Recovery runs before the read so the dump sees the repaired pair, not a file
                // left between two renames.
                if (const QString recovered = RecoverImagePair(project.path(), TextCatalog::english());
                    !recovered.isEmpty())
                    err << recovered << "\n";
            }
        } catch (const AppError &error) {
            err << error.message() << "\n";
            // A recovery that throws stops the dump, because the pair on disk is in an unknown
            // state.
            return Failed;
        }
    }
    // Only a regular file: a FIFO or a device would keep the command waiting or reading for ever.
    QString error;
    const std::optional<QByteArray> bytes = BoundedFile::read(args.first(), &error);
    if (!bytes) {
        err << error << "\n";
        return Failed;
    }
    return dumpImage(*bytes, args.first(), out, err);
}

int dumpImage(const QByteArray &bytes, const QString &name, QTextStream &out, QTextStream &err)
{
    // Size decides first: any file of exactly Bank2Image::FileSize goes to the bank2.bin decoder.
    // If that decoder refuses it, there is no fallback to bank.bin.
    if (bytes.size() == Bank2Image::FileSize)
        return dumpBank2(bytes, name, out, err);
    quint32 offsets[4];
    // bankImageSections fills offsets only when the four offsets fit the file's length.
    if (bankImageSections(bytes, offsets))
        return dumpBank(bytes, offsets, out);
    err << name << " is neither a bank.bin nor a bank2.bin image\n";
    return Failed;
}

} // namespace Cli
