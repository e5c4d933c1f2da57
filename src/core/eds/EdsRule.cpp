#include "EdsRule.h"

#include "EdsTexts.h"

#include <algorithm>

namespace Eds {

namespace {

// The rule for the two counts, on a file whose syntax was read. Failures are thrown as Problem and
// caught in chooseConnection().
class Rule
{
public:
    Rule(const Section &ioInfo, const TextCatalog &catalog)
        : m_io(ioInfo)
        , m_catalog(catalog)
    {}

    qint64 numberField(const Entry &entry, int field) const
    {
        const QString text = entry.fields.value(field - 1);
        const std::optional<qint64> value = fieldNumber(text);
        if (!value)
            throw Problem{entry.line, Texts::notANumber(m_catalog, entry, field, text)};
        return *value;
    }

    // The default mask, or 0 when there is none.
    qint64 defaultMask() const
    {
        const Entry *def = m_io.entry(QStringLiteral("Default"));
        return def ? numberField(*def, 1) : 0;
    }

    void choose(Device *device) const
    {
        static const struct
        {
            Connection type;
            const char *info;
        } byPreference[] = {{Connection::ChangeOfState, "COSInfo"},
                            {Connection::Cyclic, "CyclicInfo"},
                            {Connection::Strobe, "StrobeInfo"}};
        const Entry *info = m_io.entry(QStringLiteral("PollInfo"));
        Connection type = Connection::Poll;
        if (!info) {
            const qint64 mask = defaultMask();
            for (const auto &candidate : byPreference) {
                if (!(mask & qint64(candidate.type)))
                    continue;
                type = candidate.type;
                info = m_io.entry(QLatin1String(candidate.info));
                if (!info) {
                    const Entry *def = m_io.entry(QStringLiteral("Default"));
                    throw Problem{def->line, Texts::missingEntry(m_catalog, *def, QLatin1String(candidate.info))};
                }
                break;
            }
            if (!info)
                throw Problem{m_io.line, Texts::noConnection(m_catalog)};
        }
        device->connection = type;
        const int inputNumber = connectionNumber(*info, 2);
        device->inputs = entries(QStringLiteral("Input"), inputNumber, type, *info, &device->defaultInput);
        if (type == Connection::Strobe) {
            // A strobe request carries one bit per slave and no data of the slave's own.
            device->outputs = {IoEntry{}};
            device->defaultOutput = 0;
        } else {
            const int outputNumber = connectionNumber(*info, 3);
            device->outputs = entries(QStringLiteral("Output"), outputNumber, type, *info, &device->defaultOutput);
        }
    }

private:
    // The entry number a connection entry gives in that field: 0 (none) or an entry number.
    int connectionNumber(const Entry &info, int field) const
    {
        const qint64 value = numberField(info, field);
        if (value > MaxEntryNumber)
            throw Problem{info.line, Texts::noEntryNumber(m_catalog, info, field, value)};
        return int(value);
    }

    int size(const Entry &entry) const
    {
        const qint64 bytes = numberField(entry, 1);
        if (bytes > MaxBytesPerSlave)
            throw Problem{entry.line, Texts::sizeOutOfRange(m_catalog, entry, bytes)};
        return int(bytes);
    }

    // The default entry and the others of that kind whose type mask names the connection. Both are found
    // by entryNumber(), so that the entry whose size is checked is the one in the list.
    QVector<IoEntry> entries(const QString &kind, int defaultNumber, Connection type, const Entry &info,
                             int *defaultIndex) const
    {
        *defaultIndex = 0;
        if (defaultNumber == 0)
            return {IoEntry{}};
        QVector<IoEntry> found;
        bool hasDefault = false;
        for (const Entry &entry : m_io.entries) {
            const int n = entryNumber(entry.keyword, kind);
            if (n == 0)
                continue;
            if (n == defaultNumber) {
                found.append(IoEntry{n, size(entry), entry.fields.value(3)});
                hasDefault = true;
                continue;
            }
            // Another choice only when it is meant for this connection and its size is usable.
            const std::optional<qint64> mask = fieldNumber(entry.fields.value(2));
            const std::optional<qint64> bytes = fieldNumber(entry.fields.value(0));
            if (mask && (*mask & qint64(type)) && bytes && *bytes <= MaxBytesPerSlave)
                found.append(IoEntry{n, int(*bytes), entry.fields.value(3)});
        }
        if (!hasDefault)
            throw Problem{info.line, Texts::missingEntry(m_catalog, info, kind + QString::number(defaultNumber))};
        std::sort(found.begin(), found.end(), [](const IoEntry &a, const IoEntry &b) { return a.number < b.number; });
        for (int i = 0; i < found.size(); ++i) {
            if (found.at(i).number == defaultNumber)
                *defaultIndex = i;
        }
        return found;
    }

    const Section &m_io;
    const TextCatalog &m_catalog;
};

} // namespace

int entryNumber(QStringView keyword, QStringView kind)
{
    if (keyword.size() <= kind.size() || !keyword.startsWith(kind, Qt::CaseInsensitive))
        return 0;
    const QStringView digits = keyword.mid(kind.size());
    // At most five digits, the first not 0: anything else is another keyword.
    if (digits.size() > 5 || digits.front() == QLatin1Char('0'))
        return 0;
    int n = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        n = n * 10 + (c.unicode() - '0');
    }
    return n <= MaxEntryNumber ? n : 0;
}

std::optional<qint64> fieldNumber(const QString &field)
{
    const QString t = field.trimmed();
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        for (const QChar c : digits) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
                return std::nullopt;
        }
        value = digits.toLongLong(&ok, 16);
    } else {
        for (const QChar c : t) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        value = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Problem> chooseConnection(const Section &ioInfo, const TextCatalog &catalog, Device *device)
{
    try {
        Rule(ioInfo, catalog).choose(device);
    } catch (const Problem &problem) {
        return problem;
    }
    return std::nullopt;
}

} // namespace Eds
