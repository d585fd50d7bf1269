#pragma once
// The edit control of one keypanel key: shows the key's assignment (or its
// label) as an alpha, takes typed alphas in upper case, resolves them when
// the alpha is full, on Enter or when the focus leaves, and commits the
// result through the document with an undo record. Its decisions are the
// keypanel rules (keypanel/AssignmentRules.h); this class only draws them.

#include <optional>
#include <string>
#include <vector>

#include "icom/KeyAssn.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/gui/AssnEdit.h"

class CMEROeditDoc;

// Messages a key edit sends its owner.
namespace KeyEditMsg {
constexpr uint32_t AssignmentCommitted = 0x840E; // sent; lParam the edit
constexpr uint32_t ReloadItem = 0x8409;          // posted (1, 0): reload the shown port
constexpr uint32_t Arrow = 0x8421;               // posted; wParam 1 up, 2 down, 4 left, 8 right
} // namespace KeyEditMsg

class CKeyAssnEdit : public CAssnEdit {
    Q_OBJECT
public:
    CKeyAssnEdit(CMEROeditDoc& doc, QWidget* parent = nullptr, int controlId = 0);

    // The key the edit addresses (port 1-based; setupPage 15: none).
    int rowIndex = 0;
    int port = 1;
    int setupPage = 15;
    int key = 0;
    int level = 0;
    int talk = 0;
    int stateBit = -1;
    bool labelMode = false;
    int alphaLength = 4;
    bool quiet = false;
    bool hasLabel = false; // label mode: the key has label text

    // Label edits draw a label in dark blue and the assignment shown in its
    // place in silver.
    bool IsDimmed() const override { return labelMode; }
    bool IsDimStrong() const override { return hasLabel || m_typingPending; }

    const CMEROeditDoc& Document() const { return m_doc; }

    // Reads the key from the document and shows it, unless typing is pending.
    void RefreshFromDocument() override;
    void CommitAssignment(bool withUndo) override { Commit(withUndo); }
    // Refuses what the key's rules or the user's rights refuse (its message
    // unless quiet); stores the rest without undo.
    bool ApplyAssignment(const KeyAssn& assignment) override;
    // Resolves pending typed text; false when it was refused.
    bool ResolveTypedText() override;
    // Shift+Enter opens the gains dialog for the key.
    void OnShiftEnter() override;
    // Forgets typed text not yet resolved (the gains display shows levels).
    void DropTypedText() { m_typingPending = false; }
    // Presses the key's "D" box (restrictBox: its "R" box) of the owner,
    // then takes the focus back.
    void PressBox(bool restrictBox);
    // The choice among items sharing an alpha; by default the document's
    // pop-up menu at the edit's top right corner.
    void SetChooser(AssignmentChooser chooser) { m_chooser = std::move(chooser); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void OnPickClick(Qt::KeyboardModifiers modifiers) override;
    void EmptyAfterMove() override;
    bool IsLabelEdit() const override { return labelMode; }
    bool IsKeyEdit() const override { return true; }

private:
    KeyTextTarget Target() const;
    void ShowAssignment();
    // An edit that is not focused shows the start of its text.
    void ShowStartUnlessFocused();
    void Commit(bool withUndo, const std::string& labelText = {});
    // The status bar and the keypanel view's place name what the key shows.
    void ShowStatus();
    // What the key selects: its assignment, or no item for a label.
    KeyAssn SelectedItem() const;
    bool HasKeyMenu() const override { return true; }
    // Takes the focus (the view's commands act on the focused key) and runs
    // the key menu at the screen point.
    void ShowKeyMenu(const QPoint& globalPos) override;
    std::optional<KeyAssn> ChooseFromMenu(const std::vector<KeyAssn>& candidates);

    CMEROeditDoc& m_doc;
    AssignmentChooser m_chooser;
    // What ShowStatus last named, so a refresh renews it only on a change.
    KeyAssn m_selectionShown = KeyAssn::NoItem();
};
