#include "XmlInput.h"

#include "base/AppError.h"
#include "base/TextUtil.h"

#include <algorithm>
#include <limits>

XmlInput::XmlInput(const QByteArray &bytes, const QString &fileNameForMessages, qsizetype pieceBytes)
    : m_pieces(bytes, fileNameForMessages)
    , m_file(fileNameForMessages)
    , m_pieceBytes(std::max<qsizetype>(pieceBytes, 1))
{
    // On, so that an undeclared prefix is an error; the declarations are then no attributes.
    m_reader.setNamespaceProcessing(true);
    // Text given as text locks the parser to it: a declared encoding no longer changes how it reads, and
    // what it is given as bytes is read as UTF-8.
    m_reader.addData(QString());
    feed(m_pieceBytes);
}

void XmlInput::feed(qsizetype bytes)
{
    const bool more = !m_pieces.atEnd();
    const QString piece = more ? m_pieces.next(bytes) : QString();
    if (more) {
        m_pieceStart += m_piece.size();
        m_piece = piece;
    }
    const XmlMarkupScan::Finding finding = m_scanner.feed(piece, m_pieces.atEnd());
    // In the parser's form, as its own errors are reported.
    if (!finding.reason.isEmpty())
        throw AppError(QStringLiteral("%1: line %2, column %3: %4")
                           .arg(m_file, QString::number(finding.line), QString::number(finding.column),
                                withCodesForInvisible(finding.reason)));
    // A UTF-8 document's checked piece goes to the parser as its own bytes, which are the piece's text in
    // UTF-8 (the parser would otherwise encode the text into UTF-8 again); other encodings go as the text.
    if (!more)
        return;
    if (m_pieces.isUtf8()) {
        const QByteArrayView raw = m_pieces.lastBytes();
        m_reader.addData(QByteArray::fromRawData(raw.data(), raw.size()));
    } else {
        m_reader.addData(piece);
    }
}

QXmlStreamReader::TokenType XmlInput::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::Invalid && m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
            !m_pieces.atEnd()) {
            feed(m_pieceBytes);
            continue;
        }
        if (token == QXmlStreamReader::StartElement)
            ++m_depth;
        // Once the root element is closed, the parser takes the end of what it was given for the end of
        // the document: whatever follows the root (the version comment, or content that makes the document
        // not well-formed) is handed over whole.
        if (token == QXmlStreamReader::EndElement && --m_depth == 0 && !m_pieces.atEnd())
            feed(std::numeric_limits<qsizetype>::max());
        return token;
    }
}

QString XmlInput::errorText() const
{
    const QString error = m_reader.errorString();
    // Near where the parser stopped; the only characters below U+0020 XML allows are tab, line feed and
    // carriage return.
    const qint64 at = m_reader.characterOffset() - m_pieceStart;
    for (qint64 i = std::max<qint64>(at - 2, 0); i < std::min<qint64>(at + 2, m_piece.size()); ++i) {
        const char16_t c = m_piece.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF) {
            const QString code = withCodesForInvisible(QString(QChar(c)));
            return error.contains(QLatin1String("''"))
                       ? QString(error).replace(QLatin1String("''"), QLatin1Char('\'') + code + QLatin1Char('\''))
                       : QStringLiteral("%1 (%2)").arg(error, code);
        }
    }
    return withCodesForInvisible(error);
}
