/*
 * Trims control characters and blanks from both ends, and writes unprintable characters as U+
 * codes.
 */
#include "TextUtil.h"

QString trimControl(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString withCodesForInvisible(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Surrogate halves pass through unchanged, so a character beyond U+FFFF is kept whole.
        if (c.isPrint() || c.isSurrogate())
            shown += c;
        else
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}
