// lang-template and lang-check: the shipped language files pass, a faulty file is reported line by line.
#include "CliRun.h"
#include "TestWorkspace.h"
#include "text/LanguageFile.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QTest>

namespace {

// Joins the compile-time string literal SW_SOURCE_DIR with "/lang", so every test here reads the
// language files of the source tree it was built from.
QString shippedFolder()
{
    return QStringLiteral(SW_SOURCE_DIR "/lang");
}
} // namespace

// Runs lang-check and lang-template through runCli and checks exit codes, standard output and
// standard error; each test that writes files builds them in its own TestWorkspace.
class TestCliLang : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shippedFilesPass_data();
    void shippedFilesPass();
    void shippedFilesHaveBomAndFlag_data();
    void shippedFilesHaveBomAndFlag();
    void templateReadsBackAsEnglish();
    void templateUnderAnotherNameIsAllEnglish();
    void faultyLines_data();
    void faultyLines();
    void sameMarkAndCommonTexts();
    void unreadableFile_data();
    void unreadableFile();
    void usage();
};

void TestCliLang::shippedFilesPass_data()
{
    QTest::addColumn<QString>("file");
    // Only regular files ending in .lng become rows. The QVERIFY in this _data function fails the
    // test when fewer than five are found, so a moved or empty folder cannot pass with no rows at
    // all.
    const QStringList files = QDir(shippedFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files);
    QVERIFY(files.size() >= 5);
    // Each row is named after the bare file name and holds the full path that lang-check receives.
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << QDir(shippedFolder()).filePath(f);
}

void TestCliLang::shippedFilesPass()
{
    QFETCH(QString, file);
    const CliRun r = runCli({QStringLiteral("lang-check"), file});
    // On failure both streams are printed, so the report of the refused file shows in the test
    // log.
    QVERIFY2(r.code == Cli::Ok, qPrintable(r.out + r.err));
}

void TestCliLang::shippedFilesHaveBomAndFlag_data()
{
    // Reuses the same rows, so both tests always cover the same set of shipped files.
    shippedFilesPass_data();
}

void TestCliLang::shippedFilesHaveBomAndFlag()
{
    QFETCH(QString, file);
    // The first three bytes must be the UTF-8 byte order mark.
    QVERIFY(TestWorkspace::readFile(file).startsWith("\xEF\xBB\xBF"));
    // chopped(4) drops ".lng", so "Deutsch.lng" needs "Deutsch.bmp" beside it as its flag.
    QVERIFY(QFile::exists(file.chopped(4) + QStringLiteral(".bmp")));
    // The default flag must exist as well, whichever file the row names.
    QVERIFY(QFile::exists(QDir(shippedFolder()).filePath(QStringLiteral("DefaultFlag.bmp"))));
}

void TestCliLang::templateReadsBackAsEnglish()
{
    // Without arguments lang-template writes the template to standard output.
    const CliRun r = runCli({QStringLiteral("lang-template")});
    QCOMPARE(r.code, int(Cli::Ok));
    // Every shown text comes back exactly, blanks at either end included; nothing else is set.
    TextCatalog catalog;
    catalog.LoadDefaultTexts();
    int entries = 0;
    // TextCatalog::Size is the bound for the indexes. Any line kind other than an ignored line or
    // an entry fails, and the failure names its line number.
    for (const LanguageFile::Line &line : LanguageFile::parse(r.out.toUtf8(), TextCatalog::Size)) {
        QVERIFY2(line.kind == LanguageFile::LineKind::Ignored || line.kind == LanguageFile::LineKind::Entry,
                 qPrintable(QString::number(line.lineNumber)));
        if (line.kind != LanguageFile::LineKind::Entry)
            continue;
        ++entries;
        // An entry must give the default text exactly, so blanks at either end survive the write
        // and the parse.
        QCOMPARE(line.text, TextCatalog::defaultText(line.index));
        // A default text of a single blank counts as not shown, so the template must not hold an
        // entry for it.
        QVERIFY(TextCatalog::defaultText(line.index) != QLatin1String(" "));
    }
    // Counts the default texts that are not a single blank. Comparing that count with the number
    // of entries catches both a shown text that was left out and a text written twice.
    int shown = 0;
    for (int i = 0; i < TextCatalog::Size; ++i)
        shown += TextCatalog::defaultText(i) != QLatin1String(" ");
    QCOMPARE(entries, shown);

    TestWorkspace ws;
    // Under the name English.lng the template passes lang-check; the next test writes the same
    // bytes under another name, and that file fails.
    const QString english = ws.path(QStringLiteral("English.lng"));
    TestWorkspace::writeFile(english, r.out.toUtf8());
    const CliRun check = runCli({QStringLiteral("lang-check"), english});
    QVERIFY2(check.code == Cli::Ok, qPrintable(check.out));
}

void TestCliLang::templateUnderAnotherNameIsAllEnglish()
{
    TestWorkspace ws;
    const QString file = ws.path(QStringLiteral("Deutsch.lng"));
    TestWorkspace::writeFile(file, runCli({QStringLiteral("lang-template")}).out.toUtf8());
    const CliRun r = runCli({QStringLiteral("lang-check"), file});
    QCOMPARE(r.code, int(Cli::Failed));
    // STR15 is listed among the texts that are the same as in English, but STR103 = OK is not, so
    // some texts that match English are not reported.
    QVERIFY(r.out.contains(QStringLiteral("texts the same as in English")));
    QVERIFY(r.out.contains(QStringLiteral("STR15 = New Configuration")));
    QVERIFY(!r.out.contains(QStringLiteral("STR103 = OK")));
}

void TestCliLang::faultyLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("lower-case str") << QByteArray("str15 = Neu")
                                    << ":2: skipped: an entry line must begin with upper-case \"STR\"";
    QTest::newRow("no equals") << QByteArray("STR15 Neu") << ":2: skipped: no \"=\" after the index";
    QTest::newRow("bad index") << QByteArray("STR1x5 = Neu") << ":2: skipped: the index is not a number";
    // 2200 is one past 2199, the last index the check accepts; the next row tests the other end of
    // the range.
    QTest::newRow("out of range") << QByteArray("STR2200 = Neu") << ":2: skipped: index 2200 is outside 0 to 2199";
    QTest::newRow("negative") << QByteArray("STR-1 = Neu") << ":2: skipped: index -1 is outside 0 to 2199";
    // Nothing comes before "/#/", so the entry is left with no text and is skipped.
    QTest::newRow("empty text") << QByteArray("STR15 = /#/ later") << ":2: skipped: STR15 has no text";
    QTest::newRow("repeated") << QByteArray("STR0 = Anfang") << ":2: STR0 repeats line 1; this later line wins";
    QTest::newRow("free entry") << QByteArray("STR47 = x") << ":2: STR47 sets a text that no window shows";
    QTest::newRow("lost trailing blank") << QByteArray("STR305 = Seite")
                                         << ":2: STR305 loses the blank the English text has at its end";
    // The non-ASCII characters are given as UTF-8 bytes.
    QTest::newRow("lost leading blank") << QByteArray("STR317 = \xc2\xb6zu \xc2\xb6")
                                        << ":2: STR317 loses the blank the English text has at its start";
}

void TestCliLang::faultyLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, report);
    TestWorkspace ws;
    const QString file = ws.path(QStringLiteral("Test.lng"));
    TestWorkspace::writeFile(file, "STR0 = Start\n" + line + "\n");
    const CliRun r = runCli({QStringLiteral("lang-check"), file});
    QCOMPARE(r.code, int(Cli::Failed));
    // left(600) keeps the failure message short, because the output also lists every shown text
    // that is missing.
    QVERIFY2(r.out.contains(file + report), qPrintable(r.out.left(600)));
    // The file sets at most two texts, so every row also reports missing shown texts.
    QVERIFY(r.out.contains(QStringLiteral("shown texts missing")));
}

void TestCliLang::sameMarkAndCommonTexts()
{
    TestWorkspace ws;
    const QString file = ws.path(QStringLiteral("Test.lng"));
    TestWorkspace::writeFile(
        file, "STR13 = Options /#/ same\nSTR103 = OK\nSTR12 = Information\nSTR306 = \xc2\xb6 / \xc2\xb6\n");
    const CliRun r = runCli({QStringLiteral("lang-check"), file});
    QVERIFY(r.out.contains(QStringLiteral("1 texts the same as in English")));
    QVERIFY(r.out.contains(QStringLiteral("STR12 = Information (line 3)")));
}

// A file that is no language file ends with one clear sentence, not with a list of 244 missing texts.
void TestCliLang::unreadableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notText = QStringLiteral(": not a text file in a known encoding");
    // Zero bytes beside the letters, but no character of UTF-16 or UTF-32 at the start.
    QTest::newRow("zeros after the start") << "regular" << QByteArray("\xe4S\0T\0R\0000\0", 9) << notText;
    // Binary content given as hex.
    QTest::newRow("binary") << "regular" << QByteArray::fromHex("7f454c4602010100000000000000000003003e00") << notText;
    // A single control character in an otherwise valid entry line is enough for the whole file to
    // be refused as not text.
    QTest::newRow("a stray control character") << "regular" << QByteArray("STR0 = Start\x01\n") << notText;
    // The bytes column is not used for this row or the next one; only the path matters.
    QTest::newRow("/dev/zero") << "zero" << QByteArray() << QStringLiteral(": it is not a regular file");
    QTest::newRow("folder") << "folder" << QByteArray() << QStringLiteral(": it is not a regular file");
}

void TestCliLang::unreadableFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestWorkspace ws;
    QString file = ws.path(QStringLiteral("Test.lng"));
    if (kind == QLatin1String("zero"))
        file = QStringLiteral("/dev/zero");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(file));
    else
        TestWorkspace::writeFile(file, bytes);
    const CliRun r = runCli({QStringLiteral("lang-check"), file});
    QCOMPARE(r.code, int(Cli::Failed));
    // The message goes to standard error and begins with the path.
    QVERIFY2(r.err.contains(file + message), qPrintable(r.err));
    // Nothing goes to standard output, so a file that cannot be read gives no partial report.
    QCOMPARE(r.out, QString());
}

void TestCliLang::usage()
{
    // A missing argument and an extra argument are usage errors. A path that does not exist is a
    // failure, not a usage error. --help succeeds even though no file is given.
    QCOMPARE(runCli({QStringLiteral("lang-check")}).code, int(Cli::Usage));
    QCOMPARE(runCli({QStringLiteral("lang-template"), QStringLiteral("x")}).code, int(Cli::Usage));
    QCOMPARE(runCli({QStringLiteral("lang-check"), QStringLiteral("/nonexistent/x.lng")}).code, int(Cli::Failed));
    QCOMPARE(runCli({QStringLiteral("lang-check"), QStringLiteral("--help")}).code, int(Cli::Ok));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliLang)
#include "tst_cli_lang.moc"
