/*
 * Loads the project's XML documents on demand, each at most once per ImageSources, and offers
 * helpers that read attributes and elements or throw AppError naming the file and row. Each Slot
 * records whether loading was tried. A missing file leaves an empty SourceDocument that is still
 * marked loaded, so later calls do not look again. Two accessors reach ParGen.xml by different
 * routes, a configured path and a case-insensitive search of the project folder, and share the
 * parsed slot when both resolve to the same path.
 */
#include "ImageSources.h"

#include "base/AppError.h"
#include "base/ParseIntOrDefault.h"
#include "base/UserText.h"

#include <QDir>
#include <QFileInfo>

ImageSources::ImageSources(const WorkspacePaths &paths)
    : m_paths(paths)
{}

const SourceDocument &ImageSources::load(Slot &slot, const QString &existingPath)
{
    // loaded is set even for an empty path, so an absent document is remembered as absent; its
    // source keeps the default tree and path.
    if (!slot.loaded) {
        if (!existingPath.isEmpty()) {
            slot.source.tree = XmlTree::load(existingPath);
            slot.source.path = existingPath;
        }
        slot.loaded = true;
    }
    return slot.source;
}

static QString ifExists(const QString &path)
{
    return QFileInfo::exists(path) ? path : QString();
}

const SourceDocument &ImageSources::dnetNet()
{
    // Once loaded, the file is not checked again and an empty path is passed; load then just
    // returns the stored source.
    return load(m_dnetNet, m_dnetNet.loaded ? QString() : ifExists(m_paths.DnetNetPath));
}

const SourceDocument &ImageSources::defReg()
{
    return load(m_defReg, m_defReg.loaded ? QString() : ifExists(m_paths.DefRegPath));
}

const SourceDocument &ImageSources::bankParGen()
{
    if (m_bankParGen.loaded)
        return m_bankParGen.source;
    // Only the project folder itself is searched, the exact spelling first.
    const QString path = findFileIgnoringCase(m_paths.ProjectFolder, QStringLiteral("ParGen.xml"));
    // Share the parse with the record reader when both name the same file.
    if (!path.isEmpty() && m_parGen.loaded && m_parGen.source.path == path) {
        m_bankParGen = m_parGen;
        return m_bankParGen.source;
    }
    return load(m_bankParGen, path);
}

const SourceDocument &ImageSources::parGen()
{
    if (m_parGen.loaded)
        return m_parGen.source;
    const QString path = ifExists(m_paths.ParGenPath);
    // Mirrors bankParGen: whichever accessor is called second reuses the first one's parse when
    // the paths are equal.
    if (!path.isEmpty() && m_bankParGen.loaded && m_bankParGen.source.path == path) {
        m_parGen = m_bankParGen;
        return m_parGen.source;
    }
    return load(m_parGen, path);
}

QString findFileIgnoringCase(const QString &folder, const QString &name)
{
    const QString exact = joinPath(folder, name);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    // Hidden and system files are included, and entries are sorted by name. When several names
    // differ only in case, the first in that order wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, entry);
    }
    return QString();
}

QString RowPlace::text() const
{
    const QString number = QStringLiteral("row ") + QString::number(row);
    // A slave row reads as "row 3"; a register row puts its section name before that.
    return section.isEmpty() ? number : section.toString() + QLatin1Char(' ') + number;
}

QStringView attributeAsText(const SourceDocument &source, int row, const RowPlace &where, QStringView name)
{
    QStringView value;
    // An attribute that is present but empty is returned here without complaint; only
    // attributeAsInteger rejects text it cannot parse.
    if (!source.tree.attribute(row, name, &value))
        throw AppError(
            QStringLiteral("%1: %2: attribute %3 is missing").arg(source.path, where.text(), name.toString()));
    return value;
}

int attributeAsInteger(const SourceDocument &source, int row, const RowPlace &where, QStringView name)
{
    const QStringView text = attributeAsText(source, row, where, name);
    int value = 0;
    if (!tryParseInt(text, &value))
        throw AppError(QStringLiteral("%1: %2: attribute %3 \"%4\" is not an integer")
                           .arg(source.path, where.text(), name.toString(), UserText::isolated(text.toString())));
    return value;
}

int elementAsInteger(const SourceDocument &source, int root, const QString &name)
{
    const int element = source.tree.firstChildElement(root, name);
    if (element == XmlTree::None)
        throw AppError(QStringLiteral("%1: element %2 is missing").arg(source.path, name));
    const QString text = source.tree.text(element);
    int value = 0;
    if (!tryParseInt(text, &value))
        throw AppError(
            QStringLiteral("%1: element %2 \"%3\" is not an integer").arg(source.path, name, UserText::isolated(text)));
    return value;
}

int SourceDocument::section(const QString &name) const
{
    const int node = tree.firstChildElement(root(), name);
    // A missing section is an error here, unlike a missing document, which its reader simply
    // skips.
    if (node == XmlTree::None)
        throw AppError(QStringLiteral("%1: section %2 is missing").arg(path, name));
    return node;
}
