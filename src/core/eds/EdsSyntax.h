#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TextCatalog;

// The syntax of an Electronic Data Sheet: sections in brackets, entries "Keyword = field, field, ...;"
// over as many lines as they take, strings in quotes, comments after '$'.
namespace Eds {

// The warnings a reading keeps; the rest are only counted. A file that could repeat an entry a million
// times would otherwise cost more to report than to read.
constexpr int MaxWarnings = 1000;

// A finding on one line of the file (lines counted from 1).
struct Problem
{
    int line = 0;
    QString what;
};

struct Entry
{
    QString keyword;    // as written
    QStringList fields; // strings without their quotes (adjacent ones joined), other values trimmed
    int line = 0;       // where the keyword stands
};

struct Section
{
    QString name; // as written first
    int line = 0;
    QVector<Entry> entries;

    // The entry of that keyword (letter case does not matter), or null.
    const Entry *entry(const QString &keyword) const;
};

// The file's sections and entries in their order, vendor keywords (a number and an underscore
// first) left out; a repeated entry keeps the first one and leaves a warning (keywords compared with
// A to Z as a to z). On a syntax error the reading stops there.
struct Parsed
{
    QVector<Section> sections;
    QVector<Problem> warnings; // the first MaxWarnings
    int warningCount = 0;      // all of them, also those past MaxWarnings
    std::optional<Problem> error;

    const Section *section(const QString &name) const;
};

} // namespace Eds

// Moved in memory as they are when a section's entries grow.
Q_DECLARE_TYPEINFO(Eds::Entry, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Eds::Section, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Eds::Problem, Q_RELOCATABLE_TYPE);

namespace Eds {

// Every line ends in LF alone, so that lines are counted once.
QString unixLineEnds(QString text);

// keep names the sections whose entries are kept (letter case aside); when empty, all of them. The
// others are read for their syntax and repeated entries alone.
Parsed parse(const QString &text, const TextCatalog &catalog, const QStringList &keep = {});

} // namespace Eds
