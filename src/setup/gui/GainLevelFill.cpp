/*
 * Copies prepared gain rows into a combo box or a list, replacing what was there, then selects the
 * row the builder names.
 */
#include "setup/gui/GainLevelFill.h"

#include <QComboBox>
#include <QListWidget>

#include "setup/GainLevels.h"
#include "icom/XptGainTable.h"

void FillGainLevelCombo(QComboBox& combo, const CIntercom& icom)
{
    const GainLevelRows rows = GainLevelComboRows(icom, CXptGainTable::Current());
    combo.clear();
    for (const GainLevelRow& row : rows.rows)
        combo.addItem(QString::fromStdString(row.text), row.data);
    // Selected last, since the index refers to the rows just added.
    combo.setCurrentIndex(rows.selected);
}

void FillGainLevelList(int type, QListWidget& list, int itemDataBase, const CIntercom& icom)
{
    const GainLevelRows rows = GainLevelListRows(type, itemDataBase, icom, CXptGainTable::Current());
    list.clear();
    for (const GainLevelRow& row : rows.rows) {
        // Passing the list as parent appends the item and gives the list its ownership.
        auto* item = new QListWidgetItem(QString::fromStdString(row.text), &list);
        item->setData(Qt::UserRole, row.data);
    }
    list.setCurrentRow(rows.selected);
}
