#pragma once
// The key edits of the two-row panels: a key of an RWS-32 or MFL-32 panel's
// set, on the setup page the view shows for that set. They keep the key's
// restrict bit too, press the key's R button on Ctrl+R, and a fill covers
// the half row that holds the key.

#include <memory>

#include "panels/TwoRowPanelRules.h"
#include "panels/gui/PanelAssnEdit.h"

class CAssignmentPanel;
class CKeyAssnGrid;
class CTwoRowAssnEdit;

// What a two-row key reads of its view.
class TwoRowKeyOwner {
public:
    virtual ~TwoRowKeyOwner() = default;
    virtual const TwoRowFamily& Family() const = 0;
    // Key 0..15 of a set; null outside.
    virtual CTwoRowAssnEdit* TwoRowKeyEdit(bool firstSet, int key) const = 0;
    // A key was stored: the panel selectors' marks follow.
    virtual void OnTwoRowKeyCommitted() = 0;
    virtual bool TwoRowHasUnsentChanges() const = 0;
    virtual CKeyAssnGrid* TwoRowPalette() const = 0;
};

class CTwoRowAssnEdit : public CPanelAssnEdit {
    Q_OBJECT
public:
    // Edits 2032-2063 sit over their R buttons 2000-2031.
    static constexpr int kRestrictIdOffset = 32;

    CTwoRowAssnEdit(CMEROeditDoc& doc, TwoRowKeyOwner& owner, QWidget* parent, int controlId);

    int panel = 0;       // 1-based panel number
    bool firstSet = true;
    int page = 255;      // setup page 0..7; 255 none
    int key = 0;         // 0..15 within the page

    bool IsKeyRestricted() const override;
    bool IsRestrictChanged() const;
    // Stores the restrict bit as a user edit; answers whether it changed.
    bool SetKeyRestricted(bool restricted);

    // PanelKeyMenuOwner
    int Panel() const override { return panel; }
    bool HasUnsentChanges() const override { return m_owner.TwoRowHasUnsentChanges(); }

protected:
    int ViewKind() const override { return m_owner.Family().viewKind; }
    int PanelKind() const override { return m_owner.Family().itemKind; }
    PanelKeyKinds Kinds() const override { return KindsOfPanelKey(m_owner.Family().family, firstSet ? 1 : 0); }
    KeyAssn ReadAssignment() const override;
    bool StoreAssignment(const KeyAssn& assignment) override;
    bool IsStoredChanged() const override;
    void OnKeyCommitted() override { m_owner.OnTwoRowKeyCommitted(); }
    // A fill covers the half row (keys 1-8 or 9-16) that holds the key.
    std::vector<CPanelAssnEdit*> FillEdits(bool forwards) const override;
    bool OnFamilyKey(QKeyEvent* event) override;

    CAssignmentPanel* PanelObject() const;

    TwoRowKeyOwner& m_owner;
};

class CRWSAssnEdit : public CTwoRowAssnEdit {
    Q_OBJECT
public:
    using CTwoRowAssnEdit::CTwoRowAssnEdit;

protected:
    std::unique_ptr<CContextMenu> MakeKeyMenu() override;
    // The palette lists ports for the first set, IFBs for the second.
    void AdjustPalette() override;
};

class CMFLAssnEdit : public CTwoRowAssnEdit {
    Q_OBJECT
public:
    using CTwoRowAssnEdit::CTwoRowAssnEdit;

protected:
    std::unique_ptr<CContextMenu> MakeKeyMenu() override;
    // Input alphas for the first set (inputs), output alphas for the second.
    void AdjustPalette() override;
};
