/*
 * Edits the ParGen document: DeviceNet master settings and Modbus TCP slave network settings, in
 * two foldable group boxes at fixed pixel positions. FormCreate builds the widgets and undo
 * controls, and each showEvent reloads the document into the fields and gives the edit history a
 * new start. Edits set Is_Change and become one step in m_edits when a field is left, a baud rate
 * chosen or the check box clicked; undo and redo write a recorded state back into the fields. OK
 * checks the values with the free Controllo_Dati, saves and marks the state saved, and closing
 * unsaved asks first. RePosition_Objects_917 stacks the groups and buttons and sizes the window
 * after every fold.
 */
#include "TFParGen.h"

#include "Accessibility.h"
#include "UndoControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Design geometry in pixels: the fixed client width, where the group boxes sit, and the height of
// a folded group. The margins below size the boxes and window around their contents.
constexpr int ClientWidth = 312;
constexpr int GroupLeft = 8;
constexpr int GroupWidth = 296;
constexpr int FirstGroupTop = 70;
constexpr int GroupGap = 6;
constexpr int FoldedHeight = 26;
constexpr int GroupBottomMargin = 15;
constexpr int ButtonGap = 13;
constexpr int WindowBottomMargin = 54;

// Lower edge in the parent's coordinates; used to stack each box below the one above it.
int bottomOf(const QWidget *w)
{
    return w->y() + w->height();
}

} // namespace

TFParGen::TFParGen(AppContext &context, QWidget *parent)
    : DialogBase(context, parent)
{
    setObjectName(QStringLiteral("TFParGen"));
    FormCreate();
}

// The fields outlive this part of the window: one that loses the focus while the window goes would
// otherwise record its text into a window already half destroyed.
TFParGen::~TFParGen()
{
    // Dropping every connection from the line edits to this window removes the lambdas made in
    // makeField, so a late editingFinished can no longer reach recordFields.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->disconnect(this);
}

QLineEdit *TFParGen::makeField(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    // Any text change, typed or set by fillFields, marks the window changed; FormShow clears the
    // mark after loading.
    connect(field, &QLineEdit::textChanged, this, [this] { Is_Change = true; });
    // Typing is one step once the field is left; until then Undo takes it back as well.
    connect(field, &QLineEdit::textEdited, this, [this] { m_undo->refresh(); });
    // A step is recorded when the field loses focus or Enter is pressed.
    connect(field, &QLineEdit::editingFinished, this, [this] { recordFields(); });
    return field;
}

// Four 44-pixel fields 56 pixels apart, named prefix1 to prefix4. For i = 2 the field starts at 16
// + 112 = 128, and its dot sits at 174, 8 pixels wide, in the gap before the next field at 184.
void TFParGen::makeAddressRow(QWidget *parent, const char *prefix, int top, std::array<QLineEdit *, 4> &fields)
{
    for (int i = 0; i < 4; ++i) {
        const int left = 16 + i * 56;
        fields[i] = makeField(parent, QLatin1String(prefix) + QString::number(i + 1), QRect(left, top, 44, 21));
        m_dotChain->append(fields[i]);
        if (i < 3) {
            QLabel *dot =
                makeLabel(parent, QStringLiteral("L_Dot_%1%2").arg(QLatin1String(prefix), QString::number(i + 1)),
                          QRect(left + 46, top, 8, 21));
            dot->setText(QStringLiteral("."));
            dot->setAlignment(Qt::AlignCenter);
        }
    }
}

// Both buttons share one spot; Collapse_Expand_Creation and the fold handlers keep exactly one of
// them visible.
void TFParGen::makeGroupButtons(Group &group, const QString &name)
{
    group.collapse = new QToolButton(group.box);
    group.collapse->setObjectName(QStringLiteral("Btn_") + name + QStringLiteral("_Collapse"));
    group.collapse->setArrowType(Qt::UpArrow);
    group.expand = new QToolButton(group.box);
    group.expand->setObjectName(QStringLiteral("Btn_") + name + QStringLiteral("_Expand"));
    group.expand->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {group.collapse, group.expand}) {
        b->setGeometry(280, 10, 11, 11);
        // Out of the Tab order, so the fold buttons are reached only with the mouse.
        b->setFocusPolicy(Qt::NoFocus);
    }
    // The Group is one of the window's own members, so the pointer held by the lambdas lives as
    // long as the window.
    Group *g = &group;
    connect(group.collapse, &QToolButton::clicked, this, [this, g] { Btn_GB_Collapse(*g); });
    connect(group.expand, &QToolButton::clicked, this, [this, g] { Btn_GB_Expande(*g); });
}

void TFParGen::FormCreate()
{
    makeTitleBand(ClientWidth);

    // DeviceNet Master group, design positions.
    m_dnetGroup.box = new QGroupBox(this);
    m_dnetGroup.box->setObjectName(QStringLiteral("GB_DeviceNet_Master"));
    // Points at the window's visibility flag, so the fold handlers and RePosition_Objects_917 read
    // and write the same bool.
    m_dnetGroup.expanded = &GB_DeviceNet_Master_Visible;
    QGroupBox *dnet = m_dnetGroup.box;
    // This height is the design value; RePosition_Objects_917 recomputes it from the last field.
    dnet->setGeometry(GroupLeft, FirstGroupTop, GroupWidth, 125);
    L_ID_DNET_Master = makeLabel(dnet, QStringLiteral("L_ID_DNET_Master"), QRect(16, 22, 140, 17));
    E_ID_DNET_Master = makeField(dnet, QStringLiteral("E_ID_DNET_Master"), QRect(170, 20, 60, 21));
    L_Baud_DNET_Master = makeLabel(dnet, QStringLiteral("L_Baud_DNET_Master"), QRect(16, 57, 140, 17));
    CB_Baud_DNET_Master = new QComboBox(dnet);
    CB_Baud_DNET_Master->setObjectName(QStringLiteral("CB_Baud_DNET_Master"));
    CB_Baud_DNET_Master->setGeometry(170, 54, 80, 22);
    CB_Baud_DNET_Master->addItems({QStringLiteral("125K"), QStringLiteral("250K"), QStringLiteral("500K")});
    // Any index change marks the window changed, but only a user's choice (activated) records a
    // step, so fillFields' setCurrentIndex adds nothing to the history.
    connect(CB_Baud_DNET_Master, &QComboBox::currentIndexChanged, this, [this] { Is_Change = true; });
    connect(CB_Baud_DNET_Master, &QComboBox::activated, this, [this] { recordFields(); });
    L_DNET_Master_Interscan_Delay =
        makeLabel(dnet, QStringLiteral("L_DNET_Master_Interscan_Delay"), QRect(16, 91, 150, 17));
    E_DNET_Master_Interscan_Delay =
        makeField(dnet, QStringLiteral("E_DNET_Master_Interscan_Delay"), QRect(170, 89, 60, 21));
    // Only the first row reaches into the FoldedHeight band; the other children fall outside the
    // shrunk box and are clipped, so only this row has to be hidden when folding.
    m_dnetGroup.firstRow = {L_ID_DNET_Master, E_ID_DNET_Master};
    makeGroupButtons(m_dnetGroup, QStringLiteral("GB_DeviceNet_Master"));

    // Modbus TCP Slave group, design positions.
    m_modbusGroup.box = new QGroupBox(this);
    m_modbusGroup.box->setObjectName(QStringLiteral("GB_Modbus_TCP_Slave"));
    m_modbusGroup.expanded = &GB_Modbus_TCP_Slave_Visible;
    QGroupBox *modbus = m_modbusGroup.box;
    modbus->setGeometry(GroupLeft, 201, GroupWidth, 258);
    L_IP = makeLabel(modbus, QStringLiteral("L_IP"), QRect(16, 18, 200, 17));
    makeAddressRow(modbus, "E_IP", 36, E_IP);
    L_SM = makeLabel(modbus, QStringLiteral("L_SM"), QRect(16, 62, 200, 17));
    makeAddressRow(modbus, "E_SM", 80, E_SM);
    CB_ModTCPs_EN_GAT = new QCheckBox(modbus);
    CB_ModTCPs_EN_GAT->setObjectName(QStringLiteral("CB_ModTCPs_EN_GAT"));
    CB_ModTCPs_EN_GAT->setGeometry(16, 106, 200, 19);
    // A click is a whole edit, so it is recorded at once instead of waiting for focus to leave.
    connect(CB_ModTCPs_EN_GAT, &QCheckBox::clicked, this, [this] {
        Is_Change = true;
        recordFields();
    });
    makeAddressRow(modbus, "E_GAT", 126, E_GAT);
    L_PORT = makeLabel(modbus, QStringLiteral("L_PORT"), QRect(16, 160, 150, 17));
    E_PORT = makeField(modbus, QStringLiteral("E_PORT"), QRect(200, 158, 70, 21));
    L_State_DN = makeLabel(modbus, QStringLiteral("L_State_DN"), QRect(16, 198, 260, 17));
    E_State_DN = makeField(modbus, QStringLiteral("E_State_DN"), QRect(200, 222, 70, 21));
    m_modbusGroup.firstRow = {L_IP};
    makeGroupButtons(m_modbusGroup, QStringLiteral("GB_Modbus_TCP_Slave"));

    // Only the x positions are final; RePosition_Objects_917 moves both buttons below the lower
    // group.
    Btn_OK = makeButton(this, QStringLiteral("Btn_OK"), QRect(40, 472, 110, 28));
    Btn_Cancel = makeButton(this, QStringLiteral("Btn_Cancel"), QRect(162, 472, 110, 28));
    onClick(Btn_OK, [this] { Btn_OKClick(); });
    onClick(Btn_Cancel, [this] { Btn_CancelClick(); });

    UndoControls::Editor editor;
    editor.commit = [this] { recordFields(); };
    // Undo is offered while the fields differ from the last record, even with an empty history.
    // Redo is offered only when nothing is pending.
    editor.canUndo = [this] { return m_edits.canUndo() || m_edits.pending(fieldValues()); };
    editor.canRedo = [this] { return m_edits.canRedo() && !m_edits.pending(fieldValues()); };
    // A pending, unrecorded edit is named as a value step.
    editor.undoName = [this] { return m_edits.pending(fieldValues()) ? ParGenEdits::ValueStep : m_edits.undoName(); };
    editor.redoName = [this] { return m_edits.redoName(); };
    editor.undo = [this] { undoStep(false); };
    editor.redo = [this] { undoStep(true); };
    m_undo = new UndoControls(*this, m_ctx, editor);

    // Names read by assistive technology: the labels beside the fields, the group of each fold button.
    L_ID_DNET_Master->setBuddy(E_ID_DNET_Master);
    L_Baud_DNET_Master->setBuddy(CB_Baud_DNET_Master);
    L_DNET_Master_Interscan_Delay->setBuddy(E_DNET_Master_Interscan_Delay);
    Accessibility::setRowCaption({E_IP.begin(), E_IP.end()}, L_IP);
    Accessibility::setRowCaption({E_SM.begin(), E_SM.end()}, L_SM);
    Accessibility::setRowCaption({E_GAT.begin(), E_GAT.end()}, CB_ModTCPs_EN_GAT);
    L_PORT->setBuddy(E_PORT);
    L_State_DN->setBuddy(E_State_DN);
    for (Group *g : {&m_dnetGroup, &m_modbusGroup}) {
        Accessibility::setContext(g->collapse, g->box);
        Accessibility::setContext(g->expand, g->box);
    }

    // The flags must be set before Move_GroupBoxs reads them, and Set_Lang comes last, once every
    // widget exists.
    Collapse_Expand_Creation();
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::Set_Lang()
{
    setWindowTitle(text(400));
    if (m_undo)
        m_undo->refresh();
    titleDescription()->setText(text(401));
    Btn_OK->setText(text(402));
    Btn_OK->setToolTip(text(486));
    Btn_Cancel->setText(text(403));
    Btn_Cancel->setToolTip(text(487));
    m_dnetGroup.box->setTitle(text(404));
    L_ID_DNET_Master->setText(text(405));
    E_ID_DNET_Master->setToolTip(text(449));
    L_Baud_DNET_Master->setText(text(406));
    CB_Baud_DNET_Master->setToolTip(text(450));
    L_DNET_Master_Interscan_Delay->setText(text(497));
    E_DNET_Master_Interscan_Delay->setToolTip(text(498));
    m_modbusGroup.box->setTitle(text(407));
    L_IP->setText(text(408));
    L_SM->setText(text(409));
    CB_ModTCPs_EN_GAT->setText(text(410));
    CB_ModTCPs_EN_GAT->setToolTip(text(459));
    for (int i = 0; i < 4; ++i) {
        E_IP[i]->setToolTip(text(451 + i));
        E_SM[i]->setToolTip(text(455 + i));
        E_GAT[i]->setToolTip(text(460 + i));
    }
    L_PORT->setText(text(411));
    E_PORT->setToolTip(text(464));
    L_State_DN->setText(text(412));
    E_State_DN->setToolTip(text(465));
    for (Group *g : {&m_dnetGroup, &m_modbusGroup}) {
        g->collapse->setToolTip(text(418));
        g->expand->setToolTip(text(419));
    }
}

void TFParGen::Collapse_Expand_Creation()
{
    for (Group *g : {&m_dnetGroup, &m_modbusGroup}) {
        *g->expanded = true;
        g->collapse->show();
        g->expand->hide();
    }
}

// The explicit height stays because the flag is now false and RePosition_Objects_917 resizes only
// expanded boxes.
void TFParGen::Btn_GB_Collapse(Group &group)
{
    group.box->resize(GroupWidth, FoldedHeight);
    for (QWidget *w : std::as_const(group.firstRow))
        w->hide();
    group.collapse->hide();
    group.expand->show();
    *group.expanded = false;
    Move_GroupBoxs();
}

// No height is set here: Move_GroupBoxs sizes the box from its last field once the flag is true.
void TFParGen::Btn_GB_Expande(Group &group)
{
    for (QWidget *w : std::as_const(group.firstRow))
        w->show();
    group.collapse->show();
    group.expand->hide();
    *group.expanded = true;
    Move_GroupBoxs();
}

void TFParGen::Move_GroupBoxs()
{
    RePosition_Objects_917();
}

void TFParGen::RePosition_Objects_917()
{
    QGroupBox *dnet = m_dnetGroup.box;
    QGroupBox *modbus = m_modbusGroup.box;
    dnet->move(GroupLeft, FirstGroupTop);
    dnet->show();
    // With the design positions, the interscan field ends at 89 + 21 = 110, plus 15 gives 125. The
    // Modbus box then starts at 70 + 125 + 6 = 201, ends at 201 + 222 + 21 + 15 = 459, the buttons
    // go to 472, and the client height is 513.
    if (GB_DeviceNet_Master_Visible)
        dnet->resize(GroupWidth, bottomOf(E_DNET_Master_Interscan_Delay) + GroupBottomMargin);
    modbus->move(GroupLeft, bottomOf(dnet) + GroupGap);
    modbus->show();
    if (GB_Modbus_TCP_Slave_Visible)
        modbus->resize(GroupWidth, bottomOf(E_State_DN) + GroupBottomMargin);
    const int buttonsTop = bottomOf(modbus) + ButtonGap;
    Btn_OK->move(Btn_OK->x(), buttonsTop);
    Btn_Cancel->move(Btn_Cancel->x(), buttonsTop);
    setFixedClientSize(ClientWidth, bottomOf(modbus) + WindowBottomMargin);
}

void TFParGen::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    // Each show reloads the document, so a reopened window starts from the saved file rather than
    // from earlier edits.
    centreOnScreen();
    FormShow();
    FormActivate();
}

void TFParGen::FormShow()
{
    // Values are read whole before any field changes: after an unreadable document the fields keep
    // what they showed, and Is_Change stays as it was.
    ErrorReport::run(messages(), [this] {
        const ParGenValues values = ParGenDocument::load(m_ctx.paths.ParGenPath);
        fillFields(values);
        Is_Change = false;
        // The loaded state becomes the edit history's starting point.
        m_edits.loaded(fieldValues());
    });
    m_undo->refresh();
}

void TFParGen::FormActivate()
{
    // If the frame's top is above the screen's top, for example -10 on a screen starting at 0, the
    // window moves down to 0 and the title bar stays reachable.
    if (const QScreen *s = screen())
        if (frameGeometry().top() < s->geometry().top())
            move(x(), s->geometry().top());
}

void TFParGen::fillFields(const ParGenValues &v)
{
    // The device type has no field; it is kept here so that fieldValues writes it back unchanged.
    m_deviceType = v.Device_Type;
    E_ID_DNET_Master->setText(v.DNET_DEV_ID);
    m_storedBaud = v.DNET_BAUD;
    // A stored baud index outside the list, such as 7, leaves the combo empty, but m_storedBaud
    // keeps 7, so fieldValues returns it unchanged.
    CB_Baud_DNET_Master->setCurrentIndex(v.DNET_BAUD >= 0 && v.DNET_BAUD < CB_Baud_DNET_Master->count() ? v.DNET_BAUD
                                                                                                        : -1);
    E_DNET_Master_Interscan_Delay->setText(v.DNET_INTERSCAN_DELAY);
    for (int i = 0; i < 4; ++i) {
        E_IP[i]->setText(v.MTCPs_IP[i]);
        E_SM[i]->setText(v.MTCPs_SUB[i]);
        E_GAT[i]->setText(v.MTCPs_GAT[i]);
    }
    CB_ModTCPs_EN_GAT->setChecked(v.MTCPs_EN_GAT);
    E_PORT->setText(v.MTCPs_PORT);
    E_State_DN->setText(v.MTCPs_DN_State);
}

ParGenValues TFParGen::fieldValues() const
{
    ParGenValues v;
    v.Device_Type = m_deviceType;
    v.DNET_DEV_ID = E_ID_DNET_Master->text();
    v.DNET_BAUD = CB_Baud_DNET_Master->currentIndex() >= 0 ? CB_Baud_DNET_Master->currentIndex() : m_storedBaud;
    v.DNET_INTERSCAN_DELAY = E_DNET_Master_Interscan_Delay->text();
    for (int i = 0; i < 4; ++i) {
        v.MTCPs_IP[i] = E_IP[i]->text();
        v.MTCPs_SUB[i] = E_SM[i]->text();
        v.MTCPs_GAT[i] = E_GAT[i]->text();
    }
    v.MTCPs_EN_GAT = CB_ModTCPs_EN_GAT->isChecked();
    v.MTCPs_PORT = E_PORT->text();
    v.MTCPs_DN_State = E_State_DN->text();
    return v;
}

bool TFParGen::Controllo_Dati()
{
    // The free function returns 0 for valid values and otherwise the catalog number of the message
    // to show.
    const int failure = ::Controllo_Dati(fieldValues());
    if (failure == 0)
        return true;
    messages().error(text(failure));
    return false;
}

void TFParGen::Btn_OKClick()
{
    if (!Controllo_Dati())
        return;
    // A failed save throws: the general error report shows it and the dialog stays open.
    ParGenDocument::save(fieldValues(), m_ctx.paths.ParGenPath);
    // Recorded before setSaved so the saved mark sits on the state actually written.
    recordFields();
    m_edits.setSaved();
    accept();
}

void TFParGen::Btn_CancelClick()
{
    reject();
}

void TFParGen::reject()
{
    // Cancel, Escape and the close button all come here. A pending edit is recorded first so that
    // isSaved judges the fields as they stand.
    recordFields();
    // No change is thrown away without a word; back at the saved state (all undone) there is none.
    if (!m_edits.isSaved() && !messages().question(text(448)))
        return;
    DialogBase::reject();
}

void TFParGen::recordFields()
{
    // The undo controls refresh only when record reports a new step.
    if (m_edits.record(fieldValues()))
        m_undo->refresh();
}

void TFParGen::undoStep(bool redo)
{
    // Writing the values back also sets Is_Change through the fields' textChanged.
    fillFields(redo ? m_edits.redo() : m_edits.undo());
}
