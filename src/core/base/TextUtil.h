#pragma once

#include <QString>

// Removes characters of code 32 or below at both ends (blanks, tabs, control characters).
// Unlike QString::trimmed it keeps other Unicode spaces, as the stored files expect.
QString trimControl(const QString &text);

// The text with every character that cannot be seen (a control or format character, as in "Unexpected '\x01'")
// written as its code, "U+0001", so that a message names what it is about.
QString withCodesForInvisible(const QString &text);
