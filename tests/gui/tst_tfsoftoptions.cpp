// The software options dialog: the language pages, the switch, the dependent check boxes, OK and Cancel.
#include "ModalHelper.h"
#include "TFFabricoreFirmWare.h"
#include "TFSoftOptions.h"
#include "TestFiles.h"
#include "TestWorkspace.h"
#include "base/ProductIdentity.h"

#include <QAccessible>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Stands in for the network: every get ignores its arguments and returns whatever body the test
// set, or an empty optional when none was set; checkOnDemand expects the empty case to read as "No
// Update Available".
class FakeHttp : public HttpClient
{
public:
    std::optional<QByteArray> body;
    std::optional<QByteArray> get(const QString &, quint16, const QString &, const Headers &, int, qint64) override
    {
        return body;
    }
};

// Records each URL it is asked to open instead of opening it, so a test can check which link an
// activated label passed on.
class FakeUrlOpener : public UrlOpener
{
public:
    QStringList opened;
    void open(const QString &url) override { opened.append(url); }
};

// Saves a 48x48 image of one solid colour as BMP. A failed save marks the test failed but returns
// only from this helper, so the caller keeps running.
void writeBmp(const QString &path, QColor colour)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}

// Reads the centre pixel of the label's pixmap. Flags written by writeBmp are a single colour, so
// this one pixel shows which file the dialog loaded: red for a language's own flag, blue for
// DefaultFlag.bmp.
QColor flagColour(const QLabel *picture)
{
    return picture->pixmap().toImage().pixelColor(24, 24);
}

} // namespace

class TestTFSoftOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pages_data();
    void pages();
    void listsOrdinaryFilesSortedIgnoringCase();
    void flagFallbacks();
    void emptyFolderOffersNothing();
    void answerNoChangesNothing();
    void answerNoPutsTheChoiceBack_data();
    void answerNoPutsTheChoiceBack();
    void languagesReadAsNamedChoices();
    void switchThenCancelKeepsStoredLanguage();
    void dependentControls_data();
    void dependentControls();
    void updateCheckedUnderDisabledInternet();
    void okStoresCancelDoesNot();
    void checkOnDemand_data();
    void checkOnDemand();

private:
    // Gives each test a fresh workspace and dialog. ws is declared before dialog because members
    // are built in declaration order and the dialog's constructor takes ws.context.
    struct Fixture
    {
        TestWorkspace ws;
        TFSoftOptions dialog{ws.context};
        QString folder() const { return ws.context.paths.LanguageFolder; }
        // Creates the language folder first, then writes name.lng for each name with a single
        // STR15 line holding the name. A switch to that language therefore makes context text 15
        // read as the language's own name.
        void addLanguages(const QStringList &names)
        {
            QDir().mkpath(folder());
            for (const QString &n : names)
                TestWorkspace::writeFile(joinPath(folder(), n + QStringLiteral(".lng")),
                                         "STR15 = " + n.toUtf8() + "\n");
        }
        // Looks a widget up by object name; findChild returns nullptr when no child has that name
        // and type, and the callers dereference the result without checking.
        template <typename T = QWidget> T *child(const QString &name) { return dialog.findChild<T *>(name); }
        // Language slots are numbered from 1: radio button L_L<slot> carries the name, and label
        // I_L<slot> carries the flag of the same language.
        QRadioButton *label(int slot) { return child<QRadioButton>(QStringLiteral("L_L%1").arg(slot)); }
        QLabel *picture(int slot) { return child<QLabel>(QStringLiteral("I_L%1").arg(slot)); }
        // Collects the names of visible radio buttons in slot order 1 to 6, which is one page of
        // the list; hidden slots on a short last page are skipped.
        QStringList visibleNames()
        {
            QStringList names;
            for (int s = 1; s <= 6; ++s)
                if (label(s)->isVisible())
                    names.append(label(s)->text());
            return names;
        }
    };
};

// Six slots make one page, so the page count is files divided by six, rounded up. Thirteen files
// give three pages, and the last page holds 13 - 12 = 1 name.
void TestTFSoftOptions::pages_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("firstPage");
    QTest::addColumn<bool>("nextVisible");
    QTest::addColumn<int>("slotsOnLastPage");
    QTest::addColumn<QString>("lastPage");
    QTest::newRow("one") << 1 << "Page 1 / 1" << false << 1 << "Page 1 / 1";
    QTest::newRow("exactly six") << 6 << "Page 1 / 1" << false << 6 << "Page 1 / 1";
    QTest::newRow("seven") << 7 << "Page 1 / 2" << true << 1 << "Page 2 / 2";
    QTest::newRow("twelve") << 12 << "Page 1 / 2" << true << 6 << "Page 2 / 2";
    QTest::newRow("thirteen") << 13 << "Page 1 / 3" << true << 1 << "Page 3 / 3";
}

void TestTFSoftOptions::pages()
{
    QFETCH(int, files);
    QFETCH(QString, firstPage);
    QFETCH(bool, nextVisible);
    QFETCH(int, slotsOnLastPage);
    QFETCH(QString, lastPage);
    Fixture f;
    QStringList names;
    // Names are zero padded (Lang00 to Lang12), so the dialog's sorted order matches creation
    // order and names.mid(0, 6) is exactly the first page.
    for (int i = 0; i < files; ++i)
        names.append(QStringLiteral("Lang%1").arg(i, 2, 10, QLatin1Char('0')));
    f.addLanguages(names);
    f.dialog.show();

    auto *prev = f.child<QPushButton>(QStringLiteral("Btn_Prev"));
    auto *next = f.child<QPushButton>(QStringLiteral("Btn_Next"));
    auto *pageLabel = f.child<QLabel>(QStringLiteral("L_Page_Lang"));
    QCOMPARE(pageLabel->text(), firstPage);
    QVERIFY(!prev->isVisible());
    QCOMPARE(next->isVisible(), nextVisible);
    QCOMPARE(f.visibleNames(), names.mid(0, 6));
    QCOMPARE(f.child<QLabel>(QStringLiteral("L_Sel_Lang"))->text(), QStringLiteral("Selected Language : English"));

    // Steps through the pages by clicking Next. The loop relies on Next being hidden on the last
    // page; if it stayed visible, the loop would never end.
    while (next->isVisible())
        next->click();
    QCOMPARE(pageLabel->text(), lastPage);
    QCOMPARE(f.visibleNames().size(), slotsOnLastPage);
    QCOMPARE(f.visibleNames().last(), names.last());
    // Previous appears only after leaving page 1, so it stays hidden when a single page holds
    // every file.
    QCOMPARE(prev->isVisible(), files > 6);

    // Back to the first page; a further Previous stays there.
    while (prev->isVisible())
        prev->click();
    // Calls the handler directly with false, the Previous direction per the comment above, while
    // already on page 1. Show_Page must stay at 1 rather than drop to 0.
    f.dialog.Btn_NextClick(false);
    QCOMPARE(f.dialog.Show_Page, 1);
    QCOMPARE(f.visibleNames(), names.mid(0, 6));
}

// Only regular, writable files with the lower-case .lng extension are listed. The read-only file,
// the link, the folder, Notes.txt and Upper.LNG all fall outside the expected list. The sort
// ignores case, so "beta" sits between "Alpha" and "Gamma"; a case-sensitive sort would put it
// last.
void TestTFSoftOptions::listsOrdinaryFilesSortedIgnoringCase()
{
    Fixture f;
    f.addLanguages(
        {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("Gamma"), QStringLiteral("ReadOnly")});
    const QString dir = f.folder();
    QFile::setPermissions(joinPath(dir, QStringLiteral("ReadOnly.lng")),
                          QFileDevice::ReadOwner | QFileDevice::ReadUser);
    SW_MAKE_SPECIAL_FILE(TestFiles::makeSymbolicLink(joinPath(dir, QStringLiteral("Alpha.lng")),
                                                     joinPath(dir, QStringLiteral("Link.lng"))));
    QVERIFY(QDir(dir).mkdir(QStringLiteral("Folder.lng")));
    TestWorkspace::writeFile(joinPath(dir, QStringLiteral("Notes.txt")), "x");
    TestWorkspace::writeFile(joinPath(dir, QStringLiteral("Upper.LNG")), "x");
    f.dialog.show();
    QCOMPARE(f.dialog.SL_Languages,
             QStringList({QStringLiteral("Alpha.lng"), QStringLiteral("beta.lng"), QStringLiteral("Gamma.lng")}));
}

void TestTFSoftOptions::flagFallbacks()
{
    Fixture f;
    f.addLanguages({QStringLiteral("Deutsch"), QStringLiteral("Italiano")});
    writeBmp(joinPath(f.folder(), QStringLiteral("Deutsch.bmp")), Qt::red);
    f.dialog.show();
    // Without its own flag and without DefaultFlag.bmp the picture is hidden; the name stays.
    QCOMPARE(flagColour(f.picture(1)), QColor(Qt::red));
    QVERIFY(!f.picture(2)->isVisible());
    QVERIFY(f.label(2)->isVisible());

    // The dialog is hidden and shown again, so the new DefaultFlag.bmp is picked up; the test
    // expects the flags to be reread at each showing.
    writeBmp(joinPath(f.folder(), QStringLiteral("DefaultFlag.bmp")), Qt::blue);
    f.dialog.hide();
    f.dialog.show();
    QCOMPARE(flagColour(f.picture(1)), QColor(Qt::red));
    QVERIFY(f.picture(2)->isVisible());
    QCOMPARE(flagColour(f.picture(2)), QColor(Qt::blue));

    // A flag that is no picture counts as missing.
    TestWorkspace::writeFile(joinPath(f.folder(), QStringLiteral("Italiano.bmp")), "not a picture");
    f.dialog.hide();
    f.dialog.show();
    // Italiano.bmp exists but does not load as an image, so Italiano falls back to the blue
    // default flag.
    QCOMPARE(flagColour(f.picture(2)), QColor(Qt::blue));
}

void TestTFSoftOptions::emptyFolderOffersNothing()
{
    Fixture f;
    f.dialog.show();
    // No radio button offers a choice of nothing.
    for (int s = 1; s <= 6; ++s)
        QVERIFY(!f.label(s)->isVisible());
    QVERIFY(!f.picture(1)->isVisible());
    QCOMPARE(f.child<QLabel>(QStringLiteral("L_Page_Lang"))->text(), QStringLiteral("Page 1 / 1"));
    QVERIFY(!f.child<QPushButton>(QStringLiteral("Btn_Next"))->isVisible());
    // Clicks a hidden, empty slot. The dialog must raise no question, and the language in use must
    // stay English.
    QTest::mouseClick(f.label(1), Qt::LeftButton);
    QCOMPARE(f.ws.messages.count(), 0);
    QCOMPARE(f.dialog.Language_In_Use, QStringLiteral("English"));
}

void TestTFSoftOptions::answerNoChangesNothing()
{
    Fixture f;
    f.addLanguages({QStringLiteral("Deutsch")});
    // Counts calls to the language-switch callback, so the test can prove that answering No never
    // reaches it.
    int switches = 0;
    f.dialog.setChangeLanguage([&switches] { ++switches; });
    f.dialog.show();
    f.ws.messages.setNextAnswer(false);
    QTest::mouseClick(f.label(1), Qt::LeftButton);
    QCOMPARE(f.ws.messages.last(), QStringLiteral("Do you want to change the Language from English to Deutsch?"));
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("question"));
    QCOMPARE(switches, 0);
    QCOMPARE(f.dialog.Language_In_Use, QStringLiteral("English"));
    // Text 15 still holds the English default. Had the switch been applied, Deutsch.lng's "STR15 =
    // Deutsch" would have replaced it.
    QCOMPARE(f.ws.context.text(15), QStringLiteral("New Configuration"));
}

// A screen reader reads each language as a radio button with its name, the one in use checked, and
// each flag as the picture of its language; a choice answered No leaves the mark where it was.
void TestTFSoftOptions::answerNoPutsTheChoiceBack_data()
{
    QTest::addColumn<int>("how"); // 0 a click on the name, 1 on the flag, 2 Space, 3 Enter
    QTest::newRow("click on the name") << 0;
    QTest::newRow("click on the flag") << 1;
    QTest::newRow("Space") << 2;
    QTest::newRow("Enter") << 3;
}

// However the language was chosen, No leaves the one in use marked and shown as chosen; OK then
// keeps it, and the next question names it as the current one.
void TestTFSoftOptions::answerNoPutsTheChoiceBack()
{
    QFETCH(int, how);
    Fixture f;
    // Sorted, Deutsch takes slot 1 and English slot 2, so slot 2 starts checked because the stored
    // language is English.
    f.addLanguages({QStringLiteral("Deutsch"), QStringLiteral("English")});
    f.ws.context.settings.language = QStringLiteral("English");
    f.dialog.setChangeLanguage([] {});
    f.dialog.show();
    // Keyboard input only reaches a focused widget in the active window, so the dialog is
    // activated before Space or Enter is sent in the keyboard cases.
    QApplication::setActiveWindow(&f.dialog);
    const auto choose = [&f, how] {
        if (how == 0)
            QTest::mouseClick(f.label(1), Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(f.picture(1), Qt::LeftButton);
        else {
            f.label(1)->setFocus();
            QTest::keyClick(f.label(1), how == 2 ? Qt::Key_Space : Qt::Key_Return);
        }
    };
    f.ws.messages.setNextAnswer(false);
    choose();
    QCOMPARE(f.ws.messages.last(), QStringLiteral("Do you want to change the Language from English to Deutsch?"));
    QVERIFY(!f.label(1)->isChecked());
    QVERIFY(f.label(2)->isChecked());
    QVERIFY(f.child<QLabel>(QStringLiteral("L_Sel_Lang"))->text().endsWith(QStringLiteral("English")));

    // The same question is asked a second time, which shows that the first No left English as the
    // language in use.
    f.ws.messages.setNextAnswer(false);
    choose();
    QCOMPARE(f.ws.messages.last(), QStringLiteral("Do you want to change the Language from English to Deutsch?"));
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    QCOMPARE(f.ws.context.settings.language, QStringLiteral("English"));
}

void TestTFSoftOptions::languagesReadAsNamedChoices()
{
    Fixture f;
    f.addLanguages({QStringLiteral("Deutsch"), QStringLiteral("English")});
    writeBmp(joinPath(f.folder(), QStringLiteral("DefaultFlag.bmp")), Qt::blue);
    f.dialog.show();
    // Returns what a screen reader gets for one slot: the role, the name, "checked" or "-", the
    // Tab bit of the focus policy (0 or the value of Qt::TabFocus), and the flag's accessible
    // name.
    const auto read = [&f](int slot) {
        QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(f.label(slot));
        QAccessibleInterface *flag = QAccessible::queryAccessibleInterface(f.picture(slot));
        return QStringList{QString::number(choice->role()), choice->text(QAccessible::Name),
                           choice->state().checked ? QStringLiteral("checked") : QStringLiteral("-"),
                           QString::number(f.label(slot)->focusPolicy() & Qt::TabFocus), flag->text(QAccessible::Name)};
    };
    // The role and Tab bit are compared as numbers turned into text, so a whole slot can be
    // checked as one string list.
    const QString radio = QString::number(QAccessible::RadioButton);
    const QString tab = QString::number(Qt::TabFocus);
    // One Tab stop for the group: the language in use.
    QCOMPARE(read(1), QStringList({radio, "Deutsch", "-", "0", "Flag: Deutsch"}));
    QCOMPARE(read(2), QStringList({radio, "English", "checked", tab, "Flag: English"}));

    f.ws.messages.setNextAnswer(false);
    QTest::mouseClick(f.label(1), Qt::LeftButton);
    QCOMPARE(f.ws.messages.lastKind(), QStringLiteral("question"));
    QCOMPARE(read(1).at(2), QStringLiteral("-"));
    QCOMPARE(read(2).at(2), QStringLiteral("checked"));
    // The language in use clicked again keeps its mark whatever the answer.
    f.ws.messages.setNextAnswer(false);
    QTest::mouseClick(f.label(2), Qt::LeftButton);
    QCOMPARE(read(2).at(2), QStringLiteral("checked"));

    // No answer is set before this click, and the comment marks it as answered Yes. The check mark
    // and the single Tab stop both move from English to Deutsch.
    QTest::mouseClick(f.label(1), Qt::LeftButton); // answered Yes
    QCOMPARE(read(1).mid(2, 2), QStringList({"checked", tab}));
    QCOMPARE(read(2).mid(2, 2), QStringList({"-", "0"}));
}

void TestTFSoftOptions::switchThenCancelKeepsStoredLanguage()
{
    // Builds the workspace by hand so Deutsch.lng can carry texts for the main window's New
    // button, the new-project title, the selected-language label and Cancel.
    TestWorkspace ws;
    QDir().mkpath(ws.context.paths.LanguageFolder);
    TestWorkspace::writeFile(joinPath(ws.context.paths.LanguageFolder, QStringLiteral("Deutsch.lng")),
                             "STR15 = Neue Konfiguration\nSTR100 = Neue Konfiguration anlegen\n"
                             "STR304 = \xc2\xb6Sprache : \xc2\xb6\nSTR313 = Abbrechen\n");
    {
        TFFabricoreFirmWare main(ws.context);
        TFSoftOptions options(ws.context, &main);
        // The main window opens the options dialog it is given through Dialogs, so the dialog
        // built here is the one whenModal expects.
        TFFabricoreFirmWare::Dialogs dialogs;
        dialogs.softOptions = &options;
        main.setDialogs(dialogs);
        auto *newButton = main.findChild<QPushButton *>(QStringLiteral("Btn_New"));
        QCOMPARE(newButton->text(), QStringLiteral("New Configuration"));

        QString selected;
        QString cancelText;
        // Runs once the options dialog goes modal. It picks Deutsch through its flag, with the
        // default Yes answer, records the relabelled texts, and then cancels.
        whenModal([&](QWidget *modal) {
            QCOMPARE(modal, &options);
            QTest::mouseClick(options.findChild<QLabel *>(QStringLiteral("I_L1")), Qt::LeftButton);
            selected = options.findChild<QLabel *>(QStringLiteral("L_Sel_Lang"))->text();
            cancelText = options.findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->text();
            options.findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
        });
        main.Btn_Click(main.findChild<QPushButton *>(QStringLiteral("Btn_Opz")));

        QCOMPARE(selected, QStringLiteral("Sprache : Deutsch"));
        QCOMPARE(cancelText, QStringLiteral("Abbrechen"));
        QCOMPARE(newButton->text(), QStringLiteral("Neue Konfiguration")); // switched now, in every window
        // A dialog first opened after the switch is made then, in the language now in use.
        QString newProjectTitle;
        // This dialog is first opened after the switch, so its title comes from Deutsch.lng.
        whenModal([&](QWidget *modal) { newProjectTitle = modal->windowTitle(); });
        main.Btn_Click(newButton);
        QCOMPARE(newProjectTitle, QStringLiteral("Neue Konfiguration anlegen"));
        // The switch changed the texts but not the stored language, and no settings file exists
        // until the main window closes.
        QCOMPARE(ws.context.settings.language, QStringLiteral("English"));
        QVERIFY(!QFile::exists(ws.context.settingsPath())); // Cancel writes nothing
        main.close();
    }
    // The next start reads the settings written on close: the previous language is back.
    AppContext next;
    next.messages = &ws.messages;
    next.paths.setProgramFolder(ws.programFolder());
    TFFabricoreFirmWare restarted(next);
    QCOMPARE(next.settings.language, QStringLiteral("English"));
    QCOMPARE(restarted.findChild<QPushButton *>(QStringLiteral("Btn_New"))->text(),
             QStringLiteral("New Configuration"));
}

// Update can be enabled only while internet is checked, and the check button only when both are
// checked, as the rows show.
void TestTFSoftOptions::dependentControls_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("updateEnabled");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::newRow("both on") << true << true << true << true;
    QTest::newRow("internet only") << true << false << true << false;
    QTest::newRow("update only") << false << true << false << false;
    QTest::newRow("both off") << false << false << false << false;
}

void TestTFSoftOptions::dependentControls()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, updateEnabled);
    QFETCH(bool, buttonEnabled);
    Fixture f;
    f.dialog.show();
    auto *en = f.child<QCheckBox>(QStringLiteral("CB_En_Con"));
    auto *up = f.child<QCheckBox>(QStringLiteral("CB_Update"));
    auto *button = f.child<QPushButton>(QStringLiteral("Btn_Check_Update"));
    // Clicked in both orders: the states follow every change.
    up->setChecked(update);
    en->setChecked(internet);
    QCOMPARE(up->isEnabled(), updateEnabled);
    QCOMPARE(button->isEnabled(), buttonEnabled);
    en->setChecked(!internet);
    en->setChecked(internet);
    QCOMPARE(up->isEnabled(), updateEnabled);
    QCOMPARE(button->isEnabled(), buttonEnabled);
}

// A disabled Update box keeps its stored mark, and OK writes it back unchanged. Version checks
// still stay off, because versionCheckEnabled needs internet as well.
void TestTFSoftOptions::updateCheckedUnderDisabledInternet()
{
    Fixture f;
    f.ws.context.settings.enable_internet = false;
    f.ws.context.settings.enable_update = true;
    f.dialog.show();
    auto *up = f.child<QCheckBox>(QStringLiteral("CB_Update"));
    QVERIFY(up->isChecked());
    QVERIFY(!up->isEnabled());
    QVERIFY(!f.child<QPushButton>(QStringLiteral("Btn_Check_Update"))->isEnabled());
    f.child<QPushButton>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QVERIFY(f.ws.context.settings.enable_update);
    QVERIFY(!f.ws.context.settings.enable_internet);
    QVERIFY(!f.ws.context.settings.versionCheckEnabled());
}

void TestTFSoftOptions::okStoresCancelDoesNot()
{
    Fixture f;
    f.addLanguages({QStringLiteral("Deutsch")});
    f.dialog.show();
    // Deutsch is chosen with Yes, and four boxes are checked before Cancel. None of it may reach
    // the settings, including the language.
    QTest::mouseClick(f.label(1), Qt::LeftButton); // answered Yes
    for (const char *name : {"CB_En_Con", "CB_Update", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"})
        f.child<QCheckBox>(QLatin1String(name))->setChecked(true);
    f.child<QPushButton>(QStringLiteral("Btn_Cancel"))->click();
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    const AppSettings &s = f.ws.context.settings;
    QCOMPARE(s.language, QStringLiteral("English"));
    QVERIFY(!s.enable_internet && !s.enable_update && !s.enable_jump_field_tables && !s.Double_Click_Auto_Size);

    // Shown again: the marks come from the settings, not from the cancelled showing.
    f.dialog.show();
    QVERIFY(!f.child<QCheckBox>(QStringLiteral("CB_En_Con"))->isChecked());
    QCOMPARE(f.dialog.Language_In_Use, QStringLiteral("English"));
    // Deutsch is chosen again with the default Yes answer; this time OK stores it together with
    // all four boxes.
    QTest::mouseClick(f.label(1), Qt::LeftButton);
    for (const char *name : {"CB_En_Con", "CB_Update", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"})
        f.child<QCheckBox>(QLatin1String(name))->setChecked(true);
    f.child<QPushButton>(QStringLiteral("Btn_OK"))->click();
    QCOMPARE(s.language, QStringLiteral("Deutsch"));
    QVERIFY(s.enable_internet && s.enable_update && s.enable_jump_field_tables && s.Double_Click_Auto_Size);
}

void TestTFSoftOptions::checkOnDemand_data()
{
    // newer selects whether the fake server returns a version body; the test expects "VER. 2.005"
    // to count as a newer version.
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer version") << true;
    QTest::newRow("no newer version") << false;
}

void TestTFSoftOptions::checkOnDemand()
{
    QFETCH(bool, newer);
    Fixture f;
    FakeHttp http;
    FakeUrlOpener opener;
    // The dialog reaches the network and the browser only through these context members, so both
    // fakes must be set before the check runs.
    f.ws.context.platform.http = &http;
    f.ws.context.platform.urlOpener = &opener;
    if (newer)
        http.body = QByteArray("VER. 2.005");
    f.ws.context.settings.enable_internet = true;
    f.ws.context.settings.enable_update = true;
    f.dialog.show();
    auto *link = f.child<QLabel>(QStringLiteral("LL_Check_Update"));
    QVERIFY(link->isHidden());
    f.child<QPushButton>(QStringLiteral("Btn_Check_Update"))->click();
    QVERIFY(!link->isHidden());
    if (newer) {
        QCOMPARE(link->text(),
                 QStringLiteral("<a href=\"%1\">%2</a>").arg(Product::downloadPageUrl(), f.ws.context.text(314)));
        // The link signal is emitted by hand, as a click on the link would emit it, and the opener
        // must receive exactly the download page.
        Q_EMIT link->linkActivated(Product::downloadPageUrl());
        QCOMPARE(opener.opened, QStringList(Product::downloadPageUrl()));
    } else {
        QCOMPARE(link->text(), QStringLiteral("No Update Available"));
    }
    // Neither outcome raises a message box; the result is shown only in the link label.
    QCOMPARE(f.ws.messages.count(), 0);
    // Hidden again at the next showing.
    f.dialog.hide();
    f.dialog.show();
    QVERIFY(link->isHidden());
}

// Builds the application object and runs every private slot as a test, using the _data slots as
// row tables. The moc include is required because the test class with Q_OBJECT is declared in this
// .cpp file.
QTEST_MAIN(TestTFSoftOptions)
#include "tst_tfsoftoptions.moc"
