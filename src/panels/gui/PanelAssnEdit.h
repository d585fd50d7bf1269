#pragma once
// What the key edits of the panel families (DMT-102, RWS-32, MFL-32) share:
// a key shows a 4-character alpha, takes only a typed alpha of the kinds its
// family holds (the choice pop-up offering only those), refuses an
// assignment the user may not use, and takes part in picks, fills and drops
// like the keypanel keys. Where a key is stored, which keys a fill covers
// and what the palette is told is the family's.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keypanel/gui/AssnEdit.h"
#include "panels/PanelKeyRules.h"
#include "resources/gui/KeyMenus.h"

class CContextMenu;
class CMEROeditDoc;
class CUndoObject;

// An undo record of panel `panel` of item kind `kind` as it is now.
std::unique_ptr<CUndoObject> MakePanelUndo(CMEROeditDoc& doc, int kind, int panel);

class CPanelAssnEdit : public CAssnEdit, public PanelKeyMenuOwner {
    Q_OBJECT
public:
    static constexpr int kAlphaLength = 4;

    CPanelAssnEdit(CMEROeditDoc& doc, QWidget* parent, int controlId);

    bool quiet = false;
    // The choice among items sharing a typed alpha; by default a pop-up.
    using Chooser = std::function<std::optional<KeyAssn>(const std::vector<KeyAssn>&)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    void RefreshFromDocument() override;
    void CommitAssignment(bool withUndo) override;
    bool ApplyAssignment(const KeyAssn& assignment) override;
    // The family's item for text, or nothing (its message shown unless quiet).
    std::optional<KeyAssn> ParseText(const std::string& text);
    bool ResolveTypedText() override;

    // PanelKeyMenuOwner
    const CMEROeditDoc& Document() const override;
    KeyAssn Assignment() const override { return m_assignment; }
    bool IsLocked() const override { return CAssnEdit::IsLocked(); }
    bool IsReadOnly() const override { return isReadOnly(); }
    // The palette follows the focused key (on focus, on right click and when
    // the view refreshes).
    virtual void AdjustPalette() {}

protected:
    // The main frame view kind the key belongs to, and its panel's item kind.
    virtual int ViewKind() const = 0;
    virtual int PanelKind() const = 0;
    virtual PanelKeyKinds Kinds() const = 0;
    // The key as the document holds it.
    virtual KeyAssn ReadAssignment() const = 0;
    // Stores the key as a user edit; answers whether it changed.
    virtual bool StoreAssignment(const KeyAssn& assignment) = 0;
    // The key's pending change mark.
    virtual bool IsStoredChanged() const = 0;
    virtual void OnKeyCommitted() = 0;
    // The edits a fill reaches from this key on, forwards or backwards.
    virtual std::vector<CPanelAssnEdit*> FillEdits(bool forwards) const = 0;
    virtual std::unique_ptr<CContextMenu> MakeKeyMenu() = 0;
    // A key of the family's own (before the shared handling); true when taken.
    virtual bool OnFamilyKey(QKeyEvent* event)
    {
        (void)event;
        return false;
    }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnPickClick(Qt::KeyboardModifiers modifiers) override;
    bool HasKeyMenu() const override { return true; }
    void ShowKeyMenu(const QPoint& globalPos) override;

    CMEROeditDoc& m_doc;

private:
    void ShowAssignment();
    std::optional<KeyAssn> ChooseFromMenu(const std::vector<KeyAssn>& candidates);

    Chooser m_chooser;
};
