#pragma once
// The edit control of one DMT-102 key: shows the key of the view's panel and
// shown mode as a 4-character alpha, takes a typed port (or, in the RWS mode,
// an IFB) alpha and stores its number, and takes part in picks, fills and
// drops like the keypanel keys.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keypanel/gui/AssnEdit.h"
#include "panels/PanelKeyRules.h"
#include "resources/gui/KeyMenus.h"

class CDMT102;
class CDMTAssnEdit;
class CMEROeditDoc;
class CUndoObject;

// An undo record of DMT-102 panel `panel` as it is now.
std::unique_ptr<CUndoObject> MakeDMTUndo(CMEROeditDoc& doc, int panel);

// What a DMT-102 key reads of its view.
class DMTKeyOwner {
public:
    virtual ~DMTKeyOwner() = default;
    virtual int DMTPanel() const = 0; // 1-based
    virtual int DMTUnit() const = 0;  // the shown mode 0..2
    // The key edit of index 0..63; null outside.
    virtual CDMTAssnEdit* DMTKeyEdit(int index) const = 0;
    // A key was stored: the panel selectors' marks follow.
    virtual void OnDMTKeyCommitted() = 0;
    virtual bool DMTHasUnsentChanges() const = 0;
};

class CDMTAssnEdit : public CAssnEdit, public PanelKeyMenuOwner {
    Q_OBJECT
public:
    static constexpr int kViewKind = 25;
    static constexpr int kAlphaLength = 4;

    CDMTAssnEdit(CMEROeditDoc& doc, DMTKeyOwner& owner, QWidget* parent, int controlId);

    int key = 0; // 0..63: setup page key / 16, key key % 16
    bool quiet = false;
    // The choice among items sharing a typed alpha; by default a pop-up.
    using Chooser = std::function<std::optional<KeyAssn>(const std::vector<KeyAssn>&)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    void RefreshFromDocument() override;
    void CommitAssignment(bool withUndo) override;
    bool ApplyAssignment(const KeyAssn& assignment) override;
    // The family's item for text, or nothing (its message shown unless quiet).
    std::optional<KeyAssn> ParseText(const std::string& text);
    bool ResolveTypedText();
    bool IsTypingPending() const { return m_typingPending; }
    // The value the key holds now (0xFFFF without a panel).
    uint32_t StoredValue() const;

    // PanelKeyMenuOwner
    const CMEROeditDoc& Document() const override;
    KeyAssn Assignment() const override { return m_assignment; }
    int Panel() const override;
    bool IsLocked() const override { return CAssnEdit::IsLocked(); }
    bool IsReadOnly() const override { return isReadOnly(); }
    bool HasUnsentChanges() const override { return m_owner.DMTHasUnsentChanges(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnPickClick(Qt::KeyboardModifiers modifiers) override;
    bool HasKeyMenu() const override { return true; }
    void ShowKeyMenu(const QPoint& globalPos) override;

private:
    CDMT102* PanelObject() const;
    PanelKeyKinds Kinds() const { return KindsOfPanelKey(PanelFamily::DMT102, m_owner.DMTUnit()); }
    void ShowAssignment();
    std::optional<KeyAssn> ChooseFromMenu(const std::vector<KeyAssn>& candidates);

    CMEROeditDoc& m_doc;
    DMTKeyOwner& m_owner;
    bool m_typingPending = false;
    bool m_busy = false;
    Chooser m_chooser;
};
