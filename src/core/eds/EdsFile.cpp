#include "EdsFile.h"

#include "base/BoundedFile.h"
#include "text/LanguageFile.h"

#include <exception>

namespace Eds {

namespace {

// Which of the sections that tell the format stand at the start of lines, read before the whole syntax:
// a CANopen file (keyword=value lines without ';') is told apart before its first line would be a syntax
// error. Looked at line by line without a copy: a file may hold a million sections.
struct FormatSections
{
    bool canOpen = false; // [FileInfo] or [DeviceInfo]
    bool connectionManager = false;
    bool ioInfo = false;
};

FormatSections formatSections(const QString &text)
{
    FormatSections seen;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(from, end - from).trimmed();
        from = end + 1;
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        if (close <= 0)
            continue;
        const QStringView name = line.mid(1, close - 1).trimmed();
        const auto is = [name](const char *known) {
            return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
        };
        seen.canOpen = seen.canOpen || is("FileInfo") || is("DeviceInfo");
        seen.connectionManager = seen.connectionManager || is("Connection Manager");
        seen.ioInfo = seen.ioInfo || is("IO_Info");
    }
    return seen;
}

QString firstField(const Section *device, const char *keyword)
{
    const Entry *entry = device ? device->entry(QLatin1String(keyword)) : nullptr;
    return entry ? entry->fields.value(0).trimmed() : QString();
}

QString decimal(const Section *device, const char *keyword)
{
    const QString text = firstField(device, keyword);
    const std::optional<qint64> value = fieldNumber(text);
    return value ? QString::number(*value) : text;
}

Result readText(const QByteArray &bytes, const QString &name, const TextCatalog &catalog)
{
    Result result;
    const QString decoded = LanguageFile::decode(bytes);
    if (!LanguageFile::isText(decoded)) {
        result.error = Texts::notText(catalog, name);
        return result;
    }
    const QString text = unixLineEnds(decoded);

    const FormatSections seen = formatSections(text);
    if (seen.canOpen) {
        result.error = Texts::canOpenFile(catalog, name);
        return result;
    }
    if (seen.connectionManager && !seen.ioInfo) {
        result.error = Texts::etherNetIpFile(catalog, name);
        return result;
    }

    // The sections the rule below reads; the others are checked for their syntax only.
    const Parsed parsed = parse(
        text, catalog, {QStringLiteral("Device"), QStringLiteral("IO_Info"), QStringLiteral("Device Classification")});
    const auto located = [&](const Problem &p) { return Texts::located(catalog, name, p); };
    for (const Problem &warning : parsed.warnings)
        result.warnings.append(located(warning));
    if (parsed.warningCount > parsed.warnings.size())
        result.warnings.append(Texts::moreWarnings(catalog, name, parsed.warningCount - parsed.warnings.size()));
    if (parsed.error) {
        result.error = located(*parsed.error);
        return result;
    }
    if (const Section *classification = parsed.section(QStringLiteral("Device Classification"))) {
        const Entry *class1 = classification->entry(QStringLiteral("Class1"));
        if (class1 &&
            class1->fields.value(0).trimmed().compare(QLatin1String("EtherNetIP"), Qt::CaseInsensitive) == 0) {
            result.error = Texts::etherNetIpFile(catalog, name);
            return result;
        }
    }
    const Section *ioInfo = parsed.section(QStringLiteral("IO_Info"));
    if (!ioInfo) {
        result.error = Texts::noIoInfo(catalog, name);
        return result;
    }

    Device device;
    const Section *info = parsed.section(QStringLiteral("Device"));
    device.productName = firstField(info, "ProdName");
    device.vendorName = firstField(info, "VendName");
    device.vendorCode = decimal(info, "VendCode");
    device.productCode = decimal(info, "ProdCode");
    const QString major = decimal(info, "MajRev");
    const QString minor = decimal(info, "MinRev");
    if (!major.isEmpty())
        device.revision = major + QLatin1Char('.') + minor.rightJustified(3, QLatin1Char('0'));
    if (const std::optional<Problem> problem = chooseConnection(*ioInfo, catalog, &device)) {
        result.error = located(*problem);
        return result;
    }
    result.device = device;
    return result;
}

} // namespace

Result read(const QByteArray &bytes, const QString &name, const TextCatalog &catalog)
{
    try {
        return readText(bytes, name, catalog);
    } catch (const std::exception &e) {
        Result result;
        result.error = name + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
        return result;
    }
}

Result readFile(const QString &path, const TextCatalog &catalog)
{
    QString error;
    std::optional<QByteArray> bytes;
    try {
        bytes = BoundedFile::read(path, &error, MaxFileSize);
    } catch (const std::exception &e) {
        error = path + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    }
    if (!bytes) {
        Result result;
        result.error = error;
        return result;
    }
    return read(*bytes, path, catalog);
}

} // namespace Eds
