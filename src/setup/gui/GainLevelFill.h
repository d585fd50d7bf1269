#pragma once
// Fills the gain level pickers of the configuration and level dialogs.

class CIntercom;
class QComboBox;
class QListWidget;

// Every crosspoint level of icom with its gain text; the unity level selected.
void FillGainLevelCombo(QComboBox& combo, const CIntercom& icom);
// The levels of a gain type with item data itemDataBase + level; the type's
// current level selected.
void FillGainLevelList(int type, QListWidget& list, int itemDataBase, const CIntercom& icom);
