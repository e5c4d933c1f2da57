#pragma once

#include <functional>

class Messages;
class ModbusMap;
class QComboBox;
class QLabel;
class QWidget;
class TextCatalog;

// The slave and page filters above a table of registers (the overview, the monitor): two combo boxes with
// their labels, the map's slaves listed as "1: ID (mnemonic)", and the filter the choice stands for.
class RegisterFilters
{
public:
    // Makes L_Filter_Slave, CB_Filter_Slave, L_Filter_Page and CB_Filter_Page on the window, each label tied
    // to its combo box; the window places them. onChange runs through the error report at each change.
    RegisterFilters(QWidget *window, const ModbusMap &map, Messages *messages, const std::function<void()> &onChange);

    // The labels and the entries that leave a filter open take these catalog texts; the pages keep their names.
    void setTexts(const TextCatalog &catalog, int slaveLabel, int allSlaves, int pageLabel, int bothPages);
    // The slave shown (its position; -1 all) and the page (ModbusMap::Read or Write; 0 both).
    int slave() const;
    int page() const;

    QLabel *slaveLabel = nullptr;
    QComboBox *slaves = nullptr;
    QLabel *pageLabel = nullptr;
    QComboBox *pages = nullptr;
};
