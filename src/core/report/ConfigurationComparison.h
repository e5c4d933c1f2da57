#pragma once

#include "ConfigurationReport.h"
#include "base/WorkspacePaths.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TextCatalog;
struct DeviceConfigRecord;

// What differs between two configurations, or between a configuration and a bank2.bin (its own or one
// kept elsewhere): read-only, from the saved documents and the images. Every text is a catalog text in the
// catalog's language; values read from the documents stay text, never markup.
namespace ConfigurationComparison {

enum Section { Settings, Slaves, Registers };

struct Difference
{
    Section section = Settings;
    QString key;        // the setting's caption, "Slave 5", "Read page, index 100 (400101, 300101)"
    QString field;      // the field's caption, or "added" / "removed" for a whole slave or register
    QString oldValue;   // as the windows show it; empty for an added slave or register
    QString newValue;   // empty for a removed one
    bool whole = false; // a slave or register added or removed: field says which
};

struct Result
{
    QString oldName; // the two inputs as named in the texts
    QString newName;
    QStringList notes;               // what could not be compared: documents missing, mnemonics an image does not hold
    QVector<Difference> differences; // settings, then slaves, then registers
    int settings = 0;                // how many of each differ
    int slaves = 0;
    int registers = 0;

    bool same() const { return differences.isEmpty(); }
    // "3 settings, 2 slaves and 41 registers differ", or "No difference."
    QString summary(const TextCatalog &texts) const;
    // The section's heading, as the report names it.
    static QString sectionName(Section section, const TextCatalog &texts);
    // "KEY: FIELD: OLD -> NEW" (added and removed entries show the one side they have).
    QString line(const Difference &difference, const TextCatalog &texts) const;
    // The whole comparison as text: notes, each section's heading and lines, the summary.
    QString text(const TextCatalog &texts) const;
    // section,key,field,old,new with a header line, CR LF line ends; fields quoted where CSV needs it.
    QByteArray csv() const;
};

// The comparison as the report's renderers take it (HTML, PDF): the notes first, a table per section
// (item, field, old, new), then the summary.
ReportContent toReport(const Result &result, const TextCatalog &texts);

// Compares old with new. Each is a configuration folder or a bank2.bin file; a configuration compared with
// an image is taken as the compile reads it. Throws AppError with the message to show for an input that
// cannot be read or compared (a missing path, a document that cannot be read or compiled, a bank2.bin
// refused with its reason, a bank.bin where a bank2.bin belongs, the same configuration twice).
Result compare(const QString &oldPath, const QString &newPath, const TextCatalog &texts);

// Two records as a device gets them (decoded images, or documents as the compile reads them).
Result compareRecords(const DeviceConfigRecord &older, const DeviceConfigRecord &newer, const TextCatalog &texts);

// The configuration's own bin/bank2.bin (old) against its documents (new): do the images still match?
Result compareWithOwnImages(const WorkspacePaths &paths, const TextCatalog &texts);

} // namespace ConfigurationComparison
