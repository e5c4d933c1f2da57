#pragma once

class QStyle;
class QStyleOptionViewItem;
class QColor;

// A selected row reads the same whether its list has the focus or not. Item views paint a view without
// the focus with the palette's Inactive colours, which some systems make white on light grey; the
// application's palette gives the Inactive group the Active group's selection colours, once at start,
// so that every list and table of every window, made then or later, follows.
namespace SelectionLook {

void install();

// The colour of a row's text for a delegate that draws the text itself after the style drew the row:
// the one the style's own text would take. The Windows Vista style draws selected rows in its light
// theme colours with the normal text colour, whatever the palette's highlight.
QColor textColour(const QStyle *style, const QStyleOptionViewItem &option);

} // namespace SelectionLook
