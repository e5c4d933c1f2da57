/*
 * Draws each button picture in code. painting maps a Picture to a function that paints it in
 * 24-unit grid coordinates with a fixed palette. icon hands that function, the grid size and the
 * pixel sizes to DrawnIcon::make. Pen and brush stay set on the painter between shapes, so every
 * picture sets both before each shape it draws. Shapes drawn later cover earlier ones, and several
 * pictures rely on that order.
 */
#include "ButtonIcons.h"

#include "DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Every picture is drawn on a 24 x 24 grid, in the colours of the program's icon.
constexpr qreal Grid = 24;
const QColor Navy(0x2f, 0x4f, 0x6f);
const QColor Frame(0x1b, 0x2f, 0x42);
const QColor Light(0xd8, 0xde, 0xe6);
const QColor Sky(0x7f, 0xb3, 0xe0);
const QColor Blue(0x2f, 0x6f, 0xb5);
const QColor Green(0x3c, 0xb0, 0x43);
const QColor DarkGreen(0x2a, 0x84, 0x30);
const QColor Yellow(0xf0, 0xc0, 0x30);
const QColor Amber(0xc9, 0x8f, 0x1c);
const QColor Red(0xc0, 0x39, 0x2b);
const QColor Paper(0xff, 0xff, 0xff);
const QColor PaperEdge(0x6b, 0x7b, 0x8c);
const QColor Ink(0x8a, 0x99, 0xa8);

// Strokes made with this helper end and bend round. The page and folder outlines set their own
// pens with flat caps so that their corners stay sharp.
QPen line(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A round badge with a thin darker rim.
void disc(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill, const QColor &rim)
{
    // Leaves the rim pen and the fill brush set, so each caller changes the pen before drawing
    // over the badge.
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// A sheet with its top right corner folded.
void sheet(QPainter &p)
{
    QPainterPath page;
    // The top edge stops at 14.5 and slants to (19, 7), cutting off the corner. The fold triangle
    // over that corner is 4.5 units a side.
    page.moveTo(5, 2.5);
    page.lineTo(14.5, 2.5);
    page.lineTo(19, 7);
    page.lineTo(19, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    p.setPen(QPen(PaperEdge, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Paper);
    p.drawPath(page);
    p.setBrush(Light);
    p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7), QPointF(19, 7)}));
}

void info(QPainter &p)
{
    // The "i" is a white dot and bar on the blue badge; with the pen off, nothing outlines them.
    disc(p, {12, 12}, 10.5, Blue, Frame);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(12, 6.8), 1.7, 1.7);
    p.drawRoundedRect(QRectF(10.5, 10, 3, 8.5), 1, 1);
}

void options(QPainter &p)
{
    // Three sliders, each at its own setting.
    const qreal rows[] = {6, 12, 18};
    const qreal knobs[] = {15, 8, 13};
    // The knob is drawn after its track in the same pass, so it covers the track. The pen is set
    // again each pass because the knob's pen replaced it.
    for (int i = 0; i < 3; ++i) {
        p.setPen(line(Navy, 2));
        p.drawLine(QPointF(3.5, rows[i]), QPointF(20.5, rows[i]));
        p.setPen(QPen(Navy, 1.6));
        p.setBrush(Sky);
        p.drawEllipse(QPointF(knobs[i], rows[i]), 2.6, 2.6);
    }
}

void cross(QPainter &p)
{
    p.setPen(line(Red, 3.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void newSheet(QPainter &p)
{
    // The plus badge sits over the lower right of the page. Both bars are 6 long through the
    // badge's centre (16.5, 17).
    sheet(p);
    disc(p, {16.5, 17}, 5, Green, DarkGreen);
    p.setPen(line(Paper, 1.8));
    p.drawLine(QPointF(16.5, 14), QPointF(16.5, 20));
    p.drawLine(QPointF(13.5, 17), QPointF(19.5, 17));
}

void folder(QPainter &p)
{
    // The back is drawn first. The front panel's top runs from 5 to 22.5 and its bottom from 2.5
    // to 20.5, so it leans right over the back's lower half.
    p.setPen(QPen(Amber.darker(120), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF({QPointF(2.5, 5), QPointF(9, 5), QPointF(11, 7), QPointF(20.5, 7), QPointF(20.5, 19.5),
                             QPointF(2.5, 19.5)}));
    p.setBrush(Yellow);
    p.drawPolygon(QPolygonF({QPointF(5, 10.5), QPointF(22.5, 10.5), QPointF(20.5, 19.5), QPointF(2.5, 19.5)}));
}

void communication(QPainter &p)
{
    // The converter between its two ports, as on the program's icon.
    p.setPen(line(Yellow, 2));
    // A round cap reaches half the pen width past each end: these leads end at 7 + 1 = 8, inside
    // the box drawn later from 7.5.
    for (const qreal y : {8.0, 12.0, 16.0})
        p.drawLine(QPointF(2, y), QPointF(7, y));
    p.setPen(line(Light, 1.6));
    // With a 0.8 cap this link spans 15.2 to 18.8. The two boxes drawn after it cover both ends,
    // so only the gap between them shows.
    p.drawLine(QPointF(16, 12), QPointF(18, 12));
    p.setPen(QPen(Frame, 1.2));
    p.setBrush(Light);
    p.drawRoundedRect(QRectF(7.5, 3, 8.5, 18), 1.5, 1.5);
    p.setBrush(Sky);
    p.drawRoundedRect(QRectF(18, 9.5, 4.5, 5), 0.8, 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QPointF(11.75, 6.5), 1.3, 1.3);
    p.setBrush(Frame);
    p.drawRect(QRectF(9.5, 10, 4.5, 1.2));
    p.drawRect(QRectF(9.5, 13, 4.5, 1.2));
}

void network(QPainter &p)
{
    // The trunk with three slaves on their drops.
    p.setPen(line(Yellow, 2.4));
    p.drawLine(QPointF(2, 6), QPointF(22, 6));
    p.setPen(line(Amber, 1.4));
    const qreal drops[] = {5, 12, 19};
    // Drops are drawn before the boxes, so each box hides the end of its drop (the cap reaches
    // 12.7). Each box runs from x - 3 to x + 3.
    for (const qreal x : drops)
        p.drawLine(QPointF(x, 6), QPointF(x, 12));
    p.setPen(QPen(Frame, 1));
    p.setBrush(Navy);
    for (const qreal x : drops)
        p.drawRoundedRect(QRectF(x - 3, 12, 6, 8), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    for (const qreal x : drops)
        p.drawEllipse(QPointF(x, 14.8), 1, 1);
}

void registers(QPainter &p)
{
    // A table of registers with its heading row.
    const QRectF table(3, 4, 18, 16);
    // Fill, then grid lines, then the outline last, so the frame sits over the ends of the grid
    // lines. The 4-high heading and the lines at 12 and 16 leave three body rows of 4. The lines
    // at 9 and 15 split the 18-wide table into three columns of 6.
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(table);
    p.setBrush(Sky);
    p.drawRect(QRectF(3, 4, 18, 4));
    p.setPen(QPen(Ink, 1));
    for (const qreal y : {12.0, 16.0})
        p.drawLine(QPointF(3, y), QPointF(21, y));
    for (const qreal x : {9.0, 15.0})
        p.drawLine(QPointF(x, 8), QPointF(x, 20));
    p.setPen(QPen(Navy, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(table);
}

void update(QPainter &p)
{
    disc(p, {12, 12}, 10.5, Green, DarkGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    // The arrow is symmetric about x = 12: its wings reach 6.3 either side, and its shaft runs
    // from 9.6 to 14.4.
    p.drawPolygon(QPolygonF({QPointF(12, 4.8), QPointF(18.3, 11.6), QPointF(14.4, 11.6), QPointF(14.4, 18.5),
                             QPointF(9.6, 18.5), QPointF(9.6, 11.6), QPointF(5.7, 11.6)}));
}

void monitor(QPainter &p)
{
    // A screen with a live trace, on its stand.
    p.setPen(QPen(Frame, 1.2));
    p.setBrush(Navy);
    p.drawRoundedRect(QRectF(2.5, 3, 19, 13.5), 1.5, 1.5);
    p.setPen(line(QColor(0x8f, 0xe3, 0x96), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(8, 8.5), QPointF(11, 11.5), QPointF(14, 6.5),
                              QPointF(17, 10.5), QPointF(19, 9)}));
    p.setPen(line(PaperEdge, 1.6));
    // The neck starts where the screen ends, 3 + 13.5 = 16.5.
    p.drawLine(QPointF(12, 16.5), QPointF(12, 19.5));
    p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
}

void report(QPainter &p)
{
    // A page with its heading, two lines of text and a small chart.
    sheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(7.5, 6, 6.5, 2.2));
    p.setPen(line(Ink, 1.2));
    for (const qreal y : {11.0, 13.5})
        p.drawLine(QPointF(8, y), QPointF(16, y));
    p.setPen(Qt::NoPen);
    p.setBrush(Sky);
    // The three bars end at 19.5 (16.5 + 3, 15 + 4.5, 16 + 3.5), so they share one baseline.
    p.drawRect(QRectF(8, 16.5, 2.2, 3));
    p.setBrush(Blue);
    p.drawRect(QRectF(11, 15, 2.2, 4.5));
    p.setBrush(Green);
    p.drawRect(QRectF(14, 16, 2.2, 3.5));
}

void compare(QPainter &p)
{
    // Two pages side by side, one line of the right one changed.
    p.setPen(QPen(PaperEdge, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Paper);
    p.drawRect(QRectF(2.5, 3.5, 8.5, 17));
    p.drawRect(QRectF(13, 3.5, 8.5, 17));
    for (const qreal y : {7.5, 11.0, 14.5, 18.0}) {
        p.setPen(line(Ink, 1.2));
        p.drawLine(QPointF(4.5, y), QPointF(9, y));
        // The exact compare works because y takes only the listed literals. The second line of the
        // right page is drawn red and thicker.
        p.setPen(line(y == 11.0 ? Red : Ink, y == 11.0 ? 1.8 : 1.2));
        p.drawLine(QPointF(15, y), QPointF(19.5, y));
    }
}

void refresh(QPainter &p)
{
    // A circle of arrows, open at the top right where the arrow points on.
    p.setPen(line(Blue, 2.4));
    p.setBrush(Qt::NoBrush);
    // Qt gives arc angles in sixteenths of a degree. The arc starts at 60° and turns 290°
    // counterclockwise to 350°, leaving a 70° gap at the top right where the head is drawn.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(12.2, 1.5), QPointF(18.5, 4.8), QPointF(12.8, 8.8)}));
}

void cancel(QPainter &p)
{
    // The cross picture's strokes, in white on a red badge with a darker rim.
    disc(p, {12, 12}, 10.5, Red, Red.darker(130));
    p.setPen(line(Paper, 2.4));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void undo(QPainter &p)
{
    // A bow that turns back to the left, its head at the left end.
    p.setPen(line(Blue, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath bow;
    // The curve runs from the lower right up to (8, 10), where the head's triangle covers its end.
    bow.moveTo(19.5, 19);
    bow.cubicTo(20.5, 10.5, 14, 7.5, 8, 10);
    p.drawPath(bow);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(3, 11.5), QPointF(9.5, 5), QPointF(10.8, 14.2)}));
}

void redo(QPainter &p)
{
    // The undo picture mirrored: the bow turns on to the right.
    p.translate(Grid, 0);
    p.scale(-1, 1);
    undo(p);
}

DrawnIcon::Painting painting(ButtonIcons::Picture picture)
{
    using P = ButtonIcons::Picture;
    // Every enumerator has its case. The info picture is returned only for a value outside the
    // enum.
    switch (picture) {
    case P::Info: return info;
    case P::Options: return options;
    case P::Close: return cross;
    case P::New: return newSheet;
    case P::Open: return folder;
    case P::Communication: return communication;
    case P::Network: return network;
    case P::Registers: return registers;
    case P::Update: return update;
    case P::Monitor: return monitor;
    case P::Report: return report;
    case P::Compare: return compare;
    case P::Refresh: return refresh;
    case P::Cancel: return cancel;
    case P::Undo: return undo;
    case P::Redo: return redo;
    }
    return info;
}

} // namespace

// Each picture is painted at 16, 20, 24 and 32 px.
QIcon ButtonIcons::icon(Picture picture)
{
    // Step buttons show 20 px, the top buttons 32 px.
    return DrawnIcon::make(painting(picture), Grid, {16, 20, 24, 32});
}
