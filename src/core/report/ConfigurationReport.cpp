/*
 * Builds the content of a configuration's report from its saved documents and the device images in
 * its bin folder. build() appends the sections in reading order: the configuration and its images,
 * the communication settings, then the slave list, register map and totals. One QStringList of
 * problems is passed by reference through every section builder, so a file or refusal found
 * anywhere lands in the single box the report shows first. The slave list's limits are checked
 * before the map is loaded; when they fail, the three map-based sections become placeholders.
 * Every caption comes from the TextCatalog by number.
 */
#include "ConfigurationReport.h"

#include "ConfigurationComparison.h"
#include "base/AppError.h"
#include "base/BoundedFile.h"
#include "base/ConfigurationLock.h"
#include "base/ProductIdentity.h"
#include "base/UserText.h"
#include "documents/MapOverview.h"
#include "documents/ModbusMap.h"
#include "documents/ParGenDocument.h"
#include "documents/PastBytes.h"
#include "documents/ValueProblems.h"
#include "documents/SlaveListLimits.h"
#include "image/Bank2Decode.h"
#include "image/Bank2Image.h"
#include "image/ByteWriter.h"
#include "image/CompileDriver.h"
#include "text/TextCatalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace ConfigurationReport {

namespace {

// Reference numbers of a register as a PLC programmer writes them: holding and input registers.
constexpr int HoldingBase = 400001;
// Adding a register's index to these bases gives the numbers the report prints: index 100 becomes
// 400101 and 300101.
constexpr int InputBase = 300001;

// Joins the four stored parts with dots as they are, without checking their range, so a stored
// part that is not a number shows unchanged.
QString dottedAddress(const std::array<QString, 4> &parts)
{
    return QStringList(parts.begin(), parts.end()).join(QLatin1Char('.'));
}

// --- the configuration and its images ---

struct ImageFile
{
    QString path;
    QByteArray bytes;
    QDateTime modified;
    // exists without read means the file is there but could not be read, and error holds
    // BoundedFile's reason.
    bool exists = false;
    bool read = false;
    QString error; // why an existing file could not be read
};

// Reads one image for the report; a failed read of an existing file adds its error to problems,
// while a missing file adds nothing.
ImageFile readImage(const QString &path, QStringList &problems)
{
    ImageFile image;
    image.path = path;
    const QFileInfo info(path);
    // A missing file leaves exists and read false; imageState tells the two cases apart by these
    // flags.
    if (!info.exists())
        return image;
    image.exists = true;
    QString error;
    // The read is limited to Bank2Image::Capacity, so an oversized file comes back as an error
    // rather than as bytes.
    if (std::optional<QByteArray> bytes = BoundedFile::read(path, &error, Bank2Image::Capacity)) {
        image.bytes = *bytes;
        image.modified = info.lastModified();
        image.read = true;
    } else {
        image.error = error;
        problems.append(error);
    }
    return image;
}

// Gives the text for the stored checksum cell and adds to problems when the image has the wrong
// size or its stored checksum disagrees with the one computed over its parameter block.
QString checksumText(const ImageFile &bank2, const TextCatalog &texts, QStringList &problems)
{
    // A file of the wrong size has no parameter block to read; the size message becomes both the
    // cell text and a problem.
    if (bank2.bytes.size() != Bank2Image::FileSize) {
        const QString wrong = texts.text(1802).arg(QDir::toNativeSeparators(bank2.path), QString::number(bank2.bytes.size()));
        // The dedup check keeps a message already in problems from being added a second time.
        if (!problems.contains(wrong))
            problems.append(wrong);
        return wrong;
    }
    // The block pointer is only taken after the size check, so the checksum offset stays within
    // the file.
    const auto *block = reinterpret_cast<const uchar *>(bank2.bytes.constData()) + Bank2Image::ParameterBlockOffset;
    const quint32 stored = getU32(block + Bank2Image::ChecksumOffset);
    // A stored value of 255 shows as "0x000000FF (255)": eight upper-case hex digits, then the
    // decimal value.
    QString text = QStringLiteral("0x%1 (%2)").arg(
        QString::number(stored, 16).toUpper().rightJustified(8, QLatin1Char('0')), QString::number(stored));
    // A mismatch still shows the stored value, followed by the refusal text, so the reader sees
    // both.
    if (stored != parameterBlockChecksum(block)) {
        const QString refusal = QDir::toNativeSeparators(bank2.path) + QStringLiteral(": ") + texts.text(1801);
        if (!problems.contains(refusal)) // the decoder's refusal, named once
            problems.append(refusal);
        text += QStringLiteral(" ") + texts.text(1801);
    }
    return text;
}

// What the images in bin/ hold, by their content: the compile's own images of the documents now, built in
// memory, against the files (bank.bin byte for byte, bank2.bin through its decoder and the comparison).
QStringList imageContentState(const WorkspacePaths &paths, const ImageFile &bank, const ImageFile &bank2,
                              const TextCatalog &texts, QStringList &problems)
{
    DeviceImages images;
    try {
        // The images are built in memory only and are compared with the files' bytes, not written.
        images = BuildDeviceImages(paths);
    } catch (const AppError &error) {
        // The compile's refusal is among the problems already.
        return {texts.text(1985).arg(error.message())};
    }
    QStringList state;
    // Identical bytes need no decoding; only a differing bank2.bin is decoded and compared field
    // by field.
    if (bank2.bytes != images.bank2) {
        const Bank2Reading reading = DecodeBank2Image(bank2.bytes, bank2.path, texts);
        // A refused decode ends the check with that one line, so bank.bin is not compared in this
        // case.
        if (!reading.ok()) {
            problems.append(reading.refusal);
            return {texts.text(1982).arg(reading.refusal)};
        }
        try {
            const ConfigurationComparison::Result differences =
                ConfigurationComparison::compareWithOwnImages(paths, texts);
            state.append(texts.text(1981).arg(differences.summary(texts)));
        } catch (const AppError &error) {
            state.append(texts.text(1982).arg(error.message()));
        }
    }
    // bank.bin is only compared byte for byte, with no decoding, so it can only be reported as
    // differing.
    if (bank.bytes != images.bank)
        state.append(texts.text(1983));
    // The "images match" line is given only when neither file differs.
    if (state.isEmpty())
        state.append(texts.text(1980));
    return state;
}

// Adds the images' subheading, their state compared with the documents, a table of the two files,
// and the bank2.bin checksum.
void imageState(ReportSection &section, const WorkspacePaths &paths, const TextCatalog &texts, QStringList &problems)
{
    const ImageFile bank = readImage(joinPath(paths.binFolder(), QStringLiteral("bank.bin")), problems);
    const ImageFile bank2 = readImage(joinPath(paths.binFolder(), QStringLiteral("bank2.bin")), problems);
    section.subheading(texts.text(1758));
    if (!bank.read || !bank2.read) {
        // The cases are tried in order: neither file exists, then bank.bin unreadable, then
        // bank2.bin unreadable, and otherwise exactly one file is missing. In that last case,
        // bank.exists picks bank2.path as the missing one.
        if (!bank.exists && !bank2.exists)
            section.paragraph(texts.text(1760));
        else if (bank.exists && !bank.read)
            section.paragraph(texts.text(1982).arg(bank.error));
        else if (bank2.exists && !bank2.read)
            section.paragraph(texts.text(1982).arg(bank2.error));
        else
            section.paragraph(texts.text(1984).arg(QFileInfo(bank.exists ? bank2.path : bank.path).fileName()));
        return;
    }
    // This point is reached only when both files were read, so imageContentState always compares
    // real bytes.
    for (const QString &line : imageContentState(paths, bank, bank2, texts, problems))
        section.paragraph(line);

    ReportTable &files = section.table();
    files.columns = {{texts.text(1762), 3}, {texts.text(1763), 2, true}, {texts.text(1765), 5},
                     {texts.text(1764), 9}};
    for (const ImageFile *image : {&bank, &bank2}) {
        // Named within the configuration's folder, which the report names above.
        const QString name = QStringLiteral("bin/") + QFileInfo(image->path).fileName();
        // Each row holds the size in bytes, the local modification time with its UTC offset, and
        // the lowercase hex SHA-256 of the bytes that were read.
        files.addRow({QDir::toNativeSeparators(name), QString::number(image->bytes.size()),
                      isoLocalTime(image->modified),
                      QString::fromLatin1(QCryptographicHash::hash(image->bytes, QCryptographicHash::Sha256).toHex())});
    }
    ReportTable &checksum = section.table();
    checksum.columns = {{texts.text(1769), 1}, {texts.text(1770), 1}};
    // checksumText may add to problems here, after the content check has already added its own
    // lines.
    checksum.addRow({texts.text(1766), checksumText(bank2, texts, problems)});
}

ReportSection configurationSection(const WorkspacePaths &paths, const QString &name, const TextCatalog &texts,
                                   const QDateTime &madeAt, QStringList &problems)
{
    // The section id is the HTML anchor; the heading comes from the catalog.
    ReportSection section{QStringLiteral("configuration"), texts.text(1753), {}};
    ReportTable &fields = section.table();
    fields.columns = {{texts.text(1769), 1}, {texts.text(1770), 3, false, true}};
    fields.addRow({texts.text(1754), name});
    fields.addRow({texts.text(1755), QDir::toNativeSeparators(paths.ProjectFolder)});
    fields.addRow({texts.text(1756), Product::Version});
    fields.addRow({texts.text(1757), isoLocalTime(madeAt)});
    // The images part comes after the fields table, within the same section.
    imageState(section, paths, texts, problems);
    return section;
}

// --- the communication settings, as their window shows them ---

ReportSection settingsSection(const WorkspacePaths &paths, const TextCatalog &texts, QStringList &problems)
{
    ReportSection section{QStringLiteral("settings"), texts.text(1768), {}};
    // Whether the file exists is checked before the load, so the note about a missing document
    // depends only on the file itself.
    const bool missing = !QFileInfo::exists(paths.ParGenPath);
    const ParGenValues v = ParGenDocument::load(paths.ParGenPath);
    if (missing)
        section.paragraph(texts.text(1800));
    // Controllo_Dati returns the catalog number of its refusal, or 0 when it accepts the values;
    // that text is placed inside message 1804.
    if (const int refused = Controllo_Dati(v))
        problems.append(texts.text(1804).arg(texts.text(refused).trimmed()));

    // The baud rate list of the window; a stored position outside it shows as the number stored.
    const QStringList bauds{QStringLiteral("125K"), QStringLiteral("250K"), QStringLiteral("500K")};
    // A stored position of 1 shows as "250K"; a position of 7 or -1 shows as that number, so a bad
    // value stays visible.
    const QString baud = v.DNET_BAUD >= 0 && v.DNET_BAUD < bauds.size() ? bauds.at(v.DNET_BAUD)
                                                                        : QString::number(v.DNET_BAUD);
    const QVector<ReportColumn> columns{{texts.text(1769), 1}, {texts.text(1770), 1, false, true}};

    // Window captions are trimmed because the catalog texts can carry padding meant for the
    // window's layout.
    section.subheading(texts.text(404).trimmed());
    ReportTable &dnet = section.table();
    dnet.columns = columns;
    dnet.addRow({texts.text(405).trimmed(), v.DNET_DEV_ID});
    dnet.addRow({texts.text(406).trimmed(), baud});
    dnet.addRow({texts.text(497).trimmed(), v.DNET_INTERSCAN_DELAY});

    section.subheading(texts.text(407).trimmed());
    ReportTable &modbus = section.table();
    modbus.columns = columns;
    modbus.addRow({texts.text(408).trimmed(), dottedAddress(v.MTCPs_IP)});
    modbus.addRow({texts.text(409).trimmed(), dottedAddress(v.MTCPs_SUB)});
    // The gateway row shows whether the gateway is enabled, then the address, so an address that
    // is stored but disabled is still shown.
    modbus.addRow({texts.text(410).trimmed(), (v.MTCPs_EN_GAT ? texts.text(1771) : texts.text(1772)) +
                                                  QStringLiteral(": ") + dottedAddress(v.MTCPs_GAT)});
    modbus.addRow({texts.text(411).trimmed(), v.MTCPs_PORT});
    modbus.addRow({texts.text(412).trimmed(), v.MTCPs_DN_State});
    return section;
}

// --- the slave list, the register map and the totals ---

// Bytes of one slave on one page that a register carries, and those none does.
struct ByteUse
{
    int mapped = 0;
    int unmapped = 0;
};

// Counts one slave's bytes on one page: mapped when a register carries the byte, unmapped
// otherwise.
ByteUse byteUse(const ModbusMap &map, int slave, int page)
{
    const QVector<bool> carried = MapOverview::carriedBytes(map, slave, page);
    ByteUse use;
    // Index 0 is skipped because bytes are numbered from 1. A vector of size 5 with bytes 1 and 2
    // carried gives 2 mapped and 2 unmapped.
    for (int byte = 1; byte < carried.size(); ++byte)
        (carried.at(byte) ? use.mapped : use.unmapped) += 1;
    return use;
}

// Leaves a cell empty for zero, so only slaves with unmapped bytes stand out in the table.
QString countOrBlank(int count)
{
    return count > 0 ? QString::number(count) : QString();
}

ReportSection slavesSection(const ModbusMap &map, const TextCatalog &texts)
{
    ReportSection section{QStringLiteral("slaves"), texts.text(1773), {}};
    // With no slaves, a paragraph takes the table's place.
    if (map.slaveCount() == 0) {
        section.paragraph(texts.text(1806));
        return section;
    }
    ReportTable &table = section.table();
    table.columns = {{texts.text(1774), 1, true},  {texts.text(1775), 2, true}, {texts.text(513), 6, false, true},
                     {texts.text(510), 2, true},   {texts.text(511), 2, true},  {texts.text(1776), 2, true},
                     {texts.text(1777), 2, true}};
    // Slaves are numbered from 1 in the report, while the map indexes them from 0.
    for (int s = 0; s < map.slaveCount(); ++s) {
        const TDNET_Slave &slave = map.slave(s);
        // IN bytes travel on the write page, OUT bytes on the read page.
        table.addRow({QString::number(s + 1), slave.ID, slave.Mnemonic, QString::number(slave.Num_Byte_IN),
                      QString::number(slave.Num_Byte_OUT), countOrBlank(byteUse(map, s, ModbusMap::Write).unmapped),
                      countOrBlank(byteUse(map, s, ModbusMap::Read).unmapped)});
    }
    return section;
}

// Any page other than Read gets the write page's heading.
QString pageHeading(int page, const TextCatalog &texts)
{
    return texts.text(page == ModbusMap::Read ? 1779 : 1780);
}

// Shared by each page's table and by the table of past registers, which adds its own page column
// in front.
QVector<ReportColumn> registerColumns(const TextCatalog &texts)
{
    return {{texts.text(1781), 2, true}, {texts.text(1782), 3, true},        {texts.text(1783), 3, true},
            {texts.text(1784), 5, false, true}, {texts.text(1397), 2, true}, {texts.text(1398), 2, true},
            {texts.text(513), 5, false, true}};
}

// Gives one register's row: its address text, both reference numbers, "slave number: ID", the high
// and low parts, and the slave's mnemonic.
QStringList registerCells(const ModbusMap &map, const OverviewRow &row, const TextCatalog &texts, bool past)
{
    const TDNET_Slave &slave = map.slave(row.slave);
    const TMod_Reg &reg = map.registers(row.slave, row.page).at(row.position);
    // A negative address leaves both reference numbers blank instead of printing a value below the
    // bases.
    const bool valid = row.address >= 0;
    QString low = MapOverview::partText(reg.LoPart, texts);
    // For a register past its slave's bytes, the low part carries the marker text, as the register
    // map shows it.
    if (past)
        low += texts.text(1484);
    return {MapOverview::addressText(reg), valid ? QString::number(HoldingBase + row.address) : QString(),
            valid ? QString::number(InputBase + row.address) : QString(),
            QString::number(row.slave + 1) + QStringLiteral(": ") + UserText::isolated(slave.ID),
            MapOverview::partText(reg.HiPart, texts), low, slave.Mnemonic};
}

ReportSection mapSection(const ModbusMap &map, const TextCatalog &texts)
{
    ReportSection section{QStringLiteral("map"), texts.text(1778), {}};
    // All overview rows are computed once and filtered by page below.
    const QVector<OverviewRow> rows = MapOverview::rows(map);
    QVector<OverviewRow> past;
    for (int page : {ModbusMap::Read, ModbusMap::Write}) {
        section.subheading(pageHeading(page, texts));
        // Which way the page goes, and for the read page that its input-register numbers only read back
        // what a client wrote: a client writes holding registers.
        section.paragraph(page == ModbusMap::Read ? MapOverview::pageDirection(page, texts) + QLatin1Char(' ') + texts.text(2042)
                                                  : MapOverview::pageDirection(page, texts));
        ReportTable *table = nullptr;
        for (const OverviewRow &row : rows) {
            if (row.page != page)
                continue;
            // The table is created only when the page's first row appears, so a page with no
            // registers gets a paragraph instead of an empty table.
            if (!table) {
                table = &section.table();
                table->columns = registerColumns(texts);
                // The reserve uses the row count of both pages, which is an upper bound for one
                // page.
                table->rows.reserve(int(rows.size()));
            }
            // Past rows are kept in page order so that they can be repeated in the summary table
            // below.
            const bool isPast = MapOverview::pastCount(map, row);
            if (isPast)
                past.append(row);
            table->addRow(registerCells(map, row, texts, isPast), isPast);
        }
        if (!table)
            section.paragraph(texts.text(1805));
    }
    // The registers the device would fill from other slaves' bytes, once more together.
    section.subheading(texts.text(1785));
    if (past.isEmpty()) {
        section.paragraph(texts.text(1786));
    } else {
        ReportTable &table = section.table();
        table.columns = registerColumns(texts);
        // The page column is put in front because this table mixes registers from both pages.
        table.columns.prepend({texts.text(1393), 2});
        for (const OverviewRow &row : past) {
            QStringList cells = registerCells(map, row, texts, true);
            cells.prepend(MapOverview::pageName(row.page, texts));
            table.addRow(cells, true);
        }
    }
    return section;
}

ReportSection totalsSection(const ModbusMap &map, const TextCatalog &texts)
{
    ReportSection section{QStringLiteral("totals"), texts.text(1787), {}};
    // The arrays are indexed by the page constants themselves, so ModbusMap::Read and
    // ModbusMap::Write must be below 3.
    int perPage[3] = {0, 0, 0};
    for (int s = 0; s < map.slaveCount(); ++s)
        for (int page : {ModbusMap::Read, ModbusMap::Write})
            perPage[page] += int(map.registers(s, page).size());
    ReportTable &counts = section.table();
    counts.columns = {{texts.text(1769), 3}, {texts.text(1770), 1, true}};
    counts.addRow({texts.text(1788), QString::number(map.slaveCount())});
    counts.addRow({texts.text(1789), QString::number(perPage[ModbusMap::Read])});
    counts.addRow({texts.text(1790), QString::number(perPage[ModbusMap::Write])});
    // With no slaves, only the three counts are shown and the byte table is left out.
    if (map.slaveCount() == 0)
        return section;

    ReportTable &bytes = section.table();
    bytes.columns = {{texts.text(1774), 1, true}, {texts.text(1775), 2, true}, {texts.text(1791), 3, true},
                     {texts.text(1792), 3, true}, {texts.text(1793), 3, true}, {texts.text(1794), 3, true}};
    // sum is indexed by page, as perPage is, and totals the columns of every slave row.
    ByteUse sum[3];
    for (int s = 0; s < map.slaveCount(); ++s) {
        const ByteUse read = byteUse(map, s, ModbusMap::Read);
        const ByteUse write = byteUse(map, s, ModbusMap::Write);
        for (int page : {ModbusMap::Read, ModbusMap::Write}) {
            const ByteUse &use = page == ModbusMap::Read ? read : write;
            sum[page].mapped += use.mapped;
            sum[page].unmapped += use.unmapped;
        }
        bytes.addRow({QString::number(s + 1), map.slave(s).ID, QString::number(read.mapped),
                      QString::number(read.unmapped), QString::number(write.mapped), QString::number(write.unmapped)});
    }
    // The total row leaves the ID column empty, and lastRowIsTotal lets the renderers style it
    // differently.
    bytes.addRow({texts.text(1807), QString(), QString::number(sum[ModbusMap::Read].mapped),
                  QString::number(sum[ModbusMap::Read].unmapped), QString::number(sum[ModbusMap::Write].mapped),
                  QString::number(sum[ModbusMap::Write].unmapped)});
    bytes.lastRowIsTotal = true;
    return section;
}

// What the compile would refuse, by its own reading of the documents: its first error, then the
// registers and values it warns of (an error with compile --strict).
void compileProblems(const WorkspacePaths &paths, const TextCatalog &texts, QStringList &problems)
{
    // The images are built again here, separately from the images check, so the compile's refusal
    // and warnings reach problems even when the bin files are missing.
    try {
        const DeviceImages images = BuildDeviceImages(paths);
        if (!images.pastBytes.isEmpty())
            problems.append(PastBytes::warning(images.pastBytes, texts));
        if (!images.valueProblems.isEmpty())
            problems.append(ValueProblems::warning(images.valueProblems, texts, ValueProblems::ReportLines));
    } catch (const AppError &error) {
        // A refusal only adds its message; the report is still built.
        problems.append(error.message());
    }
}

} // namespace

QString isoLocalTime(const QDateTime &time)
{
    // The time is moved to a fixed offset equal to the local one, so the ISO text keeps the same
    // time and ends with an offset such as "+01:00".
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

bool overwritesConfiguration(const WorkspacePaths &paths, const QString &file)
{
    // Each of the configuration's own files is checked in two ways: by absolute path, and, when
    // both exist, by canonical path, which catches a link or another spelling of the same file.
    const QFileInfo target(file);
    const QString bin = paths.binFolder();
    // The lock file too: a report in its place would let a second writer in while the first holds it.
    for (const QString &own : {paths.ParGenPath, paths.DnetNetPath, paths.DefRegPath,
                               joinPath(bin, QStringLiteral("bank.bin")), joinPath(bin, QStringLiteral("bank2.bin")),
                               joinPath(bin, ConfigurationLock::fileName())}) {
        const QFileInfo document(own);
        // Names compare as the file system does: without letter case on Windows.
        const Qt::CaseSensitivity cs =
#ifdef Q_OS_WIN
            Qt::CaseInsensitive;
#else
            Qt::CaseSensitive;
#endif
        // The absolute path comparison also catches a target that does not exist yet, where the
        // canonical path would be empty.
        if (target.absoluteFilePath().compare(document.absoluteFilePath(), cs) == 0)
            return true;
        // Both files must exist because canonicalFilePath returns an empty string for a missing
        // file, and two empty strings would otherwise compare equal.
        if (target.exists() && document.exists() && target.canonicalFilePath() == document.canonicalFilePath())
            return true;
    }
    return false;
}

QString defaultFileName(const QString &configurationName)
{
    return configurationName + QStringLiteral("-report.html");
}

ReportContent build(const WorkspacePaths &paths, const TextCatalog &catalog, const QDateTime &madeAt)
{
    // Without a project name, the folder's last component is used; converting the separators first
    // lets fileName split a native Windows path.
    const QString name =
        paths.ProjectName.isEmpty() ? QFileInfo(QDir::fromNativeSeparators(paths.ProjectFolder)).fileName()
                                    : paths.ProjectName;
    ReportContent report;
    // The language code is trimmed so that the HTML lang attribute gets the bare code.
    report.language = catalog.text(1460).trimmed();
    report.name = name;
    // The name is the user's: isolated, so that its letters' direction does not turn the title's words.
    report.title = catalog.text(1752).arg(UserText::isolated(name));
    report.problemsHeading = catalog.text(1767);

    QStringList problems;
    report.sections.append(configurationSection(paths, name, catalog, madeAt, problems));
    report.sections.append(settingsSection(paths, catalog, problems));

    // A slave list the slave list window could not have written would size the map's lists by its
    // byte counts: it is reported, and the map is not read.
    const SlaveListLimitFailure limits = checkSlaveListLimits(paths.DnetNetPath);
    if (!limits.ok()) {
        problems.append(paths.DnetNetPath + QStringLiteral(": ") + limits.message(catalog));
        // The placeholder sections keep the same ids and headings as the real ones, so the anchors
        // and the order of the report do not change.
        for (const QString &id : {QStringLiteral("slaves"), QStringLiteral("map"), QStringLiteral("totals")}) {
            ReportSection section{id, catalog.text(id == QLatin1String("slaves") ? 1773
                                                   : id == QLatin1String("map") ? 1778
                                                                                : 1787),
                                  {}};
            section.paragraph(catalog.text(1803));
            report.sections.append(section);
        }
    } else {
        ModbusMap map;
        map.loadSlaves(paths.DnetNetPath);
        // Slaves are loaded before registers because each register list is sized by its slave's
        // byte counts.
        map.loadRegisters(paths.DefRegPath);
        report.sections.append(slavesSection(map, catalog));
        report.sections.append(mapSection(map, catalog));
        report.sections.append(totalsSection(map, catalog));
        // The compile's problems are only gathered when the slave list passed its limits.
        compileProblems(paths, catalog, problems);
    }
    // The messages name files in the user's folder, made by readers that do not know which part of a
    // path is the user's: that part is isolated here.
    const QString folder = QDir::toNativeSeparators(paths.ProjectFolder);
    // Messages can name the folder with native separators or with slashes, so both spellings are
    // isolated; the second pass runs only when the two differ.
    const QString portable = QDir::fromNativeSeparators(folder);
    for (QString &problem : problems) {
        problem = UserText::isolatedIn(problem, folder);
        if (portable != folder)
            problem = UserText::isolatedIn(problem, portable);
    }
    // Problems are stored after isolation, in the order the sections found them.
    report.problems = problems;
    return report;
}

} // namespace ConfigurationReport
