/*
 * Wraps a user's text in first-strong isolates when it holds anything that can reorder
 * bidirectional layout. affectsDirection is the cheap check that isolated and isolatedIn both run
 * first, so ordinary text comes back unchanged. isolated opens one U+2068 per line and, before
 * each paragraph break and at the end, closes it together with any isolates the text itself left
 * open.
 */
#include "UserText.h"

namespace UserText {

namespace {

constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// Ends a paragraph for the bidirectional algorithm: every embedding and isolate ends with it.
bool endsParagraph(char32_t c)
{
    return c == u'\n' || c == u'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

} // namespace

bool affectsDirection(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (c < 0x0590)
            continue; // Latin, Greek, Cyrillic and the rest below Hebrew: nothing that turns
        // A surrogate pair is joined so the direction is looked up for the full code point; a lone
        // surrogate is looked up as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString isolated(const QString &text)
{
    if (!affectsDirection(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    int open = 0; // the text's own isolates not yet closed
    bool inLine = false;
    // Closes the text's own open isolates first, then the outer one, so they nest properly; a line
    // that got no characters gets nothing.
    const auto endLine = [&] {
        if (!inLine)
            return;
        for (; open > 0; --open)
            out += QChar(PopDirectionalIsolate);
        out += QChar(PopDirectionalIsolate);
        inLine = false;
    };
    for (const QChar c : text) {
        if (endsParagraph(c.unicode())) {
            endLine();
            out += c;
            continue;
        }
        // The outer isolate opens only at a line's first character, so an empty line between two
        // breaks gets no isolate pair.
        if (!inLine) {
            out += QChar(FirstStrongIsolate);
            inLine = true;
        }
        switch (c.direction()) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++open;
            break;
        case QChar::DirPDI:
            if (open == 0)
                continue; // it would close the isolate around the text
            --open;
            break;
        default:
            break;
        }
        out += c;
    }
    endLine();
    return out;
}

QString isolatedIn(const QString &message, const QString &userText)
{
    if (userText.isEmpty() || !affectsDirection(userText))
        return message;
    const QString replacement = isolated(userText);
    QString out;
    qsizetype from = 0;
    // The search resumes past each match, so overlapping occurrences are replaced only at the
    // first; the empty check above keeps indexOf from matching at every position.
    for (qsizetype at = message.indexOf(userText); at >= 0; at = message.indexOf(userText, from)) {
        out += QStringView(message).mid(from, at - from);
        out += replacement;
        from = at + userText.size();
    }
    out += QStringView(message).mid(from);
    return out;
}

} // namespace UserText
