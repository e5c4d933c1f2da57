#pragma once

#include "DialogBase.h"
#include "documents/MapEdits.h"
#include "documents/ModbusMap.h"
#include "documents/ValueProblems.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class UndoControls;

// Step "Define Modbus": which Modbus registers carry which bytes of each DeviceNet slave, for the
// read page and the write page. Edits act on the in-memory map; only OK writes DefReg.xml.
class TFDefineModbusRegs : public DialogBase
{
    Q_OBJECT
    // Auto-map, overview and CSV act on the map and the lists as the page's own buttons do.
    friend class RegisterMapTools;

public:
    explicit TFDefineModbusRegs(AppContext &context, QWidget *parent = nullptr);
    void Set_Lang() override;

    const ModbusMap &map() const { return Lista_DNET_Slave; }
    // The map's history in this opening of the window.
    const MapEdits &edits() const { return m_edits; }

    void FormShow();
    // Opens only on a slave list that the DeviceNet Network step could have written; else says which
    // row breaks a limit and stays closed.
    int exec() override;
    // Cancel, Escape and the close box: with changes not saved, asks first (discard, or go on editing).
    void reject() override;
    void LB_DeviceNet_Slave_Click();
    void LB_Modbus_Regs_Click();
    void Aggiorna_Lista_Frame();
    void Aggiorna_Lista_ModReg();
    void Aggiorna_Green_Fields();
    void Aggiorna_Lista_Byte();
    void Add_Mod_Reg(int page);
    void Modify_Mod_Reg(int page);
    // The register the editor of a page describes, or nothing after its refusal was shown
    // (position: the register being modified, -1 for a new one).
    std::optional<TMod_Reg> editorRegister(int page, int slave, int position);
    void Delete_Mod_Reg(int page);
    void Copy_Mod_Reg(int page);
    void Paste_Mod_Reg(int page);
    void Btn_OKClick();
    bool Check_Mod_Reg_in_Use(int ind_MR, int app_ind_J1939, int app_ind_MR, int read_write) const
    {
        return Lista_DNET_Slave.Check_Mod_Reg_in_Use(ind_MR, app_ind_J1939, app_ind_MR, read_write);
    }

    // The copy buffer, shared by both pages; it lives as long as the dialog object, i.e. the whole run.
    QString ACopy_Ind_Mod;
    int ACopy_HiPort = 0;
    int ACopy_LoPort = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The controls of one page; pages are numbered 1 (read) and 2 (write).
    struct Page
    {
        QWidget *tab = nullptr;
        QListWidget *slaves = nullptr;
        QListWidget *regs = nullptr;
        QLineEdit *index = nullptr;
        QComboBox *high = nullptr;
        QComboBox *low = nullptr;
        QPushButton *create = nullptr;
        QPushButton *modify = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *copy = nullptr;
        QPushButton *paste = nullptr;
        QLabel *slaveCaption[2] = {};
        QLabel *regCaption[2] = {};
        QLabel *editorCaption[2] = {};
        QLabel *highCaption[2] = {};
        QLabel *lowCaption[2] = {};
    };

    void buildPage(int page);
    // The title, with the count of registers past their slave's bytes when there are any, and of those
    // with a wrong or shared index.
    void updateTitle();
    // What the compile would warn of in the values of the map as it stands, for the marks of the lists.
    void findValueProblems();
    // The marks of one list line: the notes in words after the line, the problems in full as its hint.
    QString marksText(const QVector<int> &problems) const;
    QString marksHint(const QVector<int> &problems) const;
    // The status line below the pages says what the last whole-map tool did.
    void showStatus(const QString &status, const QString &details = QString());
    // Undoes or redoes one step and shows where it acted.
    void undoStep(bool redo);
    // The page, the slave and the register of a place of the map, the register shown in the editor.
    void showPlace(const MapEdits::Place &place);
    Page &page(int p) { return m_pages[p - 1]; }
    int selectedSlave(int p) const;
    int selectedRegister(int p) const;
    QString partText(int part) const;
    // The names of parts 0 (none) to highest, as the byte lists show them.
    QStringList partTexts(int highest) const;
    // One line of the register list; parts are named from partNames where it holds them.
    QString registerLine(const TMod_Reg &reg, const QStringList &partNames) const;

    ModbusMap Lista_DNET_Slave;
    MapEdits m_edits{Lista_DNET_Slave};
    UndoControls *m_undo = nullptr;
    Page m_pages[2];
    // A document of this showing could not be read: OK must not replace DefReg.xml with what little was loaded.
    bool m_loadFailed = false;
    QLabel *L_Status = nullptr;
    // The slave-state register's index as the saved settings give it (-1 when they cannot be read).
    qint64 m_stateRegister = 0;
    QVector<ValueProblem> m_valueProblems;
    QHash<ValueProblems::RegisterKey, QVector<int>> m_registerMarks;
    QHash<int, QVector<int>> m_slaveMarks;
    QTabWidget *PC_Modbus = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
