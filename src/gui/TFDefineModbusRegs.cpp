/*
 * Edits the Modbus register map of each slave on two pages, read (tab 0) and write (tab 1), each
 * with a slave list, a register list and an editor made of an index field and two byte-part
 * choices. FormShow loads the slaves and the registers into Lista_DNET_Slave, resets the undo
 * history in m_edits, finds the value problems and fills every list. A change of slave refills
 * that slave's registers, the editor and the byte choices, while a change of register only reloads
 * the editor. Create, Modify and Delete record the change in m_edits and then refill the register
 * lists, and undo or redo also brings the changed place into view. OK writes the registers under a
 * configuration lock, and Cancel asks first when edits are unsaved.
 */
#include "TFDefineModbusRegs.h"

#include "Accessibility.h"
#include "PassiveFocusList.h"
#include "RegisterMapTools.h"
#include "documents/MapOverview.h"
#include "UndoControls.h"
#include "SelectionLook.h"
#include "documents/PastBytes.h"
#include "documents/ValueProblems.h"
#include "text/Plural.h"
#include "base/ConfigurationLock.h"
#include "documents/SlaveListLimits.h"

#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringBuilder>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextOption>

#include <algorithm>

namespace {

// List lines carry the slave ID and its byte count separated by a tab; the list lines them up on
// fixed tab stops like a classic list box does.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    // distance is the tab stop width in pixels. The delegate is parented to the list it paints, so
    // it goes with that list.
    TabStopDelegate(qreal distance, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_distance(distance)
    {}

    // The style draws the item's frame, selection and focus with no text, and then the line is
    // drawn over the style's text rectangle with a QTextOption whose tab stops line up the
    // byte-count column.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // The text is kept in line and cleared from the option, so drawControl paints no text
        // under the tab-stopped text.
        const QString line = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        painter->save();
        // SelectionLook takes the text colour from the style and this item's option, so the colour
        // is chosen per item state.
        painter->setPen(SelectionLook::textColour(style, opt));
        painter->setFont(opt.font);
        QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
        // No wrapping, so each slave line stays on one row.
        textOption.setWrapMode(QTextOption::NoWrap);
        textOption.setTabStopDistance(m_distance);
        painter->drawText(QRectF(textRect), line, textOption);
        painter->restore();
    }

private:
    // Tab stop distance in pixels, fixed at construction.
    qreal m_distance;
};

// A horizontal dialog unit is a quarter of the font's average character width.
qreal dialogUnitsToPixels(const QWidget *widget, int units)
{
    // For example, an average character width of 7 px and 42 units give 7 * 42 / 4.0 = 73.5 px.
    // Dividing by 4.0 keeps the fraction.
    return widget->fontMetrics().averageCharWidth() * units / 4.0;
}

// Both Base and Button are set, so line edits, lists and combo boxes all take the colour,
// whichever role the style paints them with.
void setBaseColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

// EditorColour backs the index field and both part choices; RegisterListColour backs each register
// list.
const QColor EditorColour(204, 255, 204);
const QColor RegisterListColour(224, 255, 255);

} // namespace

// Sets up a fixed 629 x 530 layout. Both pages must exist before the undo controls and Set_Lang,
// which refer to their widgets.
TFDefineModbusRegs::TFDefineModbusRegs(AppContext &context, QWidget *parent)
    : DialogBase(context, parent)
{
    setObjectName(QStringLiteral("TFDefineModbusRegs"));
    setFixedClientSize(629, 530);
    makeTitleBand(629);

    // Read is built before Write because the tab index and m_pages are both reached as p - 1
    // elsewhere.
    PC_Modbus = new QTabWidget(this);
    PC_Modbus->setObjectName(QStringLiteral("PC_Modbus"));
    PC_Modbus->setGeometry(8, 72, 613, 398);
    buildPage(ModbusMap::Read);
    buildPage(ModbusMap::Write);

    Btn_OK = makeButton(this, QStringLiteral("Btn_OK"), QRect(385, 494, 110, 28));
    Btn_Cancel = makeButton(this, QStringLiteral("Btn_Cancel"), QRect(503, 494, 110, 28));
    // What the last whole-map tool did, between the tools button and OK: four short lines.
    L_Status = makeLabel(this, QStringLiteral("L_Status"), QRect(146, 472, 232, 56));
    // An 11 px font lets the four wrapped status lines fit in the label's 56 px height.
    L_Status->setWordWrap(true);
    QFont statusFont = L_Status->font();
    statusFont.setPixelSize(11);
    L_Status->setFont(statusFont);
    onClick(Btn_OK, [this] { Btn_OKClick(); });
    // Cancel goes through reject, which is overridden below to ask before unsaved edits are thrown
    // away.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The tools object takes the dialog itself; its menu receives the undo and redo entries below.
    auto *tools = new RegisterMapTools(*this);
    // UndoControls asks m_edits for its state through these callbacks. Undo and redo go through
    // undoStep so that the lists are refilled and the changed place is shown.
    UndoControls::Editor editor;
    editor.canUndo = [this] { return m_edits.canUndo(); };
    editor.canRedo = [this] { return m_edits.canRedo(); };
    editor.undoName = [this] { return m_edits.undoName(); };
    editor.redoName = [this] { return m_edits.redoName(); };
    editor.undo = [this] { undoStep(false); };
    editor.redo = [this] { undoStep(true); };
    m_undo = new UndoControls(*this, m_ctx, editor);
    m_undo->addTo(tools->menu());

    // Runs last, when m_undo and every caption already exist.
    Set_Lang();
}

// p is ModbusMap::Read or ModbusMap::Write. Each page's widgets are named with the suffix "Read"
// or "Write", and the button handlers capture p so they act only on their own page.
void TFDefineModbusRegs::buildPage(int p)
{
    const QString suffix = p == ModbusMap::Read ? QStringLiteral("Read") : QStringLiteral("Write");
    Page &pg = page(p);
    pg.tab = new QWidget;
    pg.tab->setObjectName(QStringLiteral("TS_") + suffix);
    PC_Modbus->addTab(pg.tab, QString());

    // For example, the stem "L_Slave_List_1_" becomes "L_Slave_List_1_Read" on the read page.
    const auto name = [&suffix](const QString &stem) { return stem + suffix; };

    // Slave column; its captions may use the gap up to the register column.
    pg.slaveCaption[0] = makeLabel(pg.tab, name(QStringLiteral("L_Slave_List_1_")), QRect(6, 6, 166, 16));
    pg.slaveCaption[1] = makeLabel(pg.tab, name(QStringLiteral("L_Slave_List_2_")), QRect(6, 22, 166, 16));
    pg.slaves = new QListWidget(pg.tab);
    pg.slaves->setObjectName(QStringLiteral("LB_DeviceNet_Slave_%1_Frames").arg(suffix));
    pg.slaves->setGeometry(6, 42, 160, 316);
    // Tab stops every 42 dialog units set where the byte count begins after the slave ID.
    pg.slaves->setItemDelegate(new TabStopDelegate(dialogUnitsToPixels(pg.slaves, 42), pg.slaves));
    pg.slaves->setUniformItemSizes(true);

    // Register column.
    pg.regCaption[0] = makeLabel(pg.tab, name(QStringLiteral("L_Reg_List_1_")), QRect(174, 6, 200, 16));
    pg.regCaption[1] = makeLabel(pg.tab, name(QStringLiteral("L_Reg_List_2_")), QRect(174, 22, 200, 16));
    pg.regs = new PassiveFocusList(pg.tab);
    pg.regs->setObjectName(QStringLiteral("LB_Modbus_%1_Regs").arg(suffix));
    pg.regs->setGeometry(174, 42, 200, 316);
    pg.regs->setUniformItemSizes(true);
    setBaseColour(pg.regs, RegisterListColour);

    // Register editor.
    const int x = 382;
    pg.editorCaption[0] = makeLabel(pg.tab, name(QStringLiteral("L_Editor_1_")), QRect(x, 6, 220, 16));
    pg.editorCaption[1] = makeLabel(pg.tab, name(QStringLiteral("L_Editor_2_")), QRect(x, 22, 220, 16));
    pg.index = new QLineEdit(pg.tab);
    pg.index->setObjectName(name(QStringLiteral("E_Index_Modbus_")));
    pg.index->setGeometry(x, 42, 120, 22);
    pg.highCaption[0] = makeLabel(pg.tab, name(QStringLiteral("L_High_1_")), QRect(x, 74, 220, 16));
    pg.highCaption[1] = makeLabel(pg.tab, name(QStringLiteral("L_High_2_")), QRect(x, 90, 220, 16));
    pg.high = new QComboBox(pg.tab);
    pg.high->setObjectName(name(QStringLiteral("CB_Byte_High_Part_")));
    pg.high->setGeometry(x, 108, 200, 22);
    pg.lowCaption[0] = makeLabel(pg.tab, name(QStringLiteral("L_Low_1_")), QRect(x, 140, 220, 16));
    pg.lowCaption[1] = makeLabel(pg.tab, name(QStringLiteral("L_Low_2_")), QRect(x, 156, 220, 16));
    pg.low = new QComboBox(pg.tab);
    pg.low->setObjectName(name(QStringLiteral("CB_Byte_Low_Part_")));
    pg.low->setGeometry(x, 174, 200, 22);
    // The casts give the initializer list one element type, QWidget*.
    for (QWidget *w :
         {static_cast<QWidget *>(pg.index), static_cast<QWidget *>(pg.high), static_cast<QWidget *>(pg.low)})
        setBaseColour(w, EditorColour);

    pg.create = makeButton(pg.tab, name(QStringLiteral("Btn_Create_")), QRect(x, 214, 96, 26));
    pg.modify = makeButton(pg.tab, name(QStringLiteral("Btn_Modify_")), QRect(x + 104, 214, 96, 26));
    pg.remove = makeButton(pg.tab, name(QStringLiteral("Btn_Delete_")), QRect(x, 248, 96, 26));
    pg.copy = makeButton(pg.tab, name(QStringLiteral("Btn_Copy_")), QRect(x, 296, 96, 26));
    pg.paste = makeButton(pg.tab, name(QStringLiteral("Btn_Paste_")), QRect(x + 104, 296, 96, 26));
    // p is captured by value, so each button keeps its own page after buildPage returns.
    onClick(pg.create, [this, p] { Add_Mod_Reg(p); });
    onClick(pg.modify, [this, p] { Modify_Mod_Reg(p); });
    onClick(pg.remove, [this, p] { Delete_Mod_Reg(p); });
    onClick(pg.copy, [this, p] { Copy_Mod_Reg(p); });
    onClick(pg.paste, [this, p] { Paste_Mod_Reg(p); });

    // The list refills below block signals, so this handler runs on a user's choice or on an
    // explicit setCurrentRow, as in showPlace, and not while a list is cleared. Each handler is
    // wrapped by ErrorReport::guarded with m_ctx.messages.
    connect(pg.slaves, &QListWidget::currentRowChanged, this,
            ErrorReport::guarded(m_ctx.messages, [this] { LB_DeviceNet_Slave_Click(); }));
    connect(pg.regs, &QListWidget::currentRowChanged, this,
            ErrorReport::guarded(m_ctx.messages, [this] { LB_Modbus_Regs_Click(); }));
    // A click on the register already selected reloads the editor from it as well.
    connect(pg.regs, &QListWidget::itemClicked, this,
            ErrorReport::guarded(m_ctx.messages, [this] { LB_Modbus_Regs_Click(); }));

    // Names read by assistive technology; the second slave line only heads the list's columns.
    Accessibility::setCaption(pg.slaves, {pg.slaveCaption[0]});
    Accessibility::setCaption(pg.regs, {pg.regCaption[0], pg.regCaption[1]});
    Accessibility::setCaption(pg.index, {pg.editorCaption[1]});
    Accessibility::setCaption(pg.high, {pg.highCaption[0], pg.highCaption[1]});
    Accessibility::setCaption(pg.low, {pg.lowCaption[0], pg.lowCaption[1]});
}

// Builds the title from catalog text 600 plus up to two counts. Plural::pick chooses one of two
// catalog entries by the count, and arg puts the number in. For example, 0 past-byte registers and
// 2 marked ones append only the marked-count part.
void TFDefineModbusRegs::updateTitle()
{
    // How many registers carry bytes their slave does not have, and how many the device gets at another
    // index or shares: the lists mark each of them.
    const int past = int(PastBytes::find(Lista_DNET_Slave).size());
    const int marked = int(m_registerMarks.size());
    QString title = text(600);
    if (past > 0)
        title += QStringLiteral(" - ") + Plural::pick(m_ctx.catalog, past, 1712, 1485).arg(past);
    if (marked > 0)
        title += QStringLiteral(" - ") + Plural::pick(m_ctx.catalog, marked, 1849, 1848).arg(marked);
    setWindowTitle(title);
}

// m_registerMarks and m_slaveMarks hold indexes into m_valueProblems, so all three are rebuilt
// together and the maps are never left pointing into an older list.
void TFDefineModbusRegs::findValueProblems()
{
    m_valueProblems = ValueProblems::find(Lista_DNET_Slave, m_stateRegister);
    m_registerMarks = ValueProblems::byRegister(m_valueProblems);
    m_slaveMarks = ValueProblems::bySlave(m_valueProblems);
}

// Joins the distinct notes of the given problems in parentheses; for example, two problems with
// the same note give " (note)". Callers pass only map values that exist, so the list is not empty.
QString TFDefineModbusRegs::marksText(const QVector<int> &problems) const
{
    QStringList notes;
    for (const int i : problems) {
        const QString note = ValueProblems::note(m_valueProblems.at(i), m_ctx.catalog);
        if (!notes.contains(note))
            notes.append(note);
    }
    return QStringLiteral(" (") + notes.join(QLatin1String(", ")) + QLatin1Char(')');
}

// Unlike marksText, this keeps one hint per problem, even repeated ones, with one hint per line.
QString TFDefineModbusRegs::marksHint(const QVector<int> &problems) const
{
    QStringList hints;
    for (const int i : problems)
        hints.append(ValueProblems::whatText(m_valueProblems.at(i), m_ctx.catalog));
    return hints.join(QLatin1Char('\n'));
}

// Can run again when the language changes; updateTitle rebuilds the counts in the new language.
void TFDefineModbusRegs::Set_Lang()
{
    updateTitle();
    if (m_undo)
        m_undo->refresh();
    titleDescription()->setText(text(601));
    Btn_OK->setText(text(602));
    Btn_Cancel->setText(text(603));
    Btn_OK->setToolTip(text(656));
    Btn_Cancel->setToolTip(text(657));
    // Every caption and hint below is set for both pages in the same order.
    for (int p : {ModbusMap::Read, ModbusMap::Write}) {
        Page &pg = page(p);
        // The write page's captions follow the read page's 15 entries later, its hints 10 later.
        const int caption = p == ModbusMap::Read ? 606 : 621;
        const int hint = p == ModbusMap::Read ? 636 : 646;
        // Tab index p - 1 matches the build order in the constructor.
        PC_Modbus->setTabText(p - 1, text(p == ModbusMap::Read ? 604 : 605));
        // The fixed layout has no room for a line under the page: the page's direction is its tab's hint.
        PC_Modbus->setTabToolTip(p - 1, MapOverview::pageDirection(p, m_ctx.catalog));
        pg.slaveCaption[0]->setText(text(caption));
        pg.slaveCaption[1]->setText(text(caption + 1));
        pg.regCaption[0]->setText(text(caption + 2));
        pg.regCaption[1]->setText(text(caption + 3));
        pg.editorCaption[0]->setText(text(caption + 4));
        pg.editorCaption[1]->setText(text(caption + 5));
        pg.highCaption[0]->setText(text(caption + 6));
        pg.highCaption[1]->setText(text(caption + 7));
        pg.lowCaption[0]->setText(text(caption + 8));
        pg.lowCaption[1]->setText(text(caption + 9));
        pg.create->setText(text(caption + 10));
        pg.modify->setText(text(caption + 11));
        pg.remove->setText(text(caption + 12));
        pg.copy->setText(text(caption + 13));
        pg.paste->setText(text(caption + 14));
        pg.slaves->setToolTip(text(hint));
        pg.regs->setToolTip(text(hint + 1));
        pg.index->setToolTip(text(hint + 2));
        pg.high->setToolTip(text(hint + 3));
        pg.low->setToolTip(text(hint + 4));
        pg.create->setToolTip(text(hint + 5));
        pg.modify->setToolTip(text(hint + 6));
        pg.remove->setToolTip(text(hint + 7));
        pg.copy->setToolTip(text(hint + 8));
        pg.paste->setToolTip(text(hint + 9));
    }
}

// With no details, the tooltip repeats the status so the whole line can still be read when the
// label cuts it short.
void TFDefineModbusRegs::showStatus(const QString &status, const QString &details)
{
    L_Status->setText(status);
    L_Status->setToolTip(details.isEmpty() ? status : status + QLatin1Char('\n') + details);
    // What assistive technology reads follows the line at once, not only at the next opening.
    Accessibility::update(L_Status, m_ctx.catalog);
}

// m_edits.isSaved is true at the saved state, so undoing every edit closes the dialog without
// asking.
void TFDefineModbusRegs::reject()
{
    // No change is thrown away without a word; back at the saved state (all undone) there is none.
    if (!m_edits.isSaved() && !messages().question(text(448)))
        return;
    DialogBase::reject();
}

// Spontaneous shows come from the window system; shows caused by the program itself trigger
// FormShow.
void TFDefineModbusRegs::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    // A window restored by the window system keeps its edits; only an opening reloads.
    if (!event->spontaneous())
        FormShow();
}

// A slave list beyond its limits is refused before the dialog appears, so FormShow never runs and
// nothing is loaded.
int TFDefineModbusRegs::exec()
{
    const SlaveListLimitFailure refused = checkSlaveListLimits(m_ctx.paths.DnetNetPath);
    if (!refused.ok()) {
        messages().error(refused.message(m_ctx.catalog));
        return QDialog::Rejected;
    }
    return DialogBase::exec();
}

// Reloads everything from the documents and throws away any previous edits and undo history.
void TFDefineModbusRegs::FormShow()
{
    Lista_DNET_Slave.clear();
    // Every opening starts on the read tab.
    PC_Modbus->setCurrentIndex(0);
    // A document that cannot be read is reported and ends the loading there; the dialog still opens.
    const bool slavesRead =
        ErrorReport::run(messages(), [this] { Lista_DNET_Slave.loadSlaves(m_ctx.paths.DnetNetPath); });
    // Registers are read only after the slaves were read; either failure sets m_loadFailed, which
    // makes OK refuse to save.
    const bool registersRead =
        slavesRead && ErrorReport::run(messages(), [this] { Lista_DNET_Slave.loadRegisters(m_ctx.paths.DefRegPath); });
    // m_loadFailed keeps OK from writing a map that was only partly loaded.
    m_loadFailed = !registersRead;
    m_edits.reset();
    m_undo->refresh();
    // The register that shows the slaves' state is compared with the map's indexes as the compile compares it.
    m_stateRegister = ValueProblems::stateRegister(m_ctx.paths.ParGenPath);
    // Runs after the state register is known, because the problems are found with it.
    findValueProblems();
    // What no line of the lists can show: rows of DefReg.xml the map dropped, and the slave list's totals.
    QStringList unshown;
    // The count is shown only when rows were dropped; zero adds nothing.
    if (const int dropped = Lista_DNET_Slave.droppedRows())
        unshown.append(Plural::pick(m_ctx.catalog, dropped, 1851, 1850).arg(dropped));
    // Total problems belong to no single line of the lists, so they appear only in the status.
    for (const ValueProblem &problem : std::as_const(m_valueProblems)) {
        if (problem.kind == ValueProblem::InputTotal || problem.kind == ValueProblem::OutputTotal)
            unshown.append(ValueProblems::line(problem, m_ctx.catalog));
    }
    // With nothing to report the status becomes empty, which also clears the previous opening's
    // text.
    showStatus(unshown.join(QLatin1Char(' ')));
    // The order matters. The slave list ends with no row chosen, so the register lists come out
    // empty, the editor is cleared and the byte choices hold only part 0.
    Aggiorna_Lista_Frame();
    Aggiorna_Lista_ModReg();
    Aggiorna_Green_Fields();
    Aggiorna_Lista_Byte();
}

// Returns -1 when the list has no current row (-1) or the row is not a slave of Lista_DNET_Slave.
// p counts from 1, so page p is m_pages[p - 1].
int TFDefineModbusRegs::selectedSlave(int p) const
{
    const int row = m_pages[p - 1].slaves->currentRow();
    return Lista_DNET_Slave.hasSlave(row) ? row : -1;
}

// Returns -1 as well when no slave is chosen or the row is not a register of that slave on page p.
int TFDefineModbusRegs::selectedRegister(int p) const
{
    const int slave = selectedSlave(p);
    const int row = m_pages[p - 1].regs->currentRow();
    return slave >= 0 && Lista_DNET_Slave.hasRegister(slave, p, row) ? row : -1;
}

// Part 0 has its own text (660); any other part is text 661 followed by its number, for example 3
// gives text 661 plus "3".
QString TFDefineModbusRegs::partText(int part) const
{
    return part != 0 ? text(661) + QString::number(part) : text(660);
}

// Returns highest + 1 names, so a part number indexes its own name; highest 0 gives only part 0's
// name.
QStringList TFDefineModbusRegs::partTexts(int highest) const
{
    QStringList names{text(660)};
    const QString prefix = text(661);
    for (int n = 1; n <= highest; ++n)
        names.append(prefix + QString::number(n));
    return names;
}

// Builds "index; high name; low name;", for example "<index>; <name of part 2>; <name of part
// 0>;".
QString TFDefineModbusRegs::registerLine(const TMod_Reg &reg, const QStringList &partNames) const
{
    // Built in one piece: a slave may list thousands of registers, refilled at every change of slave.
    const auto name = [&](int part) {
        // A part outside the prepared names, for example a negative one, is named one by one
        // through partText.
        return part >= 0 && part < partNames.size() ? partNames.at(part) : partText(part);
    };
    // QStringBuilder's % joins the pieces without intermediate strings.
    return reg.Ind_Mod % QLatin1String("; ") % name(reg.HiPart) % QLatin1String("; ") % name(reg.LoPart) %
           QLatin1Char(';');
}

// The refill leaves no register chosen, so the editor is cleared, and the byte choices are rebuilt
// for the new slave's byte count.
void TFDefineModbusRegs::LB_DeviceNet_Slave_Click()
{
    Aggiorna_Lista_ModReg();
    Aggiorna_Green_Fields();
    Aggiorna_Lista_Byte();
}

// Only the editor depends on the chosen register.
void TFDefineModbusRegs::LB_Modbus_Regs_Click()
{
    Aggiorna_Green_Fields();
}

// Both pages list every slave in the same order; the read page shows Num_Byte_OUT and the write
// page Num_Byte_IN.
void TFDefineModbusRegs::Aggiorna_Lista_Frame()
{
    for (int p : {ModbusMap::Read, ModbusMap::Write}) {
        QListWidget *list = page(p).slaves;
        // Without the blocker, clear and addItems would fire currentRowChanged and run the slave
        // handler halfway through the refill.
        const QSignalBlocker blocker(list);
        list->clear();
        QStringList lines;
        lines.reserve(Lista_DNET_Slave.slaveCount());
        for (const TDNET_Slave &slave : Lista_DNET_Slave.slaves())
            lines.append(slave.ID + QLatin1Char('\t') +
                         QString::number(p == ModbusMap::Read ? slave.Num_Byte_OUT : slave.Num_Byte_IN));
        // A slave the device gets at another node address, or at one another slave has.
        for (auto it = m_slaveMarks.constBegin(); it != m_slaveMarks.constEnd(); ++it)
            lines[it.key()] += marksText(it.value());
        // The marks are appended before addItems, so each item is created with its full text.
        list->addItems(lines);
        for (auto it = m_slaveMarks.constBegin(); it != m_slaveMarks.constEnd(); ++it) {
            // m_slaveMarks keys are slave rows, the same rows the list was just filled with.
            QListWidgetItem *item = list->item(it.key());
            item->setForeground(QColor(176, 0, 0));
            item->setToolTip(marksHint(it.value()));
        }
        // The refill always ends with no slave chosen on either page.
        list->setCurrentRow(-1);
    }
}

// Refills each page's registers for the slave chosen on that page; a page with no slave keeps an
// empty list.
void TFDefineModbusRegs::Aggiorna_Lista_ModReg()
{
    // Every change of the map passes here: the marks follow it.
    findValueProblems();
    for (int p : {ModbusMap::Read, ModbusMap::Write}) {
        QListWidget *list = page(p).regs;
        const QSignalBlocker blocker(list);
        list->clear();
        const int slave = selectedSlave(p);
        if (slave < 0)
            continue;
        const QVector<TMod_Reg> &regs = Lista_DNET_Slave.registers(slave, p);
        // Part names once per list rather than once per line; a document edited elsewhere may hold parts
        // beyond the slave's bytes, so the names cover the highest part any register holds.
        int highestPart = 0;
        for (const TMod_Reg &reg : regs)
            highestPart = std::max({highestPart, reg.HiPart, reg.LoPart});
        const QStringList partNames = partTexts(highestPart);
        // Parts run from 0 to the byte count, so a part equal to bytes is valid; for example, with
        // 4 bytes a part of 5 is marked as past the slave's bytes.
        const int bytes = Lista_DNET_Slave.byteCount(slave, p);
        QStringList lines;
        lines.reserve(regs.size());
        QVector<int> past;
        QVector<int> marked;
        for (int r = 0; r < regs.size(); ++r) {
            const TMod_Reg &reg = regs.at(r);
            lines.append(registerLine(reg, partNames));
            if (reg.HiPart > bytes || reg.LoPart > bytes) {
                past.append(r);
                lines.last() += text(1484);
            }
            // Marks are looked up by page, slave and row, the key ValueProblems builds.
            const auto it = m_registerMarks.constFind(ValueProblems::registerKey(p, slave, r));
            if (it != m_registerMarks.constEnd()) {
                marked.append(r);
                lines.last() += marksText(it.value());
            }
        }
        // The mark would run past the narrow list's edge: a list holding one wraps its lines, which
        // needs each line measured (a list without one keeps the quicker uniform lines).
        const bool anyMark = !past.isEmpty() || !marked.isEmpty();
        // Uniform sizes would give every line the first line's height, which wrapped lines do not
        // have.
        list->setUniformItemSizes(!anyMark);
        list->setWordWrap(anyMark);
        list->addItems(lines);
        for (const int row : past) {
            QListWidgetItem *item = list->item(row);
            item->setForeground(QColor(176, 0, 0));
            item->setToolTip(text(1506));
        }
        for (const int row : marked) {
            QListWidgetItem *item = list->item(row);
            item->setForeground(QColor(176, 0, 0));
            const QString hint = marksHint(m_registerMarks.value(ValueProblems::registerKey(p, slave, row)));
            // A line both past its bytes and marked keeps both tooltips, the past-bytes one first.
            item->setToolTip(item->toolTip().isEmpty() ? hint : item->toolTip() + QLatin1Char('\n') + hint);
        }
        // No register stays chosen after a refill.
        list->setCurrentRow(-1);
    }
    // The counts in the title follow every refill.
    updateTitle();
}

// Loads each page's editor from its chosen register, or clears it when none is chosen.
void TFDefineModbusRegs::Aggiorna_Green_Fields()
{
    for (int p : {ModbusMap::Read, ModbusMap::Write}) {
        Page &pg = page(p);
        const int slave = selectedSlave(p);
        const int reg = selectedRegister(p);
        if (slave >= 0 && reg >= 0) {
            const TMod_Reg &stored = Lista_DNET_Slave.registers(slave, p).at(reg);
            pg.index->setText(stored.Ind_Mod);
            // A part beyond the slave's bytes (a document edited elsewhere) leaves the list without a choice.
            pg.high->setCurrentIndex(stored.HiPart < pg.high->count() ? stored.HiPart : -1);
            pg.low->setCurrentIndex(stored.LoPart < pg.low->count() ? stored.LoPart : -1);
        } else {
            pg.index->clear();
            pg.high->setCurrentIndex(0);
            pg.low->setCurrentIndex(0);
        }
    }
}

// For example, a slave with 4 bytes gives 5 entries (part 0 to part 4); with no slave, only part
// 0.
void TFDefineModbusRegs::Aggiorna_Lista_Byte()
{
    for (int p : {ModbusMap::Read, ModbusMap::Write}) {
        Page &pg = page(p);
        const int slave = selectedSlave(p);
        // Every refill puts both boxes back on part 0, whatever they showed before.
        const QStringList entries = partTexts(slave >= 0 ? Lista_DNET_Slave.byteCount(slave, p) : 0);
        for (QComboBox *box : {pg.high, pg.low}) {
            const QSignalBlocker blocker(box);
            box->clear();
            box->addItems(entries);
            box->setCurrentIndex(0);
        }
    }
}

// position is -1 for a new register, otherwise the row being changed. checkRegister returns 0 when
// the values are accepted, or else the catalog number of the error message, which is shown;
// nothing is recorded then.
std::optional<TMod_Reg> TFDefineModbusRegs::editorRegister(int p, int slave, int position)
{
    const Page &pg = page(p);
    TMod_Reg reg;
    reg.Ind_Mod = pg.index->text();
    reg.HiPart = pg.high->currentIndex();
    // currentIndex is -1 when a box has no choice, for example after pasting a part this slave
    // lacks.
    reg.LoPart = pg.low->currentIndex();
    if (const int failure = Lista_DNET_Slave.checkRegister(slave, p, position, reg.Ind_Mod, reg.HiPart, reg.LoPart)) {
        messages().error(text(failure));
        return std::nullopt;
    }
    return reg;
}

// Needs a chosen slave; the new register goes into the undo history and the lists are refilled.
void TFDefineModbusRegs::Add_Mod_Reg(int p)
{
    const int slave = selectedSlave(p);
    if (slave < 0)
        return;
    if (const auto reg = editorRegister(p, slave, -1)) {
        m_edits.create(slave, p, *reg);
        Aggiorna_Lista_ModReg();
        m_undo->refresh();
    }
}

// Needs both a chosen slave and a chosen register; the checked editor values replace that
// register.
void TFDefineModbusRegs::Modify_Mod_Reg(int p)
{
    const int slave = selectedSlave(p);
    const int position = selectedRegister(p);
    if (slave < 0 || position < 0)
        return;
    if (const auto reg = editorRegister(p, slave, position)) {
        m_edits.modify(slave, p, position, *reg);
        Aggiorna_Lista_ModReg();
        m_undo->refresh();
    }
}

// Removes the chosen register without asking; undo can bring it back.
void TFDefineModbusRegs::Delete_Mod_Reg(int p)
{
    const int slave = selectedSlave(p);
    const int position = selectedRegister(p);
    if (slave < 0 || position < 0)
        return;
    m_edits.remove(slave, p, position);
    Aggiorna_Lista_ModReg();
    m_undo->refresh();
}

// The lists are refilled before the place is shown, so the row being chosen exists in the refilled
// list.
void TFDefineModbusRegs::undoStep(bool redo)
{
    const MapEdits::Place place = redo ? m_edits.redo() : m_edits.undo();
    Aggiorna_Lista_ModReg();
    showPlace(place);
}

// Any page value other than read or write leaves the view as it is.
void TFDefineModbusRegs::showPlace(const MapEdits::Place &place)
{
    if (place.page != ModbusMap::Read && place.page != ModbusMap::Write)
        return;
    PC_Modbus->setCurrentIndex(place.page - 1);
    Page &pg = page(place.page);
    if (pg.slaves->currentRow() != place.slave)
        pg.slaves->setCurrentRow(place.slave); // refreshes the lists as a click does
    pg.slaves->scrollToItem(pg.slaves->currentItem());
    // The register at the place, or none when the step took the last ones away: the editor always
    // describes the register the list marks.
    pg.regs->setCurrentRow(selectedSlave(place.page) >= 0 &&
                                   Lista_DNET_Slave.hasRegister(place.slave, place.page, place.position)
                               ? place.position
                               : -1);
    if (pg.regs->currentItem())
        pg.regs->scrollToItem(pg.regs->currentItem());
    Aggiorna_Green_Fields();
}

// ACopy_Ind_Mod, ACopy_HiPort and ACopy_LoPort are shared by both pages, so a register copied on
// one page can be pasted on the other. FormShow does not clear them.
void TFDefineModbusRegs::Copy_Mod_Reg(int p)
{
    const int slave = selectedSlave(p);
    const int position = selectedRegister(p);
    if (slave < 0 || position < 0)
        return;
    const TMod_Reg &reg = Lista_DNET_Slave.registers(slave, p).at(position);
    ACopy_Ind_Mod = reg.Ind_Mod;
    ACopy_HiPort = reg.HiPart;
    ACopy_LoPort = reg.LoPart;
}

// Paste fills only the editor; nothing enters the map until Create or Modify accepts the values.
void TFDefineModbusRegs::Paste_Mod_Reg(int p)
{
    Page &pg = page(p);
    pg.index->setText(ACopy_Ind_Mod);
    // A byte number the slave does not have leaves the list without a choice; Create and Modify refuse that.
    pg.high->setCurrentIndex(ACopy_HiPort >= 0 && ACopy_HiPort < pg.high->count() ? ACopy_HiPort : -1);
    pg.low->setCurrentIndex(ACopy_LoPort >= 0 && ACopy_LoPort < pg.low->count() ? ACopy_LoPort : -1);
}

// Refuses to save after a failed load, and asks before saving registers whose parts lie past their
// slave's bytes.
void TFDefineModbusRegs::Btn_OKClick()
{
    if (m_loadFailed) {
        messages().error(text(663));
        return;
    }
    const QVector<RegisterPastBytes> past = PastBytes::find(Lista_DNET_Slave);
    if (!past.isEmpty() &&
        !messages().question(PastBytes::warning(past, m_ctx.catalog) + QStringLiteral("\n\n") + text(1486)))
        return;
    {
        // The lock lasts only for the write, so it is released before accept closes the dialog.
        const ConfigurationLock lock(m_ctx.paths.ProjectFolder, ConfigurationLock::MapChange);
        Lista_DNET_Slave.saveRegisters(m_ctx.paths.DefRegPath);
    }
    // Marks the current state as saved in m_edits.
    m_edits.setSaved();
    accept();
}
