/*
 * Builds the update dialog from fixed-height panels stacked under a title band. On each
 * non-spontaneous show, FormShow shows either the IP address panel or the serial panel, lays the
 * panels out and restores the update option and Read Back kept in the context. Btn_UpdateClick
 * then takes one of two paths. Over serial it starts the serial updater with arguments at once.
 * Over Ethernet it first runs the echo test, and only after a reply does it store the address,
 * write the job file and start the Ethernet updater. m_echoRunning blocks a second click while the
 * test runs, and m_lastLaunch records what the last start came to.
 */
#include "TFBoot.h"

#include "Accessibility.h"
#include "ButtonIcons.h"
#include "UserInputDiscarder.h"
#include "base/AppError.h"
#include "base/SplitIpAddress.h"
#include "documents/ParGenDocument.h"
#include "update/EchoTest.h"
#include "update/UpdateJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QThread>

namespace {
// The client height is the sum of the panels shown: 69 + 80 + 72 + 40 = 261 over Ethernet, and 69
// + 51 + 72 + 40 = 232 over serial.
constexpr int ClientWidth = 449;
constexpr int TitleHeight = 69;
constexpr int AddressHeight = 80;
constexpr int SerialHeight = 51;
constexpr int OptionsHeight = 72;
constexpr int ButtonHeight = 40;

// The static timer starts on the first call, so the values count milliseconds from then; both the
// launch wait and the echo test take this function as their clock.
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Only the size is set here; FormShow moves each panel to its place on every showing.
QWidget *makePanel(QWidget *parent, const QString &name, int height)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->resize(ClientWidth, height);
    return panel;
}

} // namespace

TFBoot::TFBoot(AppContext &context, QWidget *parent)
    : DialogBase(context, parent)
{
    setObjectName(QStringLiteral("TFBoot"));
    // The launch wait measures its limit with the same monotonic clock as the echo test.
    m_launchWait.nowMs = monotonicMs;
    // The windows repaint while an updater runs, so the desktop does not take the program for
    // hung; the input that arrives meanwhile is delivered here and thrown away (startUpdater).
    m_launchWait.pause = [](int ms) {
        // Sleeps in the calling thread, then handles pending events, so each pause still lets the
        // windows repaint.
        QThread::msleep(ulong(ms));
        QCoreApplication::processEvents();
    };
    FormCreate();
    Set_Lang();
}

void TFBoot::FormCreate()
{
    P_Title = makeTitleBand(ClientWidth);

    P_IP_Address = makePanel(this, QStringLiteral("P_IP_Address"), AddressHeight);
    L_IP_Address = makeLabel(P_IP_Address, QStringLiteral("L_IP_Address"), QRect(16, 4, 400, 16));
    // The edits sit at x = 16, 68, 120 and 172, each 41 wide; the dots at 60, 112 and 164 fill the
    // gaps between them.
    for (int i = 0; i < 4; ++i) {
        E_IP[i] = new QLineEdit(QStringLiteral("0"), P_IP_Address);
        E_IP[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        E_IP[i]->setGeometry(16 + i * 52, 22, 41, 21);
        // The edits join the chain in order, which is the order in which a typed "." moves from
        // one edit to the next.
        m_addressChain->append(E_IP[i]);
        if (i < 3) {
            QLabel *point =
                makeLabel(P_IP_Address, QStringLiteral("L_Point%1").arg(i + 1), QRect(16 + i * 52 + 44, 22, 6, 21));
            point->setText(QStringLiteral("."));
        }
    }
    // Its text is filled in by FormShow from the configuration's settings, each time the dialog is
    // shown.
    L_Address_After = makeLabel(P_IP_Address, QStringLiteral("L_Address_After"), QRect(16, 46, 420, 30));
    L_Address_After->setWordWrap(true);
    L_Address_After->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    P_Serial = makePanel(this, QStringLiteral("P_Serial"), SerialHeight);
    L_COM_Port = makeLabel(P_Serial, QStringLiteral("L_COM_Port"), QRect(16, 4, 400, 16));
    CB_COM_Port = new QComboBox(P_Serial);
    CB_COM_Port->setObjectName(QStringLiteral("CB_COM_Port"));
    CB_COM_Port->setEditable(false);
    CB_COM_Port->setGeometry(16, 22, 180, 22);
    Btn_COM_List = makeButton(P_Serial, QStringLiteral("Btn_COM_List"), QRect(202, 20, 26, 26));
    Btn_COM_List->setIcon(ButtonIcons::icon(ButtonIcons::Picture::Refresh));
    onClick(Btn_COM_List, [this] { Btn_COM_ListClick(); });

    P_Options = makePanel(this, QStringLiteral("P_Options"), OptionsHeight);
    L_Update_Option = makeLabel(P_Options, QStringLiteral("L_Update_Option"), QRect(16, 4, 400, 16));
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setEditable(false);
    CB_Update_Options->setGeometry(16, 22, 212, 22);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->setGeometry(16, 48, 300, 18);

    P_Button = makePanel(this, QStringLiteral("P_Button"), ButtonHeight);
    Btn_Cancel = makeButton(P_Button, QStringLiteral("Btn_Cancel"), QRect(16, 6, 120, 28));
    Btn_Cancel->setIcon(ButtonIcons::icon(ButtonIcons::Picture::Cancel));
    // Cancel only rejects the dialog; nothing is remembered from it.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Btn_Update = makeButton(P_Button, QStringLiteral("Btn_Update"), QRect(243, 6, 190, 28));
    Btn_Update->setIcon(ButtonIcons::icon(ButtonIcons::Picture::Update));
    onClick(Btn_Update, [this] { Btn_UpdateClick(); });

    // Names read by assistive technology.
    Accessibility::setRowCaption({E_IP[0], E_IP[1], E_IP[2], E_IP[3]}, L_IP_Address);
    L_COM_Port->setBuddy(CB_COM_Port);
    L_Update_Option->setBuddy(CB_Update_Options);
}

void TFBoot::Set_Lang()
{
    // Form_Type 1 picks the Ethernet title and description, and any other value the serial ones.
    const bool ethernet = Form_Type == 1;
    setWindowTitle(text(ethernet ? 1002 : 1000));
    titleDescription()->setText(text(ethernet ? 1003 : 1001));
    // The field holds the address the device answers at now (the last update's); the settings' own
    // address is the one it takes with the update: both are named, so that neither looks like a slip.
    L_IP_Address->setText(text(2087));
    L_COM_Port->setText(text(1007));
    L_Update_Option->setText(text(1014));
    // Refilling the list resets the current option to the first. FormShow calls Set_Lang before it
    // restores LastUpdateOption, so that the remembered choice is not lost.
    CB_Update_Options->clear();
    CB_Update_Options->addItems({text(1015), text(1016), text(1017)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(text(1018));
    Btn_Cancel->setText(text(1019));
    Btn_Update->setText(text(1020));
    // The four address parts take tooltips 1021 to 1024 in order.
    for (int i = 0; i < 4; ++i)
        E_IP[i]->setToolTip(text(1021 + i));
    CB_COM_Port->setToolTip(text(1025));
    Btn_COM_List->setToolTip(text(1027));
    CB_Update_Options->setToolTip(text(1032));
    CB_Update_Option_Read_Back->setToolTip(text(1033));
    Btn_Cancel->setToolTip(text(1034));
    Btn_Update->setToolTip(text(1035));
}

void TFBoot::showEvent(QShowEvent *event)
{
    // A window restored from the task bar is shown again by the system; that is no new showing.
    if (!event->spontaneous())
        FormShow();
    DialogBase::showEvent(event);
}

void TFBoot::FormShow()
{
    Set_Lang();
    titleCode()->setText(Product::SoftwareCode);

    // Both address panels start hidden so that only the one for Form_Type is shown, even after
    // Form_Type has changed between showings.
    P_IP_Address->hide();
    P_Serial->hide();
    P_Options->hide();

    const bool ethernet = Form_Type == 1;
    QWidget *place = ethernet ? P_IP_Address : P_Serial;
    // Over Ethernet the address panel goes to y 69, the options to 149 and the buttons to 221.
    place->move(0, TitleHeight);
    P_Options->move(0, TitleHeight + place->height());
    P_Button->move(0, TitleHeight + place->height() + OptionsHeight);
    place->show();
    P_Options->show();
    setFixedClientSize(ClientWidth, TitleHeight + place->height() + OptionsHeight + ButtonHeight);

    // Tab order follows the panels from top to bottom.
    QList<QWidget *> chain;
    if (ethernet)
        chain = {E_IP[0], E_IP[1], E_IP[2], E_IP[3]};
    else
        chain = {CB_COM_Port, Btn_COM_List};
    chain << CB_Update_Options << CB_Update_Option_Read_Back << Btn_Cancel << Btn_Update;
    // Each widget is linked to the next, so tabbing runs down the panels and ends at Update.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain.at(i), chain.at(i + 1));

    if (ethernet) {
        try {
            // A settings file that cannot be read throws AppError and leaves the note 2089 in
            // place of the address. Otherwise the four address parts are trimmed and joined with
            // dots.
            const ParGenValues settings = ParGenDocument::load(m_ctx.paths.ParGenPath);
            QStringList parts(settings.MTCPs_IP.begin(), settings.MTCPs_IP.end());
            for (QString &part : parts)
                part = part.trimmed();
            L_Address_After->setText(text(2088).arg(parts.join(QLatin1Char('.'))));
        } catch (const AppError &) {
            L_Address_After->setText(text(2089));
        }
        const QString last = m_ctx.settings.ipaddress;
        QString parts[4];
        // The edits change only when a saved address exists and splits into four parts; otherwise
        // they keep whatever they held, which is "0" at first.
        if (!last.isEmpty() && SplitIpAddress(last, parts[0], parts[1], parts[2], parts[3])) {
            for (int i = 0; i < 4; ++i)
                E_IP[i]->setText(parts[i]);
        }
    }
    CB_Update_Options->setCurrentIndex(m_ctx.LastUpdateOption);
    CB_Update_Option_Read_Back->setChecked(m_ctx.LastReadBack);
    // Over serial the port list is read again at each showing, so ports plugged in meanwhile
    // appear.
    if (!ethernet)
        update_ComPort();

    // The focus goes to the first field of the shown panel, and only while that field is enabled.
    QWidget *first = ethernet ? static_cast<QWidget *>(E_IP[0]) : CB_COM_Port;
    if (first->isEnabled())
        first->setFocus();

    centreOnScreen();
}

void TFBoot::update_ComPort()
{
    CB_COM_Port->clear();
    if (m_ctx.platform.serialPorts)
        CB_COM_Port->addItems(m_ctx.platform.serialPorts->portNames());
    // The first port is selected, or none (-1) when the list is empty; Btn_UpdateClick refuses to
    // go on with -1.
    CB_COM_Port->setCurrentIndex(CB_COM_Port->count() > 0 ? 0 : -1);
}

void TFBoot::Btn_COM_ListClick()
{
    update_ComPort();
}

QString TFBoot::ipAddressText() const
{
    // The four parts are joined as typed, with no check; Send_Ping, the job file and the saved
    // setting all use this same text.
    return E_IP[0]->text() + QLatin1Char('.') + E_IP[1]->text() + QLatin1Char('.') + E_IP[2]->text() +
           QLatin1Char('.') + E_IP[3]->text();
}

bool TFBoot::Send_Ping()
{
    // Without an echo service no request is made and ping_res reads NoReplyYet, so Btn_UpdateClick
    // shows the error 1037 and not the "no answer" warning.
    if (!m_ctx.platform.echo) {
        ping_res = EchoTest::NoReplyYet;
        return false;
    }
    EchoTest::Clock clock;
    clock.nowMs = monotonicMs;
    // The window stays alive between two requests; its input is thrown away (Btn_UpdateClick).
    clock.pause = [](int ms) {
        QThread::msleep(ulong(ms));
        QCoreApplication::processEvents();
    };
    // ping_res is handed to EchoTest::run, and Btn_UpdateClick reads it afterwards to tell a
    // device that gave no answer from the other failures.
    return EchoTest::run(*m_ctx.platform.echo, ipAddressText(), ping_res, clock, m_echoLimits).answered;
}

QString TFBoot::Update_Options(const QString &s_opt) const
{
    // The current option index and the Read Back state are passed on with s_opt to UpdateJob.
    return UpdateJob::Update_Options(s_opt, CB_Update_Options->currentIndex(), CB_Update_Option_Read_Back->isChecked());
}

void TFBoot::Compile_XML_Parameter()
{
    // Called only after a successful echo test, so the address it writes is the one the test
    // reached.
    UpdateJob::writeJobFile(m_ctx.paths, ipAddressText(), CB_Update_Options->currentIndex(),
                            CB_Update_Option_Read_Back->isChecked());
}

void TFBoot::rememberOptions()
{
    // Kept in the context so that the next FormShow preselects these choices.
    m_ctx.LastUpdateOption = CB_Update_Options->currentIndex();
    m_ctx.LastReadBack = CB_Update_Option_Read_Back->isChecked();
}

void TFBoot::startUpdater(const QString &program, const QStringList &arguments)
{
    // Reset before the early return, so that a missing launcher also reads as NotStarted.
    m_lastLaunch = StartProgramWait::Outcome::NotStarted;
    if (!m_ctx.platform.launcher)
        return;
    {
        // A click or key made while the updater runs must never act afterwards, least of all start
        // a second update.
        UserInputDiscarder discard;
        // The block closes before any error message is shown, so the discarding covers only the
        // launch and its wait.
        m_lastLaunch = Start_Program(*m_ctx.platform.launcher, program, arguments, false, m_launchWait);
    }
    // Ended or still running: the dialog goes on the same way in both cases.
    if (m_lastLaunch == StartProgramWait::Outcome::NotStarted)
        messages().error(UpdateJob::notStartedMessage(m_ctx.paths, program, m_ctx.catalog));
}

void TFBoot::Btn_UpdateClick()
{
    // The serial path has no echo test: it checks the port, remembers the options and starts at
    // once.
    if (Form_Type != 1) {
        // The serial updater needs a port: with none it would be started to no purpose.
        if (CB_COM_Port->currentIndex() < 0 || CB_COM_Port->currentText().isEmpty()) {
            messages().error(text(1256));
            return;
        }
        // The options are remembered before the start, so they are kept even when the updater
        // cannot be started.
        rememberOptions();
        const QStringList arguments =
            UpdateJob::serialArguments(m_ctx.paths, CB_COM_Port->currentText(), CB_Update_Options->currentIndex(),
                                       CB_Update_Option_Read_Back->isChecked());
        startUpdater(UpdateJob::serialUpdaterPath(m_ctx.paths), arguments);
        return;
    }

    // The echo test keeps the window alive, so the button can be pressed again while it runs.
    if (m_echoRunning)
        return;
    bool answered = false;
    {
        // The rollback sets m_echoRunning back to false when the block ends, whichever way it
        // ends.
        QScopedValueRollback<bool> running(m_echoRunning, true);
        // What was tested is what the job file names: address and options stay fixed meanwhile.
        P_IP_Address->setEnabled(false);
        P_Options->setEnabled(false);
        UserInputDiscarder discard;
        answered = Send_Ping();
        P_IP_Address->setEnabled(true);
        P_Options->setEnabled(true);
    }
    // Closed while the test ran: the user no longer wants this update.
    if (!isVisible())
        return;
    if (!answered) {
        // NotAnswered gives the warning 1036; any other outcome, such as NoReplyYet when no echo
        // service exists, gives the error 1037.
        if (ping_res == EchoTest::NotAnswered)
            messages().warning(text(1036));
        else
            messages().error(text(1037));
        return;
    }
    // The address is saved only after the device has answered, so the next FormShow fills the
    // edits with a reachable address.
    m_ctx.settings.ipaddress = ipAddressText();
    rememberOptions();
    // The job file is written before the Ethernet updater starts, and that updater is given an
    // empty argument list.
    Compile_XML_Parameter();
    startUpdater(UpdateJob::ethernetUpdaterPath(m_ctx.paths), QStringList());
}
