#pragma once

#include "ModbusMap.h"
#include "base/EditHistory.h"

// The register map editor's actions with their history. Every action that changes the map is one
// step, however many registers it touches; a refused one, or one that changed nothing, is none.
//
// A step stores, for each register list it changed, only the stretch that differs (common rows
// before and after it are left out), and of that stretch only the side that is not in the map: the
// registers it replaced while the step is done, those it put there while it is undone. Undo and
// redo swap the two. A Create or an auto-map holds nothing while done (undo takes the registers it
// added back out of the map), a Modify or a Delete the register it replaced, a CSV import the rows
// it replaced: a hundred steps on the largest map hold what they replaced, not a hundred maps.
// The texts are shared with the map (Qt's implicit sharing), so a register held costs little more
// than its three fields.
class MapEdits
{
public:
    explicit MapEdits(ModbusMap &map)
        : m_map(map)
    {}

    // Step names, as catalog indexes.
    static constexpr int CreateStep = 2070;
    static constexpr int ModifyStep = 2071;
    static constexpr int DeleteStep = 2072;
    static constexpr int AutoMapStep = 2073;
    static constexpr int CsvImportStep = 2074;

    // Create and Modify check the register as ModbusMap::checkRegister does and return its failure
    // (the map and the history untouched), or 0 when the register was stored.
    int create(int slavePosition, int page, const TMod_Reg &reg);
    int modify(int slavePosition, int page, int registerPosition, const TMod_Reg &reg);
    bool remove(int slavePosition, int page, int registerPosition);
    struct Place;
    // A whole-map tool changes the map itself (or replaces it: the slaves stay the same); then this
    // stores what differs from before, a copy taken just ahead of the tool (a copy is cheap: the
    // lists are shared until the tool writes to one). Returns where the change begins; page 0, and
    // no step, when nothing differs.
    Place record(int name, const ModbusMap &before);

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    int undoName() const { return m_history.undoName(); }
    int redoName() const { return m_history.redoName(); }
    // Where a step acted first (page, slave, register position), for the window to show it; page 0
    // when there was nothing to do.
    struct Place
    {
        int page = 0;
        int slave = -1;
        int position = -1;
    };
    Place undo();
    Place redo();

    // A new map loaded: no history, and this is the saved state.
    void reset() { m_history.clear(); }
    void setSaved() { m_history.setClean(); }
    bool isSaved() const { return m_history.isClean(); }

    // The registers all steps hold (for the benchmark).
    qsizetype storedRegisters() const;

private:
    struct Stretch
    {
        int slave = 0;
        int page = 0;
        int position = 0;
        int inMap = 0;          // how many registers from position on are the step's side in the map
        QVector<TMod_Reg> held; // the other side
    };
    using Change = QVector<Stretch>;

    void swap(Stretch &stretch);

    ModbusMap &m_map;
    EditHistory<Change> m_history;
};
