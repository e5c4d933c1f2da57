/*
 * Adds a tools button and menu to the Modbus register dialog and runs its commands on the dialog's
 * map: automatic mapping for one slave or for all, the overview window, and CSV export and import.
 * Each menu command is wrapped by ErrorReport::guarded. A command that changes the map first
 * copies it and records the copy in m_edits as an undo step. It then refreshes the lists, the undo
 * controls and the status line, and brings the first changed place into view. The texts are set
 * again at each showing of the dialog. The automatic mapping dialog is made on first use and kept
 * for later ones.
 */
#include "RegisterMapTools.h"

#include "TFAutoMap.h"
#include "TFDefineModbusRegs.h"
#include "TFMapOverview.h"
#include "UndoControls.h"
#include "documents/AutoMap.h"
#include "documents/MapCsv.h"

#include "base/ParseIntOrDefault.h"
#include "documents/MapOverview.h"
#include "text/Plural.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

RegisterMapTools::RegisterMapTools(TFDefineModbusRegs &dialog)
    : QObject(&dialog)
    , m_dialog(dialog)
{
    setObjectName(QStringLiteral("RegisterMapTools"));
    // Bottom left, level with OK and Cancel: the only free room outside the pages.
    m_button = dialog.makeButton(&dialog, QStringLiteral("Btn_Map_Tools"), QRect(8, 494, 130, 28));

    m_menu = new QMenu(&dialog);
    m_menu->setObjectName(QStringLiteral("PM_Map_Tools"));
    Messages *messages = dialog.m_ctx.messages;
    // Each action starts with no text until setTexts, carries an object name, and runs its member
    // command through the guard, so a throw becomes a message instead of leaving the slot.
    const auto addAction = [this, messages](const char *name, void (RegisterMapTools::*command)()) {
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this,
                ErrorReport::guarded(messages, [this, command] { (this->*command)(); }));
        return action;
    };
    m_autoMapSlave = addAction("A_AutoMap_Slave", &RegisterMapTools::autoMapSlave);
    m_autoMapAll = addAction("A_AutoMap_All", &RegisterMapTools::autoMapAll);
    m_menu->addSeparator();
    m_overview = addAction("A_Overview", &RegisterMapTools::showOverview);
    m_menu->addSeparator();
    m_export = addAction("A_Export_CSV", &RegisterMapTools::exportCsv);
    m_import = addAction("A_Import_CSV", &RegisterMapTools::importCsv);
    // Checked before each showing, so "for slave" is enabled only while a slave is selected on the
    // page in view.
    connect(m_menu, &QMenu::aboutToShow, this, &RegisterMapTools::updateActions);

    // Opens the menu just below the button's bottom-left corner.
    connect(m_button, &QPushButton::clicked, this,
            [this] { popupAt(m_button->mapToGlobal(QPoint(0, m_button->height()))); });
    for (const auto &page : dialog.m_pages) {
        for (QListWidget *list : {page.slaves, page.regs}) {
            // Without CustomContextMenu the list would not send customContextMenuRequested.
            list->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(list, &QWidget::customContextMenuRequested, this,
                    [this, list](const QPoint &position) { listContextMenu(list, position); });
        }
    }
    // The language may change while the dialog is closed: the texts follow at every opening.
    dialog.installEventFilter(this);
    setTexts();
}

bool RegisterMapTools::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog's own Show events set the texts; every event is passed on, so none is
    // swallowed.
    if (watched == &m_dialog && event->type() == QEvent::Show)
        setTexts();
    return QObject::eventFilter(watched, event);
}

void RegisterMapTools::setTexts()
{
    m_button->setText(m_dialog.text(1355));
    m_button->setToolTip(m_dialog.text(1356));
    m_autoMapSlave->setText(m_dialog.text(1350));
    m_autoMapAll->setText(m_dialog.text(1351));
    m_overview->setText(m_dialog.text(1352));
    m_export->setText(m_dialog.text(1353));
    m_import->setText(m_dialog.text(1354));
}

int RegisterMapTools::shownPage() const
{
    // Tab 1 is the Write page; any other tab counts as Read.
    return m_dialog.PC_Modbus->currentIndex() == 1 ? ModbusMap::Write : ModbusMap::Read;
}

void RegisterMapTools::updateActions()
{
    m_autoMapSlave->setEnabled(m_dialog.selectedSlave(shownPage()) >= 0);
}

void RegisterMapTools::popupAt(const QPoint &globalPosition)
{
    updateActions();
    m_menu->popup(globalPosition);
}

void RegisterMapTools::listContextMenu(QListWidget *list, const QPoint &position)
{
    // Item views report the position in their viewport's coordinates, so it is mapped from the
    // viewport, not from the list.
    popupAt(list->viewport()->mapToGlobal(position));
}

void RegisterMapTools::refreshRegisters()
{
    // As after Create: the lists show the new registers, the editor keeps its contents.
    m_dialog.Aggiorna_Lista_ModReg();
}

void RegisterMapTools::showChanged(int page, int slave)
{
    // The first slave that changed, on its page, with its registers in view.
    if (page != ModbusMap::Read && page != ModbusMap::Write)
        return;
    // Tabs are indexed by page minus one: Read on 0, Write on 1.
    m_dialog.PC_Modbus->setCurrentIndex(page - 1);
    QListWidget *slaves = m_dialog.page(page).slaves;
    if (slaves->currentRow() != slave)
        slaves->setCurrentRow(slave); // refreshes the lists as a click does
    slaves->scrollToItem(slaves->currentItem());
}

QString RegisterMapTools::pageRanges(const QVector<AutoMapResult::Block> &blocks) const
{
    // Per page, from the lowest index given to the highest.
    QStringList parts;
    // Example: Read blocks spanning 10–15 and 3–4 give one Read part from 3 to 15; a page with no
    // counted block is left out, and no blocks at all give an empty text.
    for (const int page : {ModbusMap::Read, ModbusMap::Write}) {
        int first = -1;
        int last = -1;
        for (const AutoMapResult::Block &b : blocks) {
            // Blocks that gave out no index are skipped.
            if (b.page != page || b.count == 0)
                continue;
            // first < 0 means no block yet, so the first block sets it; last starts at -1, so max
            // takes any index.
            first = first < 0 ? b.first : std::min(first, b.first);
            last = std::max(last, b.last);
        }
        if (first >= 0)
            parts.append(m_dialog.text(1499).arg(MapOverview::pageName(page, m_dialog.m_ctx.catalog),
                                                 QString::number(first), QString::number(last)));
    }
    return parts.join(QLatin1String("; "));
}

void RegisterMapTools::autoMapped(const AutoMapResult &result)
{
    // The lists are refreshed before the status and the jump, so the jump finds the new rows.
    refreshRegisters();
    m_dialog.m_undo->refresh();
    m_dialog.showStatus(Plural::pick(m_dialog.m_ctx.catalog, result.added, 1717, 1498)
                            .arg(QString::number(result.added), pageRanges(result.blocks)));
    // Only the first block's page and slave are brought into view.
    if (!result.blocks.isEmpty())
        showChanged(result.blocks.first().page, result.blocks.first().slave);
}

namespace {

// Shows a refusal, or that there was nothing to do; true when registers were added.
bool report(const AutoMapResult &result, Messages &messages, const AppContext &ctx)
{
    // A refusal is reported even when some registers were counted; zero added gives a warning, not
    // an error.
    if (result.failure) {
        messages.error(result.message(ctx.catalog));
        return false;
    }
    if (result.added == 0) {
        messages.warning(ctx.text(1357));
        return false;
    }
    return true;
}

} // namespace

void RegisterMapTools::autoMapSlave()
{
    const int page = shownPage();
    const int slave = m_dialog.selectedSlave(page);
    if (slave < 0)
        return;
    // Made once as the dialog's child; later calls reuse the same dialog.
    if (!m_autoMapDialog)
        m_autoMapDialog = new TFAutoMap(m_dialog.m_ctx, &m_dialog);
    m_autoMapDialog->Set_Lang();
    m_autoMapDialog->setForSlave(slave, m_dialog.Lista_DNET_Slave.slave(slave).ID, page);
    if (m_autoMapDialog->exec() != QDialog::Accepted)
        return;
    // The map before the change, kept as the undo step; the step is recorded before report looks
    // at the result.
    const ModbusMap before = m_dialog.Lista_DNET_Slave;
    const AutoMapResult result = AutoMap::mapSlave(m_dialog.Lista_DNET_Slave, slave, page, autoMapOptions());
    m_dialog.m_edits.record(MapEdits::AutoMapStep, before);
    if (report(result, m_dialog.messages(), m_dialog.m_ctx))
        autoMapped(result);
}

AutoMapOptions RegisterMapTools::autoMapOptions() const
{
    // Needs m_autoMapDialog to exist, which both callers see to. A state register outside 0 to
    // ModbusMap::MaxIndex leaves reserved as the dialog set it.
    AutoMapOptions options = m_autoMapDialog->options();
    // The register that shows the slaves' state is no register for a slave's bytes.
    if (m_dialog.m_stateRegister >= 0 && m_dialog.m_stateRegister <= ModbusMap::MaxIndex)
        options.reserved = int(m_dialog.m_stateRegister);
    return options;
}

void RegisterMapTools::autoMapAll()
{
    if (!m_autoMapDialog)
        m_autoMapDialog = new TFAutoMap(m_dialog.m_ctx, &m_dialog);
    m_autoMapDialog->Set_Lang();
    m_autoMapDialog->setForAllSlaves(true);
    if (m_autoMapDialog->exec() != QDialog::Accepted)
        return;
    const ModbusMap before = m_dialog.Lista_DNET_Slave;
    const AutoMapResult result =
        AutoMap::mapAll(m_dialog.Lista_DNET_Slave, m_autoMapDialog->pages(), autoMapOptions());
    m_dialog.m_edits.record(MapEdits::AutoMapStep, before);
    if (report(result, m_dialog.messages(), m_dialog.m_ctx))
        autoMapped(result);
}

void RegisterMapTools::showOverview()
{
    // Made anew at each opening; only its size is kept, in m_overviewSize.
    TFMapOverview overview(m_dialog.m_ctx, m_dialog.Lista_DNET_Slave, &m_dialog);
    // The size the user gave the window last, for the rest of the run.
    if (m_overviewSize.isValid())
        overview.resize(m_overviewSize);
    const int result = overview.exec();
    // The size is kept whether the user picked a row or cancelled.
    m_overviewSize = overview.size();
    if (result != QDialog::Accepted || !overview.chosen())
        return;
    const OverviewRow chosen = *overview.chosen();
    const int p = chosen.page;
    // Goes to the chosen register: its page's tab, then its slave, then its row in the register
    // list.
    m_dialog.PC_Modbus->setCurrentIndex(p - 1);
    auto &page = m_dialog.page(p);
    if (page.slaves->currentRow() != chosen.slave)
        page.slaves->setCurrentRow(chosen.slave); // refreshes the lists as a click does
    page.regs->setCurrentRow(chosen.position);
    m_dialog.Aggiorna_Green_Fields();
    page.regs->scrollToItem(page.regs->currentItem());
    page.regs->setFocus();
}

QString RegisterMapTools::askFile(bool forSave) const
{
    // A set chooseFile replaces the dialog; it gets forSave.
    if (chooseFile)
        return chooseFile(forSave);
    QFileDialog fileDialog(&m_dialog, m_dialog.text(forSave ? 1411 : 1412), m_dialog.m_ctx.paths.ProjectFolder,
                           m_dialog.text(1410));
    fileDialog.setAcceptMode(forSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only a file that exists; the csv ending is added when a name has none.
    fileDialog.setFileMode(forSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    fileDialog.setDefaultSuffix(QStringLiteral("csv"));
    if (fileDialog.exec() != QDialog::Accepted)
        return QString();
    return fileDialog.selectedFiles().value(0);
}

void RegisterMapTools::exportCsv()
{
    const QString path = askFile(true);
    if (path.isEmpty())
        return;
    MapCsv::save(m_dialog.Lista_DNET_Slave, path);
    // Counts every register in the map, as written to the file.
    const int exported = m_dialog.Lista_DNET_Slave.registerCount();
    m_dialog.showStatus(Plural::pick(m_dialog.m_ctx.catalog, exported, 1719, 1501)
                            .arg(QString::number(exported), QFileInfo(path).fileName()));
}

void RegisterMapTools::importCsv()
{
    const QString path = askFile(false);
    if (path.isEmpty())
        return;
    const AppContext &ctx = m_dialog.m_ctx;
    const MapCsv::ImportResult result = MapCsv::parse(MapCsv::readFile(path), m_dialog.Lista_DNET_Slave, ctx.catalog);
    // Any problem refuses the whole file, and the map stays as it was.
    if (!result.problems.isEmpty()) {
        m_dialog.messages().error(ctx.text(1359) + QLatin1Char('\n') + path + QStringLiteral("\n\n") +
                                  MapCsv::problemsText(result.problems, ctx.catalog, 20, result.problemCount));
        return;
    }
    const int before = m_dialog.Lista_DNET_Slave.registerCount();
    // Asks only when the map already has registers; an empty map is replaced without asking.
    if (before > 0 &&
        !m_dialog.messages().question(ctx.text(1358).arg(QString::number(before), QString::number(result.registers))))
        return;
    // Which indexes the imported registers use, page by page.
    const ModbusMap &imported = result.map;
    QVector<AutoMapResult::Block> spans;
    // Each imported register with an index that parses becomes a one-register block, so pageRanges
    // gives the lowest and highest index per page; for example, indexes 7, 2 and 9 on Read give 2
    // to 9. An index that fails to parse reads as -1 and is left out.
    for (const int page : {ModbusMap::Read, ModbusMap::Write}) {
        for (int s = 0; s < imported.slaveCount(); ++s) {
            for (const TMod_Reg &reg : imported.registers(s, page)) {
                const int index = ParseIntOrDefault(reg.Ind_Mod, -1);
                if (index >= 0)
                    spans.append({s, page, 1, index, index});
            }
        }
    }
    const QString ranges = pageRanges(spans);
    // The whole old map is the undo step; record returns where the first change lies.
    const ModbusMap old = m_dialog.Lista_DNET_Slave;
    m_dialog.Lista_DNET_Slave = result.map;
    const MapEdits::Place changed = m_dialog.m_edits.record(MapEdits::CsvImportStep, old);
    refreshRegisters();
    m_dialog.m_undo->refresh();
    QString summary =
        Plural::pick(ctx.catalog, result.registers, 1718, 1500).arg(QString::number(result.registers), ranges);
    // The status line has room for two lines: the mnemonic's whole story is in its hint.
    if (result.hasMnemonic)
        summary += QStringLiteral(". ") + m_dialog.text(2086);
    m_dialog.showStatus(summary, result.hasMnemonic ? m_dialog.text(1674) : QString());
    // The first register that changed, shown in the editor too: the editor never describes a register
    // the list no longer marks.
    m_dialog.showPlace(changed);
    if (changed.page == 0)
        m_dialog.Aggiorna_Green_Fields();
}
