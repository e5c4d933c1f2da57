#pragma once

#include "EdsRule.h"
#include "EdsSyntax.h"
#include "EdsTexts.h"

#include <QByteArray>

#include <optional>

// An Electronic Data Sheet (EDS): the text file in which a DeviceNet device states what it is and the
// sizes of its I/O connections. Read here far enough to fill a slave's byte counts: the syntax of the
// whole file (EdsSyntax), then [Device] and the rule on [IO_Info] (EdsRule), every sentence worded by
// EdsTexts.
namespace Eds {

// Far above any data sheet (the large ones, with parameter lists, stay under 1 MiB).
constexpr qint64 MaxFileSize = qint64(8) * 1024 * 1024;

struct Result
{
    std::optional<Device> device;
    QString error; // a sentence naming the file, set when there is no device
    // Sentences naming the file and the line, at most MaxWarnings; past that a last sentence says how
    // many more there are.
    QStringList warnings;
};

// Reads the file as the bounded file reader allows and applies the rule for the two counts. Nothing
// is thrown: every failure, a shortage of memory included, comes back as the result's error.
Result readFile(const QString &path, const TextCatalog &catalog);
// The same on bytes already read; name is the file as messages name it.
Result read(const QByteArray &bytes, const QString &name, const TextCatalog &catalog);

} // namespace Eds
