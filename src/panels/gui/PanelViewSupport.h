#pragma once
// What the panel family views (DMT-102, RWS-32, MFL-32) share around their
// key edits: the dragged key a drop carries, the drop action of the
// modifiers, plain and insert drops onto a row of key edits held to what
// typing allows, the connection lamp's status byte and the panel combos'
// selection.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <Qt>

#include "icom/KeyAssn.h"

class CMEROeditDoc;
class CPanelAssnEdit;
class CUndoObject;
class CZunComboBoxEx;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// The assignment a drag of this program instance carries; nothing for other
// data or another instance's drag.
std::optional<KeyAssn> DraggedPanelKey(const QMimeData* mime);
// The drop effect of the modifiers held, as the panel views take it.
int PanelDropEffectOf(Qt::KeyboardModifiers modifiers);
// The Qt action a drop effect answers a drag with (inserts link: the source
// keeps its key).
Qt::DropAction PanelDropAction(int effect);

// A copy or move drop onto target: recorded for undo only when the key changed.
void RunPlainDrop(CPanelAssnEdit& target, const KeyAssn& dragged, std::unique_ptr<CUndoObject> undo);
// An insert drop onto key `slot` of a row: the keys shift towards the first
// empty writable key (asking before one is lost); a disabled or read-only
// key stops the shift, and a key the user may not use refuses it whole.
void RunInsertDrop(std::span<CPanelAssnEdit* const> row, int slot, const KeyAssn& dragged, bool shiftRight,
                   std::unique_ptr<CUndoObject> undo);

// Answers a drag over a view: the action of the modifiers held where the
// key under it takes the drag (takes), else none.
void AnswerPanelDrag(QDragMoveEvent& event, bool takes);
// Accepts a drop onto target that takes it (marking a drop back onto its
// own source) and answers its effect; PanelDrop::None when refused.
int AcceptPanelDrop(QDropEvent& event, CPanelAssnEdit* target, bool takes);
// A drop of effect onto key `slot` of row: a copy or move stores on the key
// alone, Shift and Alt insert into the row shifting right or left.
void RunPanelDrop(int effect, std::span<CPanelAssnEdit* const> row, int slot, const KeyAssn& dragged,
                  std::unique_ptr<CUndoObject> undo);

// The device status byte of panel (1-based) while ONLINE, else 0.
int PanelDeviceStatus(CMEROeditDoc& doc, int panel);

// A dropped-down list keeps the user's place.
bool IsDroppedDown(const CZunComboBoxEx* combo);
void SelectComboValue(CZunComboBoxEx* combo, int value);
