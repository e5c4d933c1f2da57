#pragma once

#include "DeviceConfigRecord.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TextCatalog;

// bank2.bin read back into the record it was serialised from: the inverse of the compile's three
// serialisers, walking the same layout tables.
struct Bank2Reading
{
    std::unique_ptr<DeviceConfigRecord> record; // null when the bytes are refused
    QString refusal;                            // why, naming the file; empty when read
    bool ok() const { return record != nullptr; }
};

// Takes exactly what a compile can write and nothing else, so that two images that differ in any byte
// either differ in their records or are refused: 101376 bytes, a parameter block whose checksum is the sum
// of its bytes, counts that fit their tables, registers that name listed slaves, and every byte that the
// record does not hold (fixed values, copies, offsets that are sums, unused bytes and slots past the
// counts) as the compile writes it. name is the file as the refusal names it.
Bank2Reading DecodeBank2Image(const QByteArray &bytes, const QString &name, const TextCatalog &texts);

// The file read (regular files of at most the image's size) and decoded; a file that cannot be read is
// refused with the platform's reason.
Bank2Reading ReadBank2File(const QString &path, const TextCatalog &texts);
