/*
 * Keeps Size texts in a vector: the English defaults first, then a language file laid over them
 * entry by entry. A catalog fresh from its constructor is empty, so every text reads as an empty
 * string until LoadDefaultTexts runs.
 */
#include "TextCatalog.h"

#include "LanguageFile.h"
#include "base/BoundedFile.h"
#include "base/WorkspacePaths.h"

#include <QFileInfo>

TextCatalog::TextCatalog() = default;

void TextCatalog::LoadDefaultTexts()
{
    m_texts.clear();
    m_texts.reserve(Size);
    for (int i = 0; i < Size; ++i)
        m_texts.append(defaultText(i));
}

const TextCatalog &TextCatalog::english()
{
    // A function-local static, built by the lambda on the first call only.
    static const TextCatalog catalog = [] {
        TextCatalog c;
        c.LoadDefaultTexts();
        return c;
    }();
    return catalog;
}

QString TextCatalog::text(int index) const
{
    // Out-of-range indexes read as an empty string, and setText ignores them, so a language file
    // never grows the catalog.
    if (index < 0 || index >= m_texts.size())
        return QString();
    return m_texts.at(index);
}

void TextCatalog::setText(int index, const QString &text)
{
    if (index >= 0 && index < m_texts.size())
        m_texts[index] = text;
}

bool TextCatalog::LoadLanguageFile(const QString &path, QString *error)
{
    // A file that cannot be read (or is no regular file, or is far too large) leaves the texts as they are.
    QString reason;
    const std::optional<QByteArray> bytes = BoundedFile::read(path, &reason);
    if (!bytes) {
        if (error)
            *error = reason;
        return false;
    }
    for (const LanguageFile::Line &line : LanguageFile::parse(*bytes, size()))
        if (line.kind == LanguageFile::LineKind::Entry)
            setText(line.index, line.text);
    return true;
}

void TextCatalog::LoadLanguage(QString &language, const QString &languageFolder)
{
    LoadDefaultTexts();
    const QString chosen = joinPath(languageFolder, language + QStringLiteral(".lng"));
    if (QFileInfo(chosen).isFile()) {
        // Its result is ignored: on a read failure the defaults loaded above stay.
        LoadLanguageFile(chosen);
        return;
    }
    // The caller's name is replaced only when the chosen file is missing, even if English.lng is
    // missing as well.
    language = QStringLiteral("English");
    const QString english = joinPath(languageFolder, QStringLiteral("English.lng"));
    if (QFileInfo(english).isFile())
        LoadLanguageFile(english);
}
