#pragma once

#include "EdsRule.h"

// Every sentence the EDS reader says, from the catalog: the syntax findings, the rule's refusals, the file's
// and the connection's names. The reader and the rule find; these word.
namespace Eds {

// "Poll", or the other type with the remark that it is not a poll connection.
QString connectionText(Connection connection, const TextCatalog &catalog);

namespace Texts {

// Findings on one line, before the file and line are put in front (located).
QString sectionNotClosed(const TextCatalog &catalog);
QString notAnEntry(const TextCatalog &catalog, const QString &text);
QString entryNotClosed(const TextCatalog &catalog, QStringView keyword);
QString stringNotClosed(const TextCatalog &catalog);
QString repeated(const TextCatalog &catalog, QStringView keyword, int firstLine);
QString notANumber(const TextCatalog &catalog, const Entry &entry, int field, const QString &text);
QString missingEntry(const TextCatalog &catalog, const Entry &entry, const QString &missing);
QString noConnection(const TextCatalog &catalog);
QString noEntryNumber(const TextCatalog &catalog, const Entry &entry, int field, qint64 value);
QString sizeOutOfRange(const TextCatalog &catalog, const Entry &entry, qint64 bytes);

// Sentences naming the file.
QString located(const TextCatalog &catalog, const QString &name, const Problem &problem);
QString moreWarnings(const TextCatalog &catalog, const QString &name, qsizetype more);
QString notText(const TextCatalog &catalog, const QString &name);
QString canOpenFile(const TextCatalog &catalog, const QString &name);
QString etherNetIpFile(const TextCatalog &catalog, const QString &name);
QString noIoInfo(const TextCatalog &catalog, const QString &name);

} // namespace Texts
} // namespace Eds
