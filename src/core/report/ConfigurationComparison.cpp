/*
 * Compares two device configurations, each a project folder of documents or a bank2 image file,
 * and presents the differences as text, CSV or a report. compare turns each input into a Side. Two
 * folders are read as their windows show them; otherwise any folder is first compiled into an
 * image, so both sides come from decoded records. compareSides matches settings by position,
 * slaves by address and registers by page and index. It records each difference and counts the
 * settings, slaves and registers that differ. Result renders those differences grouped by section,
 * with notes about how the inputs were read.
 */
#include "ConfigurationComparison.h"

#include "ConfigurationReport.h"
#include "base/AppError.h"
#include "base/ParseIntOrDefault.h"
#include "documents/MapCsv.h"
#include "documents/MapOverview.h"
#include "documents/ModbusMap.h"
#include "documents/ParGenDocument.h"
#include "documents/PastBytes.h"
#include "documents/SlaveListLimits.h"
#include "image/Bank2Decode.h"
#include "image/CompileDriver.h"
#include "text/Plural.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <map>
#include <tuple>

namespace ConfigurationComparison {

namespace {

// Catalog indices of the texts this comparison shows.
enum Text {
    SameInput = 1944,
    MissingDocument = 1945,
    NoInput = 1946,
    NoMnemonics = 1947,
    Added = 1950,
    Removed = 1951,
    Changed = 1952,
    SlaveKey = 1953,
    RegisterKey = 1954,
    SlaveField = 1955,
    NoDifference = 1956,
    OneSetting = 1957,
    SettingsText = 1958,
    OneSlave = 1959,
    SlavesText = 1960,
    OneRegister = 1961,
    RegistersText = 1962,
    SummaryText = 1963,
    FieldValue = 1964,
    DocumentsCompiled = 1965,
    ComparedTitle = 1966,
    ItemColumn = 1967,
    FieldColumn = 1968,
    OldColumn = 1969,
    NewColumn = 1970,
    NotesHeading = 1976,
    SummaryHeading = 1977,
    PastMark = 1484,
    ReadPage = 1779,
    WritePage = 1780,
    RowCaption = 1774,
    NbIn = 510,
    NbOut = 511,
    Mnemonic = 513,
    HighByte = 1397,
    LowByte = 1398,
    On = 1771,
    Off = 1772,
};

// Reference numbers of a register as a PLC programmer writes them: holding and input registers.
constexpr int HoldingBase = 400001;
constexpr int InputBase = 300001;

struct Slave
{
    QString address; // node address as stored
    int row = 0;     // from 1
    // in and out are the slave's input and output byte counts.
    int in = 0;
    int out = 0;
    QString mnemonic;
};

struct Register
{
    // ModbusMap::Read or ModbusMap::Write; together with index it forms the matching key.
    int page = ModbusMap::Read;
    // -1 when a document's index is not a number.
    int index = 0;
    QString slave; // the slave's node address, with its row when the address is not unique
    int hi = 0;
    int lo = 0;
    int byteCount = 0; // the slave's bytes on this page: a part beyond is marked
};

// One input as the comparison sees it.
struct Side
{
    bool fromImage = false;                // holds no mnemonics
    QVector<QPair<int, QString>> settings; // caption (catalog index), value as the window shows it
    QVector<Slave> slaves;
    QVector<Register> registers;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString caption(const TextCatalog &texts, int index)
{
    // Trimmed so a caption reads cleanly inside other texts.
    return texts.text(index).trimmed();
}

// Registers name their slave by node address; where two slaves share one, the row tells them apart.
QStringList slaveLabels(const QVector<Slave> &slaves, const TextCatalog &texts)
{
    // Counts how many slaves share each address; only shared ones get a row. Two slaves at "5" in
    // rows 2 and 7 become "5 (<row caption> 2)" and "5 (<row caption> 7)".
    QHash<QString, int> uses;
    for (const Slave &s : slaves)
        ++uses[s.address];
    QStringList labels;
    for (const Slave &s : slaves)
        labels.append(uses.value(s.address) > 1
                          ? QStringLiteral("%1 (%2 %3)").arg(s.address, caption(texts, RowCaption)).arg(s.row)
                          : s.address);
    return labels;
}

void settingsFromValues(Side &side, const ParGenValues &v, const TextCatalog &texts)
{
    const auto dotted = [](const std::array<QString, 4> &parts) {
        return QStringList(parts.begin(), parts.end()).join(QLatin1Char('.'));
    };
    // The bit rate list of the window; a stored position outside it shows as the number stored.
    const QStringList bauds{QStringLiteral("125K"), QStringLiteral("250K"), QStringLiteral("500K")};
    // Pairs of caption index and value, in the same order as fromRecord, because compareSides
    // pairs settings by position.
    side.settings = {
        {405, v.DNET_DEV_ID},
        {406, v.DNET_BAUD >= 0 && v.DNET_BAUD < bauds.size() ? bauds.at(v.DNET_BAUD) : QString::number(v.DNET_BAUD)},
        {497, v.DNET_INTERSCAN_DELAY},
        {408, dotted(v.MTCPs_IP)},
        {409, dotted(v.MTCPs_SUB)},
        {410, texts.text(v.MTCPs_EN_GAT ? On : Off) + QStringLiteral(": ") + dotted(v.MTCPs_GAT)},
        {411, v.MTCPs_PORT},
        {412, v.MTCPs_DN_State},
    };
}

// A configuration as its windows show it.
Side fromDocuments(const WorkspacePaths &paths, const TextCatalog &texts)
{
    Side side;
    settingsFromValues(side, ParGenDocument::load(paths.ParGenPath), texts);
    // A slave list the slave list window could not have written would size the map by its byte counts.
    const SlaveListLimitFailure limits = checkSlaveListLimits(paths.DnetNetPath);
    // The failure names the slave list file, so the user sees which document to fix.
    if (!limits.ok())
        throw AppError(native(paths.DnetNetPath) + QStringLiteral(": ") + limits.message(texts));
    ModbusMap map;
    map.loadSlaves(paths.DnetNetPath);
    map.loadRegisters(paths.DefRegPath);
    for (int s = 0; s < map.slaveCount(); ++s) {
        const TDNET_Slave &slave = map.slave(s);
        // Rows count from 1, as slaveText and the row comparison show them.
        side.slaves.append({slave.ID, s + 1, slave.Num_Byte_IN, slave.Num_Byte_OUT, slave.Mnemonic});
    }
    const QStringList labels = slaveLabels(side.slaves, texts);
    // All read-page registers come before write-page ones; each page's registers follow slave
    // order.
    for (int page : {ModbusMap::Read, ModbusMap::Write}) {
        for (int s = 0; s < map.slaveCount(); ++s) {
            for (const TMod_Reg &reg : map.registers(s, page))
                side.registers.append({page, ParseIntOrDefault(reg.Ind_Mod, -1), labels.at(s), reg.HiPart, reg.LoPart,
                                       map.byteCount(s, page)});
        }
    }
    return side;
}

QString dottedOctets(const std::array<quint8, 4> &octets)
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

// What a device gets: the record of a bank2.bin, or of the documents as the compile reads them.
Side fromRecord(const DeviceConfigRecord &record, const TextCatalog &texts)
{
    Side side;
    side.fromImage = true;
    const ParameterFields &p = record.DeviceParameters;
    QString baud;
    // A rate outside the three listed shows as its number, for example 1000000.
    switch (p.BaudRate) {
    case 125000:
        baud = QStringLiteral("125K");
        break;
    case 250000:
        baud = QStringLiteral("250K");
        break;
    case 500000:
        baud = QStringLiteral("500K");
        break;
    default:
        baud = QString::number(p.BaudRate);
    }
    // The compile writes a disabled gateway as 255.255.255.255.
    const bool gatewayOff = p.Gateway == std::array<quint8, 4>{255, 255, 255, 255};
    // Same captions and order as settingsFromValues, so a document side and an image side compare
    // entry by entry.
    side.settings = {
        {405, QString::number(p.MasterId)},
        {406, baud},
        {497, QString::number(p.InterscanDelay)},
        {408, dottedOctets(p.IpAddress)},
        {409, dottedOctets(p.SubnetMask)},
        {410, gatewayOff ? texts.text(Off) : texts.text(On) + QStringLiteral(": ") + dottedOctets(p.Gateway)},
        {411, QString::number(p.TcpPort)},
        {412, QString::number(p.SlaveStateRegister)},
    };
    for (quint32 s = 0; s < p.SlaveCount; ++s) {
        const SlaveEntry &slave = record.SlaveTable[s];
        // Mnemonics stay empty because an image holds none.
        side.slaves.append({QString::number(slave.SlaveId), int(s) + 1, slave.InputBytes, slave.OutputBytes, {}});
    }
    const QStringList labels = slaveLabels(side.slaves, texts);
    for (int page : {ModbusMap::Read, ModbusMap::Write}) {
        const bool read = page == ModbusMap::Read;
        const auto &table = read ? record.ReadTable : record.WriteTable;
        // A read-page register is measured against the slave's output bytes and a write-page one
        // against its input bytes.
        const quint32 count = read ? p.ReadCount : p.WriteCount;
        for (quint32 i = 0; i < count; ++i) {
            const RegisterEntry &reg = table[i];
            // The decoder and the compile both guarantee a listed slave.
            const SlaveEntry &slave = record.SlaveTable[reg.SlaveIndex];
            side.registers.append({page, reg.RegisterIndex, labels.at(reg.SlaveIndex), reg.HiPart, reg.LoPart,
                                   read ? slave.OutputBytes : slave.InputBytes});
        }
    }
    return side;
}

QString partText(int part, int byteCount, const TextCatalog &texts)
{
    // A part above the slave's byte count gets the past mark appended: with 4 bytes, part 5 is
    // marked and part 4 is not.
    QString text = MapOverview::partText(part, texts);
    if (part > byteCount)
        text += texts.text(PastMark);
    return text;
}

QString slaveText(const Slave &s, bool withMnemonic, const TextCatalog &texts)
{
    const QString field = texts.text(FieldValue);
    QStringList parts{field.arg(caption(texts, RowCaption), QString::number(s.row)),
                      field.arg(caption(texts, NbIn), QString::number(s.in)),
                      field.arg(caption(texts, NbOut), QString::number(s.out))};
    // Mnemonics appear only when both sides come from documents, so an image never shows a false
    // empty value.
    if (withMnemonic)
        parts.append(field.arg(caption(texts, Mnemonic), s.mnemonic));
    return parts.join(QStringLiteral(", "));
}

QString registerText(const Register &r, const TextCatalog &texts)
{
    const QString field = texts.text(FieldValue);
    return QStringList{field.arg(caption(texts, SlaveField), r.slave),
                       field.arg(caption(texts, HighByte), partText(r.hi, r.byteCount, texts)),
                       field.arg(caption(texts, LowByte), partText(r.lo, r.byteCount, texts))}
        .join(QStringLiteral(", "));
}

// Entries matched by a key; the n-th of several with one key meets the other side's n-th.
template <typename Key, typename Item>
std::map<std::pair<Key, int>, const Item *> byKey(const QVector<Item> &items, Key (*keyOf)(const Item &))
{
    // Each key is paired with its occurrence number, so two entries with one key become (key, 0)
    // and (key, 1). The sorted map then yields entries in key order for walkUnion.
    std::map<std::pair<Key, int>, const Item *> keyed;
    std::map<Key, int> occurrences;
    for (const Item &item : items) {
        const Key key = keyOf(item);
        keyed.emplace(std::make_pair(key, occurrences[key]++), &item);
    }
    return keyed;
}

using SlaveKeyType = std::tuple<qint64, QString>;
SlaveKeyType slaveKey(const Slave &s)
{
    // Numeric addresses in order, anything else after them by its text.
    const int number = ParseIntOrDefault(s.address, -1);
    // Numeric addresses sort by value; any other text gets 2^40 and sorts after them by text. "12"
    // and "012" share the number 12 but stay separate keys.
    return {number >= 0 ? number : qint64(1) << 40, s.address};
}

using RegisterKeyType = std::tuple<int, int>;
RegisterKeyType registerKey(const Register &r)
{
    // Registers match by page, then index.
    return {r.page, r.index};
}

// Merges two maps sorted by one key type. Each key is visited once, with nullptr on the side that
// lacks it: an entry only in older is reported as removed.
template <typename Map, typename Visit> void walkUnion(const Map &older, const Map &newer, Visit visit)
{
    auto o = older.begin();
    auto n = newer.begin();
    while (o != older.end() || n != newer.end()) {
        if (n == newer.end() || (o != older.end() && o->first < n->first)) {
            visit(o->second, nullptr);
            ++o;
        } else if (o == older.end() || n->first < o->first) {
            visit(nullptr, n->second);
            ++n;
        } else {
            visit(o->second, n->second);
            ++o;
            ++n;
        }
    }
}

Result compareSides(const Side &older, const Side &newer, const TextCatalog &texts)
{
    Result result;
    const auto add = [&](Section section, const QString &key, const QString &field, const QString &oldValue,
                         const QString &newValue) {
        // Field differences are not whole, so line shows them as a change from old to new.
        result.differences.append({section, key, field, oldValue, newValue, false});
    };
    const auto addWhole = [&](Section section, const QString &key, bool added, const QString &value) {
        // A whole entry puts the added or removed text in the field and its description in the
        // single value that applies.
        result.differences.append({section, key, texts.text(added ? Added : Removed), added ? QString() : value,
                                   added ? value : QString(), true});
    };

    // Both builders produce eight settings, so every position is compared; a differing setting
    // counts once.
    for (int i = 0; i < older.settings.size() && i < newer.settings.size(); ++i) {
        if (older.settings.at(i).second != newer.settings.at(i).second) {
            add(Settings, caption(texts, older.settings.at(i).first), QString(), older.settings.at(i).second,
                newer.settings.at(i).second);
            ++result.settings;
        }
    }

    // Image sides hold no mnemonics, so comparing them would report every mnemonic as removed.
    const bool mnemonics = !older.fromImage && !newer.fromImage;
    walkUnion(byKey(older.slaves, &slaveKey), byKey(newer.slaves, &slaveKey), [&](const Slave *o, const Slave *n) {
        const QString key = texts.text(SlaveKey).arg((o ? o : n)->address);
        const int before = int(result.differences.size());
        if (!n) {
            addWhole(Slaves, key, false, slaveText(*o, mnemonics, texts));
        } else if (!o) {
            addWhole(Slaves, key, true, slaveText(*n, mnemonics, texts));
        } else {
            if (o->row != n->row)
                add(Slaves, key, caption(texts, RowCaption), QString::number(o->row), QString::number(n->row));
            if (o->in != n->in)
                add(Slaves, key, caption(texts, NbIn), QString::number(o->in), QString::number(n->in));
            if (o->out != n->out)
                add(Slaves, key, caption(texts, NbOut), QString::number(o->out), QString::number(n->out));
            if (mnemonics && o->mnemonic != n->mnemonic)
                add(Slaves, key, caption(texts, Mnemonic), o->mnemonic, n->mnemonic);
        }
        // A slave counts once however many of its fields differ.
        result.slaves += int(result.differences.size()) > before;
    });

    walkUnion(byKey(older.registers, &registerKey), byKey(newer.registers, &registerKey),
              [&](const Register *o, const Register *n) {
                  const Register &any = o ? *o : *n;
                  const QString index = QString::number(any.index);
                  // A negative index has no reference numbers, so the key is only the page name.
                  const QString key =
                      any.index >= 0
                          ? texts.text(RegisterKey)
                                .arg(texts.text(any.page == ModbusMap::Read ? ReadPage : WritePage), index,
                                     QString::number(HoldingBase + any.index), QString::number(InputBase + any.index))
                          : texts.text(any.page == ModbusMap::Read ? ReadPage : WritePage);
                  const int before = int(result.differences.size());
                  if (!n) {
                      addWhole(Registers, key, false, registerText(*o, texts));
                  } else if (!o) {
                      addWhole(Registers, key, true, registerText(*n, texts));
                  } else {
                      if (o->slave != n->slave)
                          add(Registers, key, caption(texts, SlaveField), o->slave, n->slave);
                      if (o->hi != n->hi)
                          add(Registers, key, caption(texts, HighByte), partText(o->hi, o->byteCount, texts),
                              partText(n->hi, n->byteCount, texts));
                      if (o->lo != n->lo)
                          add(Registers, key, caption(texts, LowByte), partText(o->lo, o->byteCount, texts),
                              partText(n->lo, n->byteCount, texts));
                  }
                  // As with slaves, a register counts once however many fields differ.
                  result.registers += int(result.differences.size()) > before;
              });
    return result;
}

struct Input
{
    QString path;
    bool folder = false;
};

Input inputOf(const QString &path, const TextCatalog &texts)
{
    const QFileInfo info(path);
    // A directory is a project folder and any other existing path is an image file; a missing path
    // throws.
    if (info.isDir())
        return {path, true};
    if (info.exists())
        return {path, false};
    throw AppError(texts.text(NoInput).arg(native(path)));
}

QStringList missingDocuments(const WorkspacePaths &paths, const TextCatalog &texts)
{
    QStringList notes;
    for (const QString &document : {paths.ParGenPath, paths.DnetNetPath, paths.DefRegPath}) {
        // Each missing document becomes a note naming the project folder and the document's file
        // name.
        if (!QFileInfo::exists(document))
            notes.append(texts.text(MissingDocument).arg(native(paths.ProjectFolder), QFileInfo(document).fileName()));
    }
    return notes;
}

std::unique_ptr<DeviceConfigRecord> decodeOrThrow(const QByteArray &bytes, const QString &name,
                                                  const TextCatalog &texts)
{
    // A decoding failure throws its refusal text; the record is moved out only on success.
    Bank2Reading reading = DecodeBank2Image(bytes, name, texts);
    if (!reading.ok())
        throw AppError(reading.refusal);
    return std::move(reading.record);
}

Side imageSide(const Input &input, const TextCatalog &texts)
{
    Bank2Reading reading = ReadBank2File(input.path, texts);
    if (!reading.ok())
        throw AppError(reading.refusal);
    return fromRecord(*reading.record, texts);
}

// A configuration compared with an image: its documents as the compile turns them into one.
Side compiledSide(const WorkspacePaths &paths, const TextCatalog &texts)
{
    // Compiles the folder's documents into images and decodes bank2, so the side matches what a
    // device would receive.
    const DeviceImages images = BuildDeviceImages(paths);
    return fromRecord(*decodeOrThrow(images.bank2, paths.ProjectFolder, texts), texts);
}

} // namespace

QString Result::sectionName(Section section, const TextCatalog &texts)
{
    switch (section) {
    case Settings:
        return texts.text(1768);
    case Slaves:
        return texts.text(1773);
    case Registers:
        return texts.text(1778);
    }
    // Reached only with a value outside the three sections.
    return QString();
}

QString Result::summary(const TextCatalog &texts) const
{
    if (same())
        return texts.text(NoDifference);
    return texts.text(SummaryText)
        .arg(Plural::pick(texts, settings, OneSetting, SettingsText).arg(settings),
             Plural::pick(texts, slaves, OneSlave, SlavesText).arg(slaves),
             Plural::pick(texts, registers, OneRegister, RegistersText).arg(registers));
}

QString Result::line(const Difference &d, const TextCatalog &texts) const
{
    QString text = d.key + QStringLiteral(": ");
    if (!d.field.isEmpty())
        text += d.field + QStringLiteral(": ");
    if (d.whole)
        return text + (d.oldValue.isEmpty() ? d.newValue : d.oldValue);
    return text + texts.text(Changed).arg(d.oldValue, d.newValue);
}

QString Result::text(const TextCatalog &texts) const
{
    QString out;
    for (const QString &note : notes)
        out += note + QLatin1Char('\n');
    // Starting at -1 makes the first difference always print a heading. Differences are appended
    // section by section, so each heading appears once.
    int section = -1;
    for (const Difference &d : differences) {
        if (d.section != section) {
            section = d.section;
            out += sectionName(d.section, texts) + QLatin1Char('\n');
        }
        out += QStringLiteral("  ") + line(d, texts) + QLatin1Char('\n');
    }
    return out + summary(texts) + QLatin1Char('\n');
}

QByteArray Result::csv() const
{
    // Section names indexed by the section's value.
    static const char *const sections[] = {"settings", "slaves", "registers"};
    // RFC 4180 as map --csv writes it: CR LF after every record.
    QString out = QStringLiteral("section,key,field,old,new\r\n");
    for (const Difference &d : differences)
        out += QStringList{QLatin1String(sections[d.section]), MapCsv::quoted(d.key), MapCsv::quoted(d.field),
                           MapCsv::quoted(d.oldValue), MapCsv::quoted(d.newValue)}
                   .join(QLatin1Char(',')) +
               QStringLiteral("\r\n");
    return out.toUtf8();
}

ReportContent toReport(const Result &result, const TextCatalog &texts)
{
    ReportContent report;
    report.language = texts.text(1460).trimmed();
    report.title = texts.text(ComparedTitle).arg(result.oldName, result.newName);
    report.name = report.title;
    report.problemsHeading = texts.text(NotesHeading);
    report.problems = result.notes;
    const QVector<ReportColumn> columns{{texts.text(ItemColumn), 4, false, true},
                                        {texts.text(FieldColumn), 2},
                                        {texts.text(OldColumn), 4, false, true},
                                        {texts.text(NewColumn), 4, false, true}};
    static const char *const ids[] = {"settings", "slaves", "registers"};
    // A section's table is created at its first difference, so sections without differences are
    // left out of the report.
    for (Section section : {Settings, Slaves, Registers}) {
        ReportTable *table = nullptr;
        for (const Difference &d : result.differences) {
            if (d.section != section)
                continue;
            if (!table) {
                report.sections.append({QLatin1String(ids[section]), Result::sectionName(section, texts), {}});
                table = &report.sections.last().table();
                table->columns = columns;
            }
            // The row is flagged when either value carries the past mark that partText appends.
            table->addRow({d.key, d.field, d.oldValue, d.newValue},
                          d.oldValue.contains(texts.text(PastMark)) || d.newValue.contains(texts.text(PastMark)));
        }
    }
    // The summary always ends the report, even when nothing differs.
    ReportSection summary{QStringLiteral("summary"), texts.text(SummaryHeading), {}};
    summary.paragraph(result.summary(texts));
    report.sections.append(summary);
    return report;
}

Result compare(const QString &oldPath, const QString &newPath, const TextCatalog &texts)
{
    const Input older = inputOf(oldPath, texts);
    const Input newer = inputOf(newPath, texts);
    // Rejects one file or folder reached through two paths; both exist, as inputOf has already
    // checked.
    if (QFileInfo(oldPath).canonicalFilePath() == QFileInfo(newPath).canonicalFilePath())
        throw AppError(texts.text(SameInput).arg(native(oldPath), native(newPath)));

    // Built for both inputs but used only where an input is a folder.
    const WorkspacePaths oldPaths = WorkspacePaths(oldPath);
    const WorkspacePaths newPaths = WorkspacePaths(newPath);
    Result result;
    result.oldName = native(oldPath);
    result.newName = native(newPath);
    Side oldSide;
    Side newSide;
    // Only two folders keep mnemonics and the windows' own text; otherwise both sides are records,
    // so like compares with like.
    if (older.folder && newer.folder) {
        oldSide = fromDocuments(oldPaths, texts);
        newSide = fromDocuments(newPaths, texts);
    } else {
        oldSide = older.folder ? compiledSide(oldPaths, texts) : imageSide(older, texts);
        newSide = newer.folder ? compiledSide(newPaths, texts) : imageSide(newer, texts);
    }
    // Missing documents are noted only for folder inputs.
    for (const Input *input : {&older, &newer}) {
        if (input->folder)
            result.notes += missingDocuments(input == &older ? oldPaths : newPaths, texts);
    }
    // Notes that a folder was compiled before comparing; the second note says mnemonics were not
    // compared.
    if (older.folder != newer.folder)
        result.notes.append(texts.text(DocumentsCompiled));
    if (!(older.folder && newer.folder))
        result.notes.append(texts.text(NoMnemonics));

    // Only the differences and counts are taken; names and notes were set above.
    const Result found = compareSides(oldSide, newSide, texts);
    result.differences = found.differences;
    result.settings = found.settings;
    result.slaves = found.slaves;
    result.registers = found.registers;
    return result;
}

Result compareRecords(const DeviceConfigRecord &older, const DeviceConfigRecord &newer, const TextCatalog &texts)
{
    return compareSides(fromRecord(older, texts), fromRecord(newer, texts), texts);
}

Result compareWithOwnImages(const WorkspacePaths &paths, const TextCatalog &texts)
{
    // Compares the project's bank2.bin in its bin folder, as the old side, with the project folder
    // compiled now, as the new side.
    return compare(joinPath(paths.binFolder(), QStringLiteral("bank2.bin")), paths.ProjectFolder, texts);
}

} // namespace ConfigurationComparison
