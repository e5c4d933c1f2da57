// The selected row of every list and table reads as well when its view has no focus as when it has: the
// palette of the real views, and the row as painted, in the real windows with the Example configuration.
// The system's palette is set first to one whose unfocused selection is white on light grey, as some
// systems have it; under Wine the Windows style paints the rows itself, and the painted row shows it.
#include "AppWindows.h"
#include "TFDefineModbusRegs.h"
#include "TFDeviceNetNetwork.h"
#include "TFFabricoreFirmWare.h"
#include "TFImportEds.h"
#include "TFMapOverview.h"
#include "TFOpenConf.h"
#include "TestWorkspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Relative luminance as the contrast rule of the Web Content Accessibility Guidelines defines it.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast between the row's background (its most frequent colour) and its text (the pixel that
// differs most from it); 1 when the row shows no text at all.
double textContrast(const QImage &row)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            ++counts[row.pixel(x, y) | 0xff000000u];
    if (counts.empty())
        return 1;
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; })
            ->first;
    double best = 1;
    for (const auto &entry : counts)
        best = std::max(best, contrast(entry.first, background));
    return best;
}

struct Program
{
    TestWorkspace ws;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<TFMapOverview> overview;
    std::unique_ptr<TFImportEds> importEds;

    Program()
    {
        if (!copyTree(QStringLiteral(SW_SOURCE_DIR "/examples/Example"), ws.path(QStringLiteral("PROJECTS/Example"))))
            qFatal("cannot copy the Example configuration");
        AppSettings settings;
        settings.projectname = QStringLiteral("Example");
        settings.write(ws.context.settingsPath());
        windows = std::make_unique<AppWindows>(ws.context);
    }

    QWidget *window(const QString &name)
    {
        if (name == QLatin1String("TFMapOverview")) {
            windows->defineModbus()->show();
            overview =
                std::make_unique<TFMapOverview>(ws.context, windows->defineModbus()->map(), windows->defineModbus());
            return overview.get();
        }
        if (name == QLatin1String("TFImportEds")) {
            Eds::Device device;
            device.productName = QStringLiteral("Valve terminal");
            device.inputs = {Eds::IoEntry{1, 4, QStringLiteral("Inputs")}};
            device.outputs = {Eds::IoEntry{2, 2, QStringLiteral("Outputs")}};
            importEds = std::make_unique<TFImportEds>(
                ws.context, device, ws.path(QStringLiteral("valve.eds")),
                QStringList{QStringLiteral("valve.eds, line 3: a warning"), QStringLiteral("valve.eds, line 4: another")},
                1, QString(), windows->mainWindow());
            return importEds.get();
        }
        if (name == QLatin1String("TFDefineModbusRegs")) {
            // A slave's registers are listed once the slave is picked.
            TFDefineModbusRegs *map = windows->defineModbus();
            map->show();
            map->findChild<QListWidget *>(QStringLiteral("LB_DeviceNet_Slave_Read_Frames"))->setCurrentRow(0);
            return map;
        }
        const QList<QWidget *> all = {windows->openConf(), windows->deviceNet()};
        for (QWidget *w : all)
            if (w->objectName() == name)
                return w;
        return nullptr;
    }
};

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unfocusedRowReads_data();
    void unfocusedRowReads();
};

void TestSelection::initTestCase()
{
    QPalette system = QApplication::palette();
    system.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 120, 215));
    system.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    system.setColor(QPalette::Inactive, QPalette::Highlight, QColor(240, 240, 240));
    system.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(system);
}

void TestSelection::unfocusedRowReads_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("view");
    QTest::newRow("open configuration") << "TFOpenConf" << "ListBox1";
    QTest::newRow("slave list") << "TFDeviceNetNetwork" << "sga";
    QTest::newRow("register map, slaves") << "TFDefineModbusRegs" << "LB_DeviceNet_Slave_Read_Frames";
    QTest::newRow("register map, registers") << "TFDefineModbusRegs" << "LB_Modbus_Read_Regs";
    QTest::newRow("overview, registers") << "TFMapOverview" << "TV_Registers";
    QTest::newRow("overview, free bytes") << "TFMapOverview" << "LB_Free_Bytes";
    QTest::newRow("EDS import, warnings") << "TFImportEds" << "LB_Warnings";
}

void TestSelection::unfocusedRowReads()
{
    QFETCH(QString, window);
    QFETCH(QString, view);
    Program program;
    QWidget *w = program.window(window);
    QVERIFY(w);
    w->show();
    QCoreApplication::processEvents();
    auto *list = w->findChild<QAbstractItemView *>(view);
    QVERIFY2(list, qPrintable(view));
    QVERIFY(list->isVisible());

    // The first cell of the first row that can be chosen and shows a text, selected as a click selects it; then
    // the focus goes to a button.
    const QAbstractItemModel *model = list->model();
    QModelIndex chosen;
    for (int c = 0; c < model->columnCount() && !chosen.isValid(); ++c) {
        const QModelIndex index = model->index(0, c);
        if ((model->flags(index) & Qt::ItemIsSelectable) && !index.data().toString().trimmed().isEmpty())
            chosen = index;
    }
    QVERIFY2(chosen.isValid(), "the view's first row has no cell to choose with a text");
    list->setCurrentIndex(chosen);
    list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    for (QPushButton *button : w->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->isEnabled()) {
            button->setFocus();
            break;
        }
    }
    list->clearFocus();
    QCoreApplication::processEvents();
    QVERIFY(!list->hasFocus());

    // The palette: an unfocused view paints with the Inactive group.
    const QPalette palette = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        QCOMPARE(palette.color(QPalette::Inactive, role), palette.color(QPalette::Active, role));

    // The row as painted: its text stands out from its background.
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(chosen).intersected(list->viewport()->rect());
    QVERIFY(!cell.isEmpty());
    const qreal scale = image.devicePixelRatio();
    const double seen = textContrast(image.copy(QRect(cell.topLeft() * scale, cell.size() * scale)));
    QVERIFY2(seen >= 3.0, qPrintable(QStringLiteral("contrast %1 of the selected row's text").arg(seen)));
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
