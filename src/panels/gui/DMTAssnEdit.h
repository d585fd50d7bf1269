#pragma once
// The edit control of one DMT-102 key: shows the key of the view's panel and
// shown mode as a 4-character alpha, takes a typed port (or, in the RWS mode,
// an IFB) alpha and stores its number, and takes part in picks, fills and
// drops like the keypanel keys.

#include <memory>

#include "panels/gui/PanelAssnEdit.h"

class CDMT102;
class CDMTAssnEdit;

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

class CDMTAssnEdit : public CPanelAssnEdit {
    Q_OBJECT
public:
    static constexpr int kViewKind = 25;

    CDMTAssnEdit(CMEROeditDoc& doc, DMTKeyOwner& owner, QWidget* parent, int controlId);

    int key = 0; // 0..63: setup page key / 16, key key % 16
    // The value the key holds now (0xFFFF without a panel).
    uint32_t StoredValue() const;

    // PanelKeyMenuOwner
    int Panel() const override;
    bool HasUnsentChanges() const override { return m_owner.DMTHasUnsentChanges(); }

protected:
    int ViewKind() const override { return kViewKind; }
    int PanelKind() const override;
    PanelKeyKinds Kinds() const override { return KindsOfPanelKey(PanelFamily::DMT102, m_owner.DMTUnit()); }
    KeyAssn ReadAssignment() const override;
    bool StoreAssignment(const KeyAssn& assignment) override;
    bool IsStoredChanged() const override;
    void OnKeyCommitted() override { m_owner.OnDMTKeyCommitted(); }
    // A fill covers this key's page row of sixteen, from this key on.
    std::vector<CPanelAssnEdit*> FillEdits(bool forwards) const override;
    std::unique_ptr<CContextMenu> MakeKeyMenu() override;

private:
    CDMT102* PanelObject() const;

    DMTKeyOwner& m_owner;
};
