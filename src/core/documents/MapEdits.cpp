/*
 * Applies the register editor's Create, Modify and Delete to the map it is given and keeps each
 * change as one history step. Each action copies the map, changes it, then passes the copy to
 * record(), which compares each register list of both and stores only the differing stretch of
 * each changed list. Undo and redo fetch a step and swap each of its stretches, trading the rows
 * in the map for the rows held. A check failure returns early, before the copy is taken, so
 * neither the map nor the history changes.
 */
#include "MapEdits.h"

#include <algorithm>

int MapEdits::create(int slavePosition, int page, const TMod_Reg &reg)
{
    if (!m_map.hasSlave(slavePosition) || (page != ModbusMap::Read && page != ModbusMap::Write))
        return 0;
    if (const int failure =
            m_map.checkRegister(slavePosition, page, -1, reg.Ind_Mod, reg.HiPart, reg.LoPart))
        return failure;
    // The copy is cheap because the lists stay shared until appendRegister writes to one of them.
    const ModbusMap before = m_map;
    m_map.appendRegister(slavePosition, page, reg);
    record(CreateStep, before);
    return 0;
}

int MapEdits::modify(int slavePosition, int page, int registerPosition, const TMod_Reg &reg)
{
    if (!m_map.hasRegister(slavePosition, page, registerPosition))
        return 0;
    if (const int failure =
            m_map.checkRegister(slavePosition, page, registerPosition, reg.Ind_Mod, reg.HiPart, reg.LoPart))
        return failure;
    const ModbusMap before = m_map;
    m_map.replaceRegister(slavePosition, page, registerPosition, reg);
    record(ModifyStep, before);
    return 0;
}

bool MapEdits::remove(int slavePosition, int page, int registerPosition)
{
    if (!m_map.hasRegister(slavePosition, page, registerPosition))
        return false;
    const ModbusMap before = m_map;
    m_map.removeRegister(slavePosition, page, registerPosition);
    // A removal always changes a list, so record() finds a stretch and returns a page other than
    // 0.
    return record(DeleteStep, before).page != 0;
}

MapEdits::Place MapEdits::record(int name, const ModbusMap &before)
{
    Change change;
    // Only slaves present in both maps are compared.
    const int slaves = std::min(before.slaveCount(), m_map.slaveCount());
    for (int page : {ModbusMap::Read, ModbusMap::Write}) {
        for (int s = 0; s < slaves; ++s) {
            const QVector<TMod_Reg> &was = before.registers(s, page);
            const QVector<TMod_Reg> &now = m_map.registers(s, page);
            // A list the action did not write to is still shared with the copy taken before it.
            if (was.size() == now.size() && (was.constData() == now.constData() || was == now))
                continue;
            // Worked case: was [A,B,C,D], now [A,X,D]. Here head becomes 1 and tail becomes 1, so
            // the stretch starts at position 1, with inMap 1 ([X]) and held [B,C].
            qsizetype head = 0;
            const qsizetype shorter = std::min(was.size(), now.size());
            while (head < shorter && was.at(head) == now.at(head))
                ++head;
            qsizetype tail = 0;
            // The bound shorter - head stops tail from counting rows that head has already
            // matched. With was [A,A] and now [A,A,A], head is 2 and tail stays 0, so the step
            // holds nothing and inMap is 1.
            while (tail < shorter - head && was.at(was.size() - 1 - tail) == now.at(now.size() - 1 - tail))
                ++tail;
            change.append({s, page, int(head), int(now.size() - head - tail), was.mid(head, was.size() - head - tail)});
        }
    }
    if (change.isEmpty())
        return {};
    // Stretches are appended for the Read page first and then by slave, so this is the first
    // changed place in that order.
    const Place first{change.constFirst().page, change.constFirst().slave, change.constFirst().position};
    m_history.push(name, std::move(change));
    return first;
}

void MapEdits::swap(Stretch &stretch)
{
    // The rows in the map are copied out before the splice overwrites them. In the example above,
    // [X] is replaced by [B,C], inMap becomes 2 and held becomes [X].
    const QVector<TMod_Reg> inMap = m_map.registers(stretch.slave, stretch.page).mid(stretch.position, stretch.inMap);
    m_map.spliceRegisters(stretch.slave, stretch.page, stretch.position, stretch.inMap, stretch.held);
    stretch.inMap = int(stretch.held.size());
    stretch.held = inMap;
}

MapEdits::Place MapEdits::undo()
{
    if (!canUndo())
        return {};
    Change &change = m_history.stepBack().change;
    // Undo swaps in reverse order and redo swaps in forward order. Each swap turns its stretch
    // around, so the next call undoes it again.
    for (auto it = change.rbegin(); it != change.rend(); ++it)
        swap(*it);
    const Stretch &first = change.constFirst();
    return {first.page, first.slave, first.position};
}

MapEdits::Place MapEdits::redo()
{
    if (!canRedo())
        return {};
    Change &change = m_history.stepForward().change;
    for (Stretch &stretch : change)
        swap(stretch);
    const Stretch &first = change.constFirst();
    return {first.page, first.slave, first.position};
}

qsizetype MapEdits::storedRegisters() const
{
    // Counts only the held rows. The registers that a done Create has put in the map are not
    // counted.
    qsizetype rows = 0;
    for (const auto &step : m_history.steps())
        for (const Stretch &stretch : step.change)
            rows += stretch.held.size();
    return rows;
}
