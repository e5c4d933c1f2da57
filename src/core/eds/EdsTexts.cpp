/*
 * Turns each finding of the EDS reader and rule into a sentence by looking up a numbered text in
 * the catalog and filling its placeholders with arg(). Text that quotes the file goes through
 * excerpt() first, so a message stays one line. located() puts the file name and line in front of
 * a finding's text. The remaining functions word refusals that name the file itself.
 */
#include "EdsTexts.h"

#include "text/TextCatalog.h"

namespace Eds {

namespace {

// Catalog numbers of the texts. Each function passes one to TextCatalog::text and fills its
// placeholders in the order of its arg() arguments.
enum Text {
    PollText = 1528,
    ChangeOfStateText = 1529,
    CyclicText = 1530,
    StrobeText = 1531,
    CanOpenFile = 1535,
    EtherNetIpFile = 1536,
    NoIoInfo = 1537,
    NotText = 1538,
    AtLine = 1539,
    SectionNotClosed = 1540,
    NotAnEntry = 1541,
    EntryNotClosed = 1542,
    StringNotClosed = 1543,
    MissingEntry = 1544,
    SizeOutOfRange = 1545,
    NotANumber = 1546,
    NoConnection = 1547,
    Repeated = 1548,
    MoreWarnings = 1670,
    NoEntryNumber = 1671,
};

// Longer text cut, so that a message quoting a line stays one line.
QString excerpt(const QString &text)
{
    // simplified() turns runs of blanks and line ends into single spaces and trims the ends. A
    // 50-character result keeps its first 40 characters plus one ellipsis character, 41 in all,
    // while 40 or fewer are kept whole.
    const QString simple = text.simplified();
    return simple.size() > 40 ? simple.left(40) + QChar(0x2026) : simple;
}

} // namespace

QString connectionText(Connection connection, const TextCatalog &catalog)
{
    // Each of the four enumerators has its own text.
    switch (connection) {
    case Connection::Poll:
        return catalog.text(PollText);
    case Connection::ChangeOfState:
        return catalog.text(ChangeOfStateText);
    case Connection::Cyclic:
        return catalog.text(CyclicText);
    case Connection::Strobe:
        return catalog.text(StrobeText);
    }
    // Reached only for a value that is none of the four enumerators, which gets an empty text.
    return QString();
}

namespace Texts {

QString sectionNotClosed(const TextCatalog &catalog)
{
    return catalog.text(SectionNotClosed);
}

QString notAnEntry(const TextCatalog &catalog, const QString &text)
{
    // The excerpt quotes what was read from the entry's start up to where reading stopped.
    return catalog.text(NotAnEntry).arg(excerpt(text));
}

QString entryNotClosed(const TextCatalog &catalog, QStringView keyword)
{
    return catalog.text(EntryNotClosed).arg(keyword);
}

QString stringNotClosed(const TextCatalog &catalog)
{
    return catalog.text(StringNotClosed);
}

QString repeated(const TextCatalog &catalog, QStringView keyword, int firstLine)
{
    // %1 is the repeated keyword and %2 is the line where its first entry stands.
    return catalog.text(Repeated).arg(keyword, QString::number(firstLine));
}

QString notANumber(const TextCatalog &catalog, const Entry &entry, int field, const QString &text)
{
    // field is counted from 1, as the rule passes it; the text is cut by excerpt.
    return catalog.text(NotANumber).arg(QString::number(field), entry.keyword, excerpt(text));
}

QString missingEntry(const TextCatalog &catalog, const Entry &entry, const QString &missing)
{
    return catalog.text(MissingEntry).arg(entry.keyword, missing);
}

QString noConnection(const TextCatalog &catalog)
{
    return catalog.text(NoConnection);
}

QString noEntryNumber(const TextCatalog &catalog, const Entry &entry, int field, qint64 value)
{
    // Four placeholders: field, keyword, the value read and the largest entry number allowed.
    return catalog.text(NoEntryNumber)
        .arg(QString::number(field), entry.keyword, QString::number(value), QString::number(MaxEntryNumber));
}

QString sizeOutOfRange(const TextCatalog &catalog, const Entry &entry, qint64 bytes)
{
    return catalog.text(SizeOutOfRange).arg(entry.keyword, QString::number(bytes), QString::number(MaxBytesPerSlave));
}

QString located(const TextCatalog &catalog, const QString &name, const Problem &problem)
{
    // Every line finding is shown through this, with the file name, then the line and then the
    // finding's own text.
    return catalog.text(AtLine).arg(name, QString::number(problem.line), problem.what);
}

QString moreWarnings(const TextCatalog &catalog, const QString &name, qsizetype more)
{
    // more is the count of warnings not shown, as the caller passes it.
    return catalog.text(MoreWarnings).arg(name, QString::number(more));
}

QString notText(const TextCatalog &catalog, const QString &name)
{
    return catalog.text(NotText).arg(name);
}

QString canOpenFile(const TextCatalog &catalog, const QString &name)
{
    return catalog.text(CanOpenFile).arg(name);
}

QString etherNetIpFile(const TextCatalog &catalog, const QString &name)
{
    return catalog.text(EtherNetIpFile).arg(name);
}

QString noIoInfo(const TextCatalog &catalog, const QString &name)
{
    return catalog.text(NoIoInfo).arg(name);
}

} // namespace Texts
} // namespace Eds
