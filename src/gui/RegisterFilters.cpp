/*
 * Builds the slave and page combo boxes shared by the register tables and turns their current
 * entries into filter values. Entry 0 of each box leaves its filter open: slave() is the entry
 * minus one, and page() maps the entry through PageFilters. The constructor fills the slave
 * entries once from the map. The page entries start blank and get their words only from setTexts.
 */
#include "RegisterFilters.h"

#include "Accessibility.h"
#include "ErrorReport.h"
#include "documents/MapOverview.h"
#include "documents/ModbusMap.h"
#include "text/TextCatalog.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace {

// Entry order of the page filter, and the page each entry stands for (0 both).
const int PageFilters[] = {0, ModbusMap::Read, ModbusMap::Write};

QLabel *filterLabel(QWidget *window, const QString &objectName, QComboBox *field)
{
    // Owned by the window; the buddy gives the box the label's shortcut, and the caption names the
    // box for accessibility.
    auto *label = new QLabel(window);
    label->setObjectName(objectName);
    label->setBuddy(field);
    Accessibility::setCaption(field, {label});
    return label;
}

} // namespace

RegisterFilters::RegisterFilters(QWidget *window, const ModbusMap &map, Messages *messages,
                                 const std::function<void()> &onChange)
{
    slaves = new QComboBox(window);
    slaves->setObjectName(QStringLiteral("CB_Filter_Slave"));
    slaveLabel = filterLabel(window, QStringLiteral("L_Filter_Slave"), slaves);
    pages = new QComboBox(window);
    pages->setObjectName(QStringLiteral("CB_Filter_Page"));
    pageLabel = filterLabel(window, QStringLiteral("L_Filter_Page"), pages);

    // Entry 0 stands for all slaves; its text comes from setTexts.
    slaves->addItem(QString());
    for (int s = 0; s < map.slaveCount(); ++s) {
        const TDNET_Slave &slave = map.slave(s);
        // Numbered from 1, as the tables show the slave; for example, the slave at position 2 is
        // listed as "3: " plus its ID.
        QString entry = QString::number(s + 1) + QStringLiteral(": ") + slave.ID;
        if (!slave.Mnemonic.isEmpty())
            entry += QStringLiteral(" (") + slave.Mnemonic + QLatin1Char(')');
        slaves->addItem(entry);
    }
    pages->addItems({QString(), QString(), QString()});
    // Both boxes share one wrapped callback.
    const auto changed = ErrorReport::guarded(messages, onChange);
    QObject::connect(slaves, &QComboBox::currentIndexChanged, window, changed);
    QObject::connect(pages, &QComboBox::currentIndexChanged, window, changed);
}

void RegisterFilters::setTexts(const TextCatalog &catalog, int slaveLabelText, int allSlaves, int pageLabelText,
                               int bothPages)
{
    slaveLabel->setText(catalog.text(slaveLabelText));
    slaves->setItemText(0, catalog.text(allSlaves));
    pageLabel->setText(catalog.text(pageLabelText));
    pages->setItemText(0, catalog.text(bothPages));
    pages->setItemText(1, catalog.text(1369));
    pages->setItemText(2, catalog.text(1370));
    // Which way each page's bytes go, for a reader of "in Read" who thinks of the client's side.
    pages->setItemData(1, MapOverview::pageDirection(ModbusMap::Read, catalog), Qt::ToolTipRole);
    pages->setItemData(2, MapOverview::pageDirection(ModbusMap::Write, catalog), Qt::ToolTipRole);
}

int RegisterFilters::slave() const
{
    // Entry 0 gives -1 (all slaves); entry k gives the slave at position k - 1.
    return slaves->currentIndex() - 1;
}

int RegisterFilters::page() const
{
    // currentIndex is -1 while the box has no current entry; the clamp then reads "both pages"
    // rather than reading before the array.
    return PageFilters[std::max(0, pages->currentIndex())];
}
