/*
 * Copies the Active selection colours into the application palette's Inactive group, and picks the
 * text colour that a custom item delegate should draw with so that it matches what the style
 * itself would paint.
 */
#include "SelectionLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace SelectionLook {

void install()
{
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    QApplication::setPalette(palette);
}

QColor textColour(const QStyle *style, const QStyleOptionViewItem &option)
{
    // The colour group follows the row's state: Disabled unless the view is enabled, then Active
    // in the active window and Inactive otherwise.
    const bool selected = option.state & QStyle::State_Selected;
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled)
        group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    // That style draws the rows of lists and trees in its theme's colours, the rows of tables from the palette.
    if (selected && style && style->inherits("QWindowsVistaStyle") &&
        qobject_cast<const QAbstractItemView *>(option.widget) && !qobject_cast<const QTableView *>(option.widget))
        return option.palette.color(QPalette::Active, QPalette::Text);
    // For example, a selected row in an enabled view of a window without focus takes the Inactive
    // HighlightedText, which install made equal to the Active one.
    return option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace SelectionLook
