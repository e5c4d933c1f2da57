// `SW40917-cli report`: its exit codes, the HTML on standard output or in a file, and the PDF's text as
// pdftotext reads it (skipped where poppler-utils is missing, as under Wine).
#include "CliRun.h"
#include "ReportSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <tuple>

using namespace ReportSupport;

namespace {

// Written as ParGen.xml into every configuration that Workspace::make builds, and into the largest
// one. Every folder gets the same communication settings, so the reports of two tests differ only
// in their slaves and registers.
const QByteArray kParGen =
    "<Par_Gen><Device_Type>1</Device_Type><DNET_DEV_ID>10</DNET_DEV_ID><DNET_BAUD>1</DNET_BAUD>"
    "<DNET_INTERSCAN_DELAY>0</DNET_INTERSCAN_DELAY><MTCPs_IP1>192</MTCPs_IP1><MTCPs_IP2>168</MTCPs_IP2>"
    "<MTCPs_IP3>0</MTCPs_IP3><MTCPs_IP4>10</MTCPs_IP4><MTCPs_SUB1>255</MTCPs_SUB1><MTCPs_SUB2>255</MTCPs_SUB2>"
    "<MTCPs_SUB3>255</MTCPs_SUB3><MTCPs_SUB4>0</MTCPs_SUB4><MTCPs_EN_GAT>0</MTCPs_EN_GAT>"
    "<MTCPs_GAT1>192</MTCPs_GAT1><MTCPs_GAT2>168</MTCPs_GAT2><MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>1</MTCPs_GAT4>"
    "<MTCPs_PORT>502</MTCPs_PORT><MTCPs_DN_State>0</MTCPs_DN_State></Par_Gen>";

// A workspace as the program lays it out: PROJECTS/<name> and LANGUAGE beside it.
struct Workspace
{
    // One temporary folder serves every test of the class, through m_ws, and is removed with the
    // test object. A path made by one test is still there in the next, so tests either use their
    // own folder names or remove a file before making it again.
    QTemporaryDir dir;
    // The default name is the one that pdfText expects in the report's title and in every page's
    // foot. Calling it twice with one name gives the same folder, so every make that uses the
    // default writes into the same "Plant A".
    QString project(const QString &name = QStringLiteral("Plant A")) const
    {
        return QDir::toNativeSeparators(dir.filePath(QStringLiteral("PROJECTS/") + name));
    }
    // Writes the slave and register documents through writeDocuments, then the settings, and
    // returns the folder so the caller can pass it straight on to the command line. The data
    // functions call this before their rows run, so the folder already exists when the test
    // function reads the row.
    QString make(const QVector<Slave> &slaves, const QVector<Register> &registers,
                 const QString &name = QStringLiteral("Plant A")) const
    {
        writeDocuments(project(name), slaves, registers);
        write(project(name) + QStringLiteral("/ParGen.xml"), kParGen);
        return project(name);
    }
    // A path directly in the workspace root, outside every configuration. It is used for reports,
    // links and names that must not count as files of a configuration.
    QString file(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
};

// The PDF's text, pages split at form feeds, runs of blanks made one.
QStringList pdfPages(const QString &pdf)
{
    // pdftotext -layout with "-" as its output writes the text to standard output and keeps the
    // columns apart with runs of blanks.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A timeout after 60 s, or a failed run, gives no pages. The caller's page count or text check
    // then fails with a message instead of reading a partial text.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. For example, "A\fB\f" splits into "A", "B" and "".
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Drops that empty last piece. A last piece that holds text is kept as a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Only spaces and tabs are merged, never line breaks. For example, "1    1   Slave 1" becomes
    // "1 1 Slave 1", while a line that starts with padding keeps one leading space. That is why
    // the row patterns of largestPdfWhole begin with "\n ".
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString &page : pages)
        page.replace(blanks, QStringLiteral(" "));
    return pages;
}

// A word of the PDF where pdftotext finds it, in points from the page's top left corner.
struct PdfWord
{
    // Numbered from 1 in the order the page tags appear in pdftotext's output.
    int page = 0;
    double left = 0;
    // The y axis grows downward, so top is smaller than bottom. A larger top means a lower line on
    // the page.
    double top = 0;
    double right = 0;
    double bottom = 0;
    QString text;
};

// Every word's box on every page, for checks of where text stands rather than only what it says.
struct PdfWords
{
    // Taken from the last page tag read, so the column sums that use it assume that all pages are
    // equally wide.
    double pageWidth = 0;
    QVector<PdfWord> words;
};

// pdftotext -bbox writes one page tag per page and one word tag per line. The output is read line
// by line with two expressions, not with an XML parser. The timeout is twice that of pdfPages
// because of the megabyte description.
PdfWords pdfWords(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PdfWords result;
    // On a timeout or a failed run the result has no words and a width of 0. pdfKeepsEveryWord
    // then fails on its check that there are words.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return result;
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</word>"));
    int pageNumber = 0;
    // A word line takes the number of the latest page line, so the words of one page all carry the
    // same number.
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch()) {
            ++pageNumber;
            result.pageWidth = m.captured(1).toDouble();
        } else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch()) {
            QString text = w.captured(5);
            // Undoes the escaping of the bbox output. &amp; comes last so that an escaped
            // "&amp;lt;" turns into the literal "&lt;" and does not go on to turn into "<".
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            // The captures in order are xMin, yMin, xMax and yMax. They match left, top, right and
            // bottom in the order of the struct's fields.
            result.words.append({pageNumber, w.captured(1).toDouble(), w.captured(2).toDouble(),
                                 w.captured(3).toDouble(), w.captured(4).toDouble(), text});
        }
    }
    return result;
}

// Looks pdftotext up on the search path. Each PDF text test skips when it is absent, instead of
// failing on an empty text.
bool havePdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace

// Needed before QVector<Slave> and QVector<Register> can be columns of a QTest data table, as they
// are in problemsNameTheValuesTheDeviceGetsOtherwise_data.
Q_DECLARE_METATYPE(QVector<Slave>)
Q_DECLARE_METATYPE(QVector<Register>)

class TestCliReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs each _data slot just before its test and then runs the test once per row. The
    // folders a _data slot makes are therefore in place when its rows run.
    void usage_data();
    void usage();
    void failures_data();
    void failures();
    void ownFilesByAnotherPath_data();
    void ownFilesByAnotherPath();
    void onlyAFileIsReplaced_data();
    void onlyAFileIsReplaced();
    void formatByName_data();
    void formatByName();
    void longNames_data();
    void longNames();
    void htmlToOutputOrFile();
    void problemsNameTheValuesTheDeviceGetsOtherwise_data();
    void problemsNameTheValuesTheDeviceGetsOtherwise();
    void languageFromTheWorkspace();
    void unreadableLanguageRefused_data();
    void unreadableLanguageRefused();
    void pdfText_data();
    void pdfText();
    void largestPdfWhole();
    void pdfKeepsEveryWord_data();
    void pdfKeepsEveryWord();
    void userTextsCannotTurnTheWords_data();
    void userTextsCannotTurnTheWords();

private:
    // Shared by all the slots. Files a test leaves in it can be seen by the tests that follow.
    Workspace m_ws;
};

void TestCliReport::usage_data()
{
    // The columns and the row check come from ReportSupport. Judging by these rows, they hold the
    // arguments, the exit code, a text expected on standard output and one expected on standard
    // error. Usage errors end with 2 and --help ends with 0.
    addUsageColumns();
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    QTest::newRow("help") << QStringList{"report", "--help"} << 0 << "PDF instead and needs -o" << "";
    QTest::newRow("no folder") << QStringList{"report"} << 2 << "" << "Usage: SW40917-cli report";
    // Even a valid folder is refused when the PDF has no file to go into.
    QTest::newRow("pdf to standard output")
        << QStringList{"report", folder, "--pdf"} << 2 << "" << "--pdf needs -o FILE";
    QTest::newRow("-o without file") << QStringList{"report", folder, "-o"} << 2 << "" << "Usage:";
    QTest::newRow("two folders") << QStringList{"report", folder, folder} << 2 << "" << "Usage:";
    QTest::newRow("unknown option") << QStringList{"report", folder, "--csv"} << 2 << "" << "Usage:";
}

void TestCliReport::usage()
{
    checkUsageRow();
}

// Every row must end with exit code 1. Each row gives a part of the message that names what was
// refused.
void TestCliReport::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errContains");
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    // Its DefReg.xml is cut off inside a row, so the document cannot be read, and the message must
    // name that file.
    const QString broken = m_ws.make({}, {}, QStringLiteral("Broken"));
    write(broken + QStringLiteral("/DefReg.xml"), "<InfoMod><Modbus_Read><row");
    write(broken + QStringLiteral("/DNET_Net.xml"), "<DNET_Net><row ID=\"1\" NB_IN=\"2\" NB_OUT=\"2\"/></DNET_Net>");
    // The folder does not exist, so the write fails. The HTML row and the PDF row both expect the
    // file name in the message.
    const QString missingFolder = m_ws.file(QStringLiteral("no such folder/report.html"));
    QTest::newRow("not a folder") << QStringList{"report", m_ws.file(QStringLiteral("nothing"))}
                                  << "Not a configuration folder";
    QTest::newRow("document unreadable") << QStringList{"report", broken} << "DefReg.xml";
    QTest::newRow("html not writable") << QStringList{"report", folder, "-o", missingFolder} << "report.html";
    QTest::newRow("pdf not writable") << QStringList{"report", folder, "--pdf", "-o", missingFolder} << "report.html";
    // A report never replaces the configuration's own files.
    QTest::newRow("onto a document") << QStringList{"report", folder, "-o", folder + QStringLiteral("/DefReg.xml")}
                                     << "is a file of the configuration";
    // Refused by its name alone: this folder is never compiled, and the test checks afterwards
    // that bank2.bin still does not exist.
    QTest::newRow("onto an image") << QStringList{"report", folder, "--pdf", "-o", folder + QStringLiteral("/bin/bank2.bin")}
                                   << "is a file of the configuration";
    QTest::newRow("unknown language") << QStringList{"report", folder, "--language", "Klingon"} << "Klingon.lng";
}

// Besides the message, checks that a refused run changed nothing. The missing folder is not
// created, Plant A's DefReg.xml still begins with "<InfoMod>", and no bank2.bin appears.
void TestCliReport::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errContains);
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(errContains), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(m_ws.file(QStringLiteral("no such folder"))));
    QFile map(m_ws.project() + QStringLiteral("/DefReg.xml"));
    QVERIFY(map.open(QIODevice::ReadOnly));
    QVERIFY(map.readAll().startsWith("<InfoMod>"));
    QVERIFY(!QFileInfo::exists(m_ws.project() + QStringLiteral("/bin/bank2.bin")));
}

// The configuration's own files are refused under every name that reaches them, not only the plain one.
void TestCliReport::ownFilesByAnotherPath_data()
{
    // Taken by the test as plain, link, folder link, "..", "." or case.
    QTest::addColumn<QString>("way"); // how the name reaches the file
    QTest::addColumn<QString>("file"); // in the configuration folder
    QTest::newRow("link to DefReg.xml") << "link" << "DefReg.xml";
    QTest::newRow("link to bank2.bin") << "link" << "bin/bank2.bin";
    QTest::newRow("through a linked folder") << "folder link" << "DNET_Net.xml";
    QTest::newRow(".. to DefReg.xml") << ".." << "DefReg.xml";
    QTest::newRow(".. to bank.bin") << ".." << "bin/bank.bin";
    QTest::newRow("./ to ParGen.xml") << "." << "ParGen.xml";
    // The lock file: a report in its place lets a second compile run beside the first.
    QTest::newRow("the lock file") << "plain" << "bin/sw40917.lock";
    QTest::newRow(".. to the lock file") << ".." << "bin/sw40917.lock";
    // Only rows added here depend on the platform. Elsewhere a name with other letter case is a
    // different file.
    if (Portable::IsWindows) {
        // Windows names a file in any case of its letters.
        QTest::newRow("other case of DefReg.xml") << "case" << "DefReg.xml";
        QTest::newRow("other case of bank2.bin") << "case" << "bin/bank2.bin";
    }
}

void TestCliReport::ownFilesByAnotherPath()
{
    QFETCH(QString, way);
    QFETCH(QString, file);
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {{1, QStringLiteral("0"), 1, 1, 2}},
                                     QStringLiteral("Own"));
    // The compile makes the bin files and the lock file that some rows name. isFile just below
    // requires them, so a row that names a file the compile did not make fails there.
    QCOMPARE(runCli({QStringLiteral("compile"), folder}).code, 0);
    const QString own = QDir::toNativeSeparators(QDir(folder).filePath(file));
    QVERIFY(QFileInfo(own).isFile());
    // The contents are compared after each refused run, once for HTML and once for PDF.
    const QByteArray before = TestFiles::readFile(own);
    QString name = own;
    if (way == QLatin1String("link")) {
        name = m_ws.file(QStringLiteral("link.html"));
        // Removes the link left by an earlier row. The workspace is shared, so the same link name
        // is reused.
        QFile::remove(name);
        SW_MAKE_SPECIAL_FILE(TestFiles::makeSymbolicLink(own, name));
    } else if (way == QLatin1String("folder link")) {
        const QString link = m_ws.file(QStringLiteral("Own link"));
        QFile::remove(link);
        SW_MAKE_SPECIAL_FILE(TestFiles::makeSymbolicLink(folder, link));
        name = QDir::toNativeSeparators(link + QLatin1Char('/') + file);
    } else if (way == QLatin1String("..")) {
        // For example, with "bin/bank.bin" this gives folder/bin/../bin/bank.bin. It resolves to
        // the compiled image, but the string differs from the plain path.
        name = QDir::toNativeSeparators(folder + QStringLiteral("/bin/../") + file);
    } else if (way == QLatin1String(".")) {
        name = QDir::toNativeSeparators(folder + QStringLiteral("/./") + file);
    } else if (way == QLatin1String("case")) {
        // Used only by the Windows rows. For example, DefReg.xml becomes defreg.xml.
        name = QDir::toNativeSeparators(folder + QLatin1Char('/') + file.toLower());
    }
    // Each name is refused as HTML and as PDF, since the two formats are written in different
    // ways.
    for (const bool pdf : {false, true}) {
        QStringList arguments{QStringLiteral("report"), folder, QStringLiteral("-o"), name};
        if (pdf)
            arguments.append(QStringLiteral("--pdf"));
        const CliRun r = runCli(arguments);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("is a file of the configuration")), qPrintable(r.err));
        QCOMPARE(TestFiles::readFile(own), before);
        // The link itself must still be a link afterwards. Had the report replaced it with a
        // regular file, the configuration's file would look untouched while the name no longer led
        // to it.
        if (way.contains(QLatin1String("link")))
            QVERIFY(QFileInfo(name).isSymLink() || QFileInfo(QFileInfo(name).path()).isSymLink());
    }
}

// A report replaces a file or makes one; whatever else has the name stays as it is, and the message says
// what it is.
void TestCliReport::onlyAFileIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reason is the exact end of the error line, after "Cannot write <target>: ".
    QTest::newRow("folder") << "folder" << "it is a folder, not a file; nothing was written";
    QTest::newRow("named pipe") << "fifo" << "it is a named pipe (FIFO), not a file; nothing was written";
    QTest::newRow("device") << "device" << "it is a device, not a file; nothing was written";
}

void TestCliReport::onlyAFileIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    QTemporaryDir scratch;
    // The report's name inside a fresh scratch folder. After the run the scratch folder must hold
    // nothing but this entry.
    QString target = QDir::toNativeSeparators(scratch.filePath(QStringLiteral("report.html")));
    if (kind == QLatin1String("folder")) {
        // A folder takes the name the report would have.
        QVERIFY(QDir().mkpath(target));
    } else if (kind == QLatin1String("fifo")) {
        SW_MAKE_SPECIAL_FILE(TestFiles::makeFifo(target));
    } else {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps no devices among the files of a folder");
#else
        // Root may make a device of its own, the null device's twin, and would replace /dev/null itself;
        // anyone else is shown one that stays (creating a file in /dev is not theirs to do).
        if (::geteuid() == 0)
            QVERIFY(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        else
            target = QStringLiteral("/dev/full");
#endif
    }
    for (const bool pdf : {false, true}) {
        QStringList arguments{QStringLiteral("report"), folder, QStringLiteral("-o"), target};
        if (pdf)
            arguments.append(QStringLiteral("--pdf"));
        const CliRun r = runCli(arguments);
        QCOMPARE(r.code, 1);
        // The exact line, with the path as given and the reason from the row.
        QCOMPARE(r.err, QStringLiteral("Cannot write %1: %2\n").arg(target, reason));
    }
    const QFileInfo after(target);
    // The thing at the name must keep its kind: still a folder, or still something that exists but
    // is not a regular file.
    QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
    QVERIFY(after.exists() && !after.isFile());
    // No temporary file or half-written report may be left beside the target. The folder is empty
    // when the device is /dev/full; in every other case it holds only the entry named report.html.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             kind == QLatin1String("device") && !target.startsWith(scratch.path()) ? QStringList()
                                                                                  : QStringList{"report.html"});
}

// The format as the window chooses it, by the name's ending; --pdf asks for a PDF whatever the name.
void TestCliReport::formatByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdfOption");
    QTest::addColumn<QByteArray>("start"); // of the file written
    // Only the last ending counts, and it counts in either letter case. So "r.PDF" gives a PDF,
    // while "r.pdf.html" gives HTML.
    QTest::newRow(".pdf") << "r.pdf" << false << QByteArray("%PDF-");
    QTest::newRow(".PDF") << "r.PDF" << false << QByteArray("%PDF-");
    QTest::newRow(".pdf and --pdf") << "r.pdf" << true << QByteArray("%PDF-");
    QTest::newRow(".html") << "r.html" << false << QByteArray("<!DOCTYPE html>");
    QTest::newRow("no ending") << "report" << false << QByteArray("<!DOCTYPE html>");
    QTest::newRow("no ending and --pdf") << "report" << true << QByteArray("%PDF-");
    QTest::newRow(".pdf.html") << "r.pdf.html" << false << QByteArray("<!DOCTYPE html>");
    QTest::newRow(".html and --pdf") << "r.html" << true << QByteArray("%PDF-");
}

void TestCliReport::formatByName()
{
    QFETCH(QString, name);
    QFETCH(bool, pdfOption);
    QFETCH(QByteArray, start);
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    QTemporaryDir scratch;
    const QString file = QDir::toNativeSeparators(scratch.filePath(name));
    QStringList arguments{QStringLiteral("report"), folder, QStringLiteral("-o"), file};
    if (pdfOption)
        arguments.append(QStringLiteral("--pdf"));
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, 0);
    // Standard error is shown when the check fails, so an unexpected refusal explains itself.
    QVERIFY2(TestFiles::readFile(file).startsWith(start), qPrintable(r.err));
}

// Every name the file system allows can be written, up to 255 bytes (in UTF-8, as Linux counts) and
// 255 letters (as Windows counts), however long the writer's temporary name would be; a longer one is
// the system's to refuse.
void TestCliReport::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    // Pads the name with 'r' until adding ".html" reaches the byte count. For 230 the loop stops
    // at 225 'r', and the name has 230 bytes. For 256 it has 256 bytes, one more than Linux
    // allows, so that row expects a refusal.
    const auto named = [](const QString &start, int bytes) {
        QString name = start;
        while (name.toUtf8().size() + 5 < bytes)
            name += QLatin1Char('r');
        return name + QStringLiteral(".html");
    };
    QTest::newRow("230 bytes") << named(QString(), 230) << true;
    QTest::newRow("236 bytes") << named(QString(), 236) << true;
    QTest::newRow("255 bytes") << named(QString(), 255) << true;
    // 125 times é at 2 UTF-8 bytes each, plus ".html", makes 255 bytes but only 130 letters.
    QTest::newRow("255 bytes of two-byte letters") << QString(125, QChar(0xE9)) + QStringLiteral(".html") << true;
    // 62 emoji at 4 UTF-8 bytes each make 248 bytes, and "r.html" adds 6, for 254. In UTF-16 the
    // same name has 130 units.
    QTest::newRow("254 bytes of four-byte letters") << QString(QStringLiteral("\U0001F600")).repeated(62)
                                                           + QStringLiteral("r.html") << true;
    QTest::newRow("256 bytes") << named(QString(), 256) << false;
}

void TestCliReport::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
#ifdef Q_OS_WIN
    // Windows counts a name's length in UTF-16 units, and the writer's names are cut by that count; Wine
    // keeps the names in its host's file system, which counts UTF-8 bytes.
    if (name.toUtf8().size() != name.size())
        QSKIP("under Wine a name is limited by its UTF-8 bytes on the host, not by Windows's count");
#endif
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    QTemporaryDir scratch;
    const QString file = QDir::toNativeSeparators(scratch.filePath(name));
    // The first round makes the file and the second writes over it. A name that fits alone must
    // still fit while the report replaces an existing file of the same name.
    for (int round = 0; round < 2; ++round) { // made, then replaced
        const CliRun r = runCli({QStringLiteral("report"), folder, QStringLiteral("-o"), file});
        QCOMPARE(r.code, written ? 0 : 1);
        QCOMPARE(TestFiles::readFile(file).startsWith("<!DOCTYPE html>"), written);
        if (!written)
            QVERIFY2(r.err.startsWith(QStringLiteral("Cannot write %1: ").arg(file)), qPrintable(r.err));
        // Nothing left beside it.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 written ? QStringList{name} : QStringList());
    }
}

void TestCliReport::htmlToOutputOrFile()
{
    // A slave with node address 5, and one register with index 9 on slave row 1.
    const QString folder = m_ws.make({{QStringLiteral("5"), 2, 4, QStringLiteral("Pump")}}, {{1, QStringLiteral("9"), 1, 1, 2}});
    const CliRun toOutput = runCli({QStringLiteral("report"), folder});
    QCOMPARE(toOutput.code, 0);
    QCOMPARE(toOutput.err, QString());
    const Html html = readHtml(toOutput.out);
    QVERIFY2(html.error.isEmpty(), qPrintable(html.error));
    // Row 1 of the map table comes after the header row. Index 9 gives 400001 + 9 = 400010 and
    // 300001 + 9 = 300010, and "1: 5" names slave row 1 at node 5.
    QCOMPARE(html.table(QStringLiteral("map"), 0).value(1),
             (QStringList{"9", "400010", "300010", "1: 5", "1", "2", "Pump"}));

    const QString file = m_ws.file(QStringLiteral("out.html"));
    const CliRun toFile = runCli({QStringLiteral("report"), folder, QStringLiteral("-o"), file});
    QCOMPARE(toFile.code, 0);
    // With -o, standard output carries only the path of the written file and a newline, not the
    // report.
    QCOMPARE(toFile.out, file + QLatin1Char('\n'));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The same report but for the moment it was made.
    static const QRegularExpression madeOn(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT[^<]*"));
    QCOMPARE(QString::fromUtf8(written.readAll()).replace(madeOn, QString()),
             QString(toOutput.out).replace(madeOn, QString()));
}

// The compile's warnings about values are in the problems box, rows named as the compile names them.
// The settings name register 0 as the slave-state register.
void TestCliReport::problemsNameTheValuesTheDeviceGetsOtherwise_data()
{
    QTest::addColumn<QVector<Slave>>("slaves");
    QTest::addColumn<QVector<Register>>("registers");
    QTest::addColumn<QStringList>("lines"); // the problem's lines after its heading; empty: no problem
    const QVector<Slave> one{{QStringLiteral("1"), 2, 2, QStringLiteral("A")}};
    QTest::newRow("none") << one << QVector<Register>{{1, QStringLiteral("3"), 1, 1, 2}} << QStringList();
    QTest::newRow("index -1") << one << QVector<Register>{{1, QStringLiteral("-1"), 1, 1, 2}}
                              << QStringList{"register row 1 of the read page: index -1 is served as 65535"};
    QTest::newRow("the slave-state register's index")
        << one << QVector<Register>{{1, QStringLiteral("3"), 1, 1, 2}, {2, QStringLiteral("0"), 1, 1, 2}}
        << QStringList{"register row 1 of the write page: index 0 is also the register of the DeviceNet slaves' "
                       "state (communication settings): the device gets both at one address"};
    // Two slaves share node address 5. The second register points to slave row 3, but the list has
    // only two rows.
    QTest::newRow("two slaves at one address, a register of none")
        << QVector<Slave>{{QStringLiteral("5"), 2, 2, QStringLiteral("A")}, {QStringLiteral("5"), 2, 2, QString()}}
        << QVector<Register>{{1, QStringLiteral("3"), 1, 1, 2}, {1, QStringLiteral("4"), 3, 1, 2}}
        << QStringList{"slave row 2: node address 5 is also that of slave row 1: no two nodes of a DeviceNet network "
                       "can share an address",
                       "register row 2 of the read page: its slave row 3 is not in the slave list: the device does "
                       "not get this register"};
}

void TestCliReport::problemsNameTheValuesTheDeviceGetsOtherwise()
{
    QFETCH(QVector<Slave>, slaves);
    QFETCH(QVector<Register>, registers);
    QFETCH(QStringList, lines);
    // Each row gets its own folder, named by its data tag. The documents of one row then cannot
    // mix with those of another row in the shared workspace.
    const QString folder = m_ws.make(slaves, registers, QString::fromLatin1(QTest::currentDataTag()));
    const CliRun r = runCli({QStringLiteral("report"), folder});
    QCOMPARE(r.code, 0);
    const Html html = readHtml(r.out);
    QVERIFY2(html.error.isEmpty(), qPrintable(html.error));
    // A configuration without problems must give no problems box at all, not an empty one.
    if (lines.isEmpty()) {
        QCOMPARE(html.problems, QStringList());
        return;
    }
    QCOMPARE(html.problems.size(), 1);
    // The count is in the heading. With 1 line the wording is singular, "1 value that is wrong or
    // clashes"; with 2 lines it is "2 values that are wrong or clash".
    const QString heading = lines.size() == 1 ? QStringLiteral("The device would get 1 value that is wrong or clashes:")
                                              : QStringLiteral("The device would get %1 values that are wrong or clash:")
                                                    .arg(lines.size());
    // The single box holds the heading and then one line per problem, in the order of the row.
    QCOMPARE(html.problems.first().split(QLatin1Char('\n')), QStringList{heading} + lines);
}

void TestCliReport::languageFromTheWorkspace()
{
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    // LANGUAGE lies beside PROJECTS, so --language with a bare name finds the file there.
    QDir().mkpath(m_ws.dir.filePath(QStringLiteral("LANGUAGE")));
    // QFile::copy does not write over an existing file. The shared workspace may already hold this
    // file from an earlier run of the slot, so it is removed first.
    QFile::remove(m_ws.dir.filePath(QStringLiteral("LANGUAGE/Deutsch.lng")));
    QVERIFY(QFile::copy(QStringLiteral(SW_SOURCE_DIR "/lang/Deutsch.lng"),
                        m_ws.dir.filePath(QStringLiteral("LANGUAGE/Deutsch.lng"))));
    const CliRun r = runCli({QStringLiteral("report"), folder, QStringLiteral("--language"), QStringLiteral("Deutsch")});
    QCOMPARE(r.code, 0);
    const Html html = readHtml(r.out);
    // The heading of the map section and the node address column title of the slave table, both in
    // German.
    QCOMPARE(html.texts.value(QStringLiteral("map")).value(0), QStringLiteral("Registertabelle"));
    QCOMPARE(html.table(QStringLiteral("slaves"), 0).value(0).value(1), QStringLiteral("Knotenadresse"));
}

// A language file asked for and not read gives no report in English in its place.
void TestCliReport::unreadableLanguageRefused_data()
{
    QTest::addColumn<QString>("kind");
    // A bare name is looked up in the workspace's LANGUAGE folder, while a path is used as it
    // stands.
    QTest::addColumn<bool>("byName"); // --language NAME from the workspace's LANGUAGE folder, else its path
    QTest::newRow("too large, by path") << "large" << false;
    QTest::newRow("too large, by name") << "large" << true;
    QTest::newRow("no permission to read") << "unreadable" << false;
}

void TestCliReport::unreadableLanguageRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, byName);
    const QString folder = m_ws.make({{QStringLiteral("1"), 2, 2, QStringLiteral("A")}}, {});
    QDir().mkpath(m_ws.dir.filePath(QStringLiteral("LANGUAGE")));
    const QString file = m_ws.file(QStringLiteral("LANGUAGE/Klingon.lng"));
    QFile::remove(file);
    QFile language(file);
    QVERIFY(language.open(QIODevice::WriteOnly));
    // A valid first line, so only the file's size or its permissions can make it unreadable.
    language.write("STR1752 = Bericht: %1\n");
    if (kind == QLatin1String("large")) {
        QVERIFY(language.resize(65 * 1024 * 1024)); // sparse: no disk taken
        language.close();
    } else {
        language.close();
        // Write permission only, so the program's attempt to read must fail.
        QVERIFY(language.setPermissions(QFileDevice::WriteOwner));
        // Some users can read the file anyway. The permissions are restored first, so that the
        // file can still be removed.
        if (QFileInfo(file).isReadable() || TestFiles::readFile(file).size() > 0) {
            language.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSKIP("this user reads every file (root, or Windows)");
        }
    }
    const CliRun r = runCli({QStringLiteral("report"), folder, QStringLiteral("--language"),
                             byName ? QStringLiteral("Klingon") : file});
    // The permissions are restored and the file is removed before any check. A failing QCOMPARE
    // returns at once, and must not leave an unreadable Klingon.lng in the shared workspace.
    language.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(file);
    QCOMPARE(r.code, 1);
    // Nothing on standard output: the run must not fall back to an English report.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Klingon.lng")), qPrintable(r.err));
}

void TestCliReport::pdfText_data()
{
    QTest::addColumn<QString>("mnemonic");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("example") << "Slave 1" << ""
                             << QStringList{"Configuration report: Plant A", "Baudrate 250K",
                                            "1 1 Slave 1 4 2 4", "100 400101 300101 1: 1 1 2 Slave 1",
                                            "200 400201 300201 2: 2 None 3 Slave 2", "Total 2 8 1 9"};
    // Mnemonics that look like markup must show in the PDF exactly as typed.
    QTest::newRow("script") << "<script>alert(1)</script>" << "" << QStringList{"1 1 <script>alert(1)</script> 4 2 4"};
    QTest::newRow("entity") << "&amp;" << "" << QStringList{"1 1 &amp; 4 2 4"};
    QTest::newRow("attribute break") << "\"><img src=x>" << "" << QStringList{"1 1 \"><img src=x> 4 2 4"};
    QTest::newRow("german") << "Slave 1" << "Deutsch"
                            << QStringList{"Konfigurationsbericht: Plant A", "Registertabelle", "Leseseite",
                                           "Knotenadresse"};
}

void TestCliReport::pdfText()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, mnemonic);
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    const QString folder = m_ws.make({{QStringLiteral("1"), 4, 2, mnemonic}, {QStringLiteral("2"), 6, 8, QStringLiteral("Slave 2")}},
                                     {{1, QStringLiteral("100"), 1, 1, 2}, {2, QStringLiteral("200"), 2, 0, 3}});
    const QString pdf = m_ws.file(QStringLiteral("report.pdf"));
    QStringList arguments{QStringLiteral("report"), folder, QStringLiteral("--pdf"), QStringLiteral("-o"), pdf};
    if (!language.isEmpty())
        arguments << QStringLiteral("--language") << QStringLiteral(SW_SOURCE_DIR "/lang/") + language + QStringLiteral(".lng");
    const CliRun r = runCli(arguments);
    QCOMPARE(r.code, 0);
    const QStringList pages = pdfPages(pdf);
    // The report of this configuration takes five pages.
    QCOMPARE(pages.size(), 5);
    const QString all = pages.join(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(all.contains(line), qPrintable(line + QStringLiteral("\n---\n") + all));
    // Every page's foot: the configuration's name and "n / N".
    for (int i = 0; i < pages.size(); ++i) {
        // For the third of five pages the foot reads "Plant A 3 / 5". The spaces around the slash
        // are optional, and the text must end there, apart from trailing blank space.
        const QRegularExpression foot(QStringLiteral("Plant A %1 ?/ ?%2\\s*$").arg(i + 1).arg(pages.size()));
        QVERIFY2(foot.match(pages.at(i)).hasMatch(), qPrintable(pages.at(i)));
    }
}

// The largest configuration: every register's reference numbers are in the PDF, on pages of A4.
void TestCliReport::largestPdfWhole()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString folder = m_ws.project(QStringLiteral("Largest"));
    // writeLargest fills the folder, and ParGen.xml is written separately, as make does for the
    // other folders.
    writeLargest(folder);
    write(folder + QStringLiteral("/ParGen.xml"), kParGen);
    const QString pdf = m_ws.file(QStringLiteral("largest.pdf"));
    const CliRun r = runCli({QStringLiteral("report"), folder, QStringLiteral("--pdf"), QStringLiteral("-o"), pdf});
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo(pdf).size() < 5 * 1024 * 1024);
    const QStringList pages = pdfPages(pdf);
    const QString text = pages.join(QLatin1Char('\n'));
    // 2 × 6144 rows, with indexes 0 to 12287. For index 12 the expected row is "\n 12 400013
    // 300013 ".
    for (int index = 0; index < 2 * 6144; ++index) {
        const QString row = QStringLiteral("\n %1 %2 %3 ").arg(index).arg(400001 + index).arg(300001 + index);
        // Stops at the first missing register, so the message names one register instead of
        // thousands.
        if (!text.contains(row))
            QFAIL(qPrintable(QStringLiteral("register %1 is missing").arg(index)));
    }
    // Each of the 63 slaves is expected with its row number, node address and mnemonic. For
    // example, slave 5 gives "\n 5 5 Slave 5 ".
    for (int slave = 1; slave <= 63; ++slave)
        QVERIFY(text.contains(QStringLiteral("\n %1 %1 Slave %1 ").arg(slave)));

    // Each page of a register table, the pages it runs onto too, shows the table's header row above its
    // first register.
    static const QRegularExpression registerRow(QStringLiteral("^ ?\\d+ 4\\d{5} 3\\d{5} "),
                                                QRegularExpression::MultilineOption);
    // The header's titles wrap onto a second line in their columns.
    static const QRegularExpression header(
        QStringLiteral("(^|\\n) ?Index Holding Input register Slave \\(row: node High Low byte Mnemonic\\n"
                       " ?register \\(4x\\) \\(3x\\) address\\) byte\\n$"));
    int registerPages = 0;
    for (const QString &page : pages) {
        // The first register row on the page. Pages that have none, such as the slave list's
        // pages, are skipped.
        const QRegularExpressionMatch first = registerRow.match(page);
        if (!first.hasMatch())
            continue;
        ++registerPages;
        // The header must end exactly where the first register row starts, with only its two lines
        // in between. A page that continues the table without its header fails here.
        QVERIFY2(header.match(page.left(first.capturedStart())).hasMatch(), qPrintable(page.left(600)));
    }
    // The 12288 register rows must spread over more than 200 pages.
    QVERIFY2(registerPages > 200, qPrintable(QString::number(registerPages)));
}

void TestCliReport::pdfKeepsEveryWord_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("lines"); // at least
    QStringList words;
    // w0001 to w3000, each padded to four digits. None of them is a bare number, so numberOrTitle
    // never drops one.
    for (int i = 1; i <= 3000; ++i)
        words.append(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    QString unbroken;
    // 20000 letters that repeat a to z, with no space, so the column can only break this word
    // inside itself.
    for (int i = 0; unbroken.size() < 20000; ++i)
        unbroken += QStringLiteral("abcdefghijklmnopqrstuvwxyz").at(i % 26);
    QTest::newRow("line break") << "Pump\nValve" << 2;
    QTest::newRow("line break of Windows") << "Pump\r\nValve" << 2;
    QTest::newRow("empty line") << "Pump\n\nValve" << 2;
    QTest::newRow("longer than a page") << words.join(QLatin1Char(' ')) << 300;
    QTest::newRow("no break") << unbroken << 300;
    // 1048576 letters 'm' with no break in them.
    QTest::newRow("a megabyte without a break") << QString(1 << 20, QLatin1Char('m')) << 10000;
}

// A description, whatever its length and breaks, is in the PDF whole, in its column, with its line breaks;
// a row taller than a page goes on on the next pages.
void TestCliReport::pdfKeepsEveryWord()
{
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, description);
    QFETCH(int, lines);
    // The description becomes the only slave's mnemonic, and there are no registers.
    const QString folder = m_ws.make({{QStringLiteral("1"), 4, 2, description}}, {}, QStringLiteral("Words"));
    const QString pdf = m_ws.file(QStringLiteral("words.pdf"));
    const CliRun r = runCli({QStringLiteral("report"), folder, QStringLiteral("--pdf"), QStringLiteral("-o"), pdf});
    QCOMPARE(r.code, 0);
    const PdfWords all = pdfWords(pdf);
    QVERIFY(!all.words.isEmpty());

    // The slave list's pages each begin its table with the column titles; below them stand the row's
    // cells: the numbers and the description.
    // The column of the description: the third of seven, of shares 1, 2, 6, 2, 2, 2, 2, between margins
    // of 12 mm. A word that starts in it must end in it.
    const double margin = 12 / 25.4 * 72;
    const double width = all.pageWidth - 2 * margin;
    // The shares add up to 17, and the third column runs from share 3 to share 9. On a page 595.28
    // points wide, the column runs from about 127.1 to 313.2 points.
    const double left = margin + width * 3 / 17;
    const double right = margin + width * 9 / 17;
    // Per page, the lower edge of the title "Mnemonic". Only the words below it count, and only
    // pages that have the title count at all.
    QHash<int, double> titlesEnd;
    for (const PdfWord &word : all.words)
        if (word.text == QLatin1String("Mnemonic"))
            titlesEnd.insert(word.page, word.bottom);
    QVERIFY(!titlesEnd.isEmpty());
    // Numbers and the words of the titles may also fall between the column's edges. They are left
    // out, so that only the description's words are gathered.
    static const QRegularExpression numberOrTitle(
        QStringLiteral("^(\\d+|Row|Node|address|Mnemonic|N|Byte|IN|OUT|Unmapped|bytes)$"));
    QVector<PdfWord> found;
    for (const PdfWord &word : all.words)
        if (titlesEnd.contains(word.page) && word.top > titlesEnd.value(word.page) && word.left > left - 0.5 &&
            word.left < right && !numberOrTitle.match(word.text).hasMatch())
            found.append(word);
    // Sorting by page, then top, then left puts the words in reading order. The joined text can
    // then be compared with the description.
    std::stable_sort(found.begin(), found.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::tie(a.page, a.top, a.left) < std::tie(b.page, b.top, b.left);
    });

    QSet<QPair<int, int>> lineTops;
    QString text;
    for (const PdfWord &word : found) {
        // A word that starts inside the column but ends more than half a point past its right edge
        // spills into the next column.
        if (word.right > right + 0.5)
            QFAIL(qPrintable(QStringLiteral("\"%1\" on page %2 runs from %3 to %4, out of its column (%5 to %6)")
                                 .arg(word.text.left(40)).arg(word.page).arg(word.left).arg(word.right).arg(left)
                                 .arg(right)));
        // Distinct pairs of page and rounded top count the lines the description takes, page
        // breaks included.
        lineTops.insert({word.page, qRound(word.top)});
        text += word.text;
    }
    // The joined words have no blanks between them. For example, "Pump\r\nValve" is expected as
    // "PumpValve".
    QString expected = description;
    expected.remove(QRegularExpression(QStringLiteral("\\s")));
    // The sizes are compared first, so a megabyte that does not match is reported by its size, not
    // by its whole text.
    QCOMPARE(text.size(), expected.size());
    QVERIFY(text == expected);
    QVERIFY2(lineTops.size() >= lines, qPrintable(QString::number(lineTops.size())));
    // The row's numbers are there once, on its first page.
    const QStringList pages = pdfPages(pdf);
    // Some page must hold the row number with node address 1, and the numbers 4 2 4 after the
    // description.
    QVERIFY(std::any_of(pages.begin(), pages.end(), [](const QString &page) {
        return page.contains(QLatin1String("\n 1 1 ")) && page.contains(QLatin1String(" 4 2 4"));
    }));
}

void TestCliReport::userTextsCannotTurnTheWords_data()
{
    QTest::addColumn<QString>("name");     // the configuration's folder, and a slave's node address
    QTest::addColumn<QString>("isolated"); // as it stands among the program's words
    // FSI, PDI, RLI and RLO are the Unicode controls first strong isolate, pop directional
    // isolate, right-to-left isolate and right-to-left override.
    const QChar fsi(0x2068);
    const QChar pdi(0x2069);
    const QChar rli(0x2067);
    const QChar rlo(0x202E);
    QTest::newRow("override") << QStringLiteral("Plant %1evil").arg(rlo)
                              << QStringLiteral("%1Plant %2evil%3").arg(fsi, rlo, pdi);
    // A PDI that closes nothing is dropped. The text is then isolated like the override row.
    QTest::newRow("closing what it did not open") << QStringLiteral("Plant %1%2evil").arg(pdi, rlo)
                                                  << QStringLiteral("%1Plant %2evil%3").arg(fsi, rlo, pdi);
    // The open RLI gets a PDI of its own before the PDI of the outer isolate, so two PDIs end the
    // text.
    QTest::newRow("isolate left open") << QStringLiteral("Plant %1evil").arg(rli)
                                       << QStringLiteral("%1Plant %2evil%3%3").arg(fsi, rli, pdi);
    QTest::newRow("hebrew") << QStringLiteral("\u05DE\u05E4\u05E2\u05DC 2")
                            << QStringLiteral("%1\u05DE\u05E4\u05E2\u05DC 2%2").arg(fsi, pdi);
    // Text without right-to-left letters or controls stays exactly as it is.
    QTest::newRow("plain") << "Plant B" << "Plant B";
}

// A folder name or a node address with right-to-left letters or direction controls is set apart from the
// words around it (Unicode isolates), in the HTML, the PDF and the command's messages.
void TestCliReport::userTextsCannotTurnTheWords()
{
    QFETCH(QString, name);
    QFETCH(QString, isolated);
    // The name serves both as the folder's name and as the slave's node address. Since a name is
    // not an integer, the compile's problems quote it.
    const QString folder = m_ws.make({{name, 2, 2, QStringLiteral("A")}}, {{1, QStringLiteral("9"), 1, 1, 2}}, name);
    // A bank2.bin of the wrong size: a problem that names the file in the folder.
    write(folder + QStringLiteral("/bin/bank.bin"), "b");
    write(folder + QStringLiteral("/bin/bank2.bin"), "abc");
    const QString bank2 = QDir::toNativeSeparators(QStringLiteral("/bin/bank2.bin"));
    // The folder's whole path is the user's: the isolate begins with it.
    const QString isolatedFolder =
        name == isolated ? folder : QChar(0x2068) + folder.chopped(name.size()) + isolated.mid(1);

    const CliRun r = runCli({QStringLiteral("report"), folder});
    QCOMPARE(r.code, 0);
    const Html html = readHtml(r.out);
    QVERIFY2(html.error.isEmpty(), qPrintable(html.error));
    QCOMPARE(html.title, QStringLiteral("Configuration report: ") + isolated);
    // The first problem is the size of bank2.bin, named by the isolated folder and then the file's
    // path within it.
    QCOMPARE(html.problems.value(0), isolatedFolder + bank2 + QStringLiteral(" is no bank2.bin: 3 bytes"));
    // The map table's slave column shows the row, then the isolated node address.
    QCOMPARE(html.table(QStringLiteral("map"), 0).value(1).value(3), QStringLiteral("1: ") + isolated);
    // The compile refuses the node address, and quotes it.
    QCOMPARE(html.problems.last(), isolatedFolder + QDir::toNativeSeparators(QStringLiteral("/DNET_Net.xml")) +
                                       QStringLiteral(": row 1: attribute ID \"%1\" is not an integer").arg(isolated));

    const QString document = folder + QStringLiteral("/DefReg.xml");
    const CliRun refused = runCli({QStringLiteral("report"), folder, QStringLiteral("-o"), document});
    QCOMPARE(refused.code, 1);
    const QString words = QStringLiteral(" is a file of the configuration: the report is not written over it.\n");
    // A plain name gives the exact line. Otherwise only the isolate's edges are checked: FSI at
    // the start and PDI right before the message's own words.
    if (name == isolated) {
        QCOMPARE(refused.err, QDir::toNativeSeparators(document) + words);
    } else {
        QVERIFY2(refused.err.startsWith(QChar(0x2068)), qPrintable(refused.err));
        QVERIFY2(refused.err.endsWith(QChar(0x2069) + words), qPrintable(refused.err));
    }

    // The HTML and the error messages have been checked by now. Only the PDF part is skipped
    // without pdftotext.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = m_ws.file(QStringLiteral("isolated.pdf"));
    QCOMPARE(runCli({QStringLiteral("report"), folder, QStringLiteral("--pdf"), QStringLiteral("-o"), pdf}).code, 0);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Pages and all runs of blank space, line breaks included, are made single spaces, so a
    // message that wraps in the PDF still matches.
    QString text = pdfPages(pdf).join(QLatin1Char(' ')).replace(space, QStringLiteral(" "));
    // The words around the name read from left to right as they were written. (A text with Hebrew letters
    // is shaped, and then "fi" is one glyph.)
    if (name.contains(QChar(0x05DE)))
        text.replace(QChar(0xFB01), QStringLiteral("fi"));
    QVERIFY2(text.contains(QStringLiteral("Configuration report: ")), qPrintable(text.left(2000)));
    // The words after the isolated folder read in their written order, so nothing before the
    // filename has turned them around.
    QVERIFY2(text.contains(QStringLiteral("bank2.bin is no bank2.bin: 3 bytes")), qPrintable(text.left(2000)));
}

QTEST_MAIN(TestCliReport)
#include "tst_cli_report.moc"
