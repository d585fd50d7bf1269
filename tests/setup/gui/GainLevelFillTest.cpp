/*
 * Fills a combo box and a list widget with gain levels and checks the number attached to each
 * checked row.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "setup/gui/GainLevelFill.h"

TEST(GainLevelFill, CombosAndListsCarryLevelsAsItemData)
{
    const CXptGainTable saved = CXptGainTable::Current();
    CXptGainTable::Current().LoadGainTableFromRegistry();
    CIntercom icom;
    icom.minCrosspointLevel = 0;
    icom.maxCrosspointLevel = 27;

    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    FillGainLevelCombo(combo, icom);
    // Levels 0 to 27 inclusive make 28 rows, so the stale entry must be gone.
    EXPECT_EQ(combo.count(), 28);
    EXPECT_EQ(combo.currentData().toInt(), CXptGainTable::Current().unityIndex);

    QListWidget list;
    FillGainLevelList(38, list, 500, icom);
    EXPECT_EQ(list.count(), 28);
    // Row 3 stores the base 500 plus 3.
    EXPECT_EQ(list.item(3)->data(Qt::UserRole).toInt(), 503);
    EXPECT_EQ(list.currentItem()->data(Qt::UserRole).toInt(), 500 + CXptGainTable::Current().unityIndex);
    CXptGainTable::Current() = saved;
}
