#pragma once
// Undo records: before a view or dialog changes an item it keeps a full copy
// of the item and the place where the change was made; undoing writes the
// copy back and brings the user back to that place.

#include <list>
#include <memory>
#include <string>

#include "icom/ItemSpec.h"
#include "ui/Context.h"
#include "ui/Stack.h"

// A copy of one item as the document made it (a data object, an alpha, a
// description or a per-port value table); only the document reads it.
class CItemSnapshot {
public:
    virtual ~CItemSnapshot() = default;
};

// What undo records need of the document.
class UndoDocument {
public:
    virtual ~UndoDocument() = default;
    // A new copy of the item the specifier names; null when there is none.
    virtual std::unique_ptr<CItemSnapshot> CloneItem(const CItemSpec& spec) = 0;
    // Writes a saved copy back into the document's item.
    virtual void CopyItemInto(const CItemSnapshot& snapshot, const CItemSpec& spec) = 0;
    // The long display name of an item kind ("Port", "Party Line" ...);
    // empty for kinds without one.
    virtual std::string GetItemKindName(int kind) const = 0;
};

// What undo records need of the frame.
class UndoFrame {
public:
    virtual ~UndoFrame() = default;
    // The frame's place of the current view kind; null when there is none.
    virtual const CContext* CurrentViewContext() const = 0;
    // Set while a record brings the user back, so the move is not recorded
    // in the navigation history.
    virtual void SetRestoring(bool on) = 0;
    virtual void NavigateTo(const CContext& place) = 0;
    virtual CStack<CContext>& GoForwardStack() = 0;
};

// An entry of the undo or redo stack: one record or one group.
class CUndoEntry {
public:
    virtual ~CUndoEntry() = default;
};

class CUndoObject : public CUndoEntry {
public:
    // Copies the specifier and takes the item's snapshot from the document
    // now. place is where the change is made; without one the frame's place
    // of the current view is copied (a default place when there is none).
    CUndoObject(UndoDocument& document, const CItemSpec& spec, const CContext* place,
                const UndoFrame* frame);

    // With restoreView the frame first goes back to the record's place (and
    // forgets its Go Forward history); then the snapshot goes back into the
    // document.
    void Restore(UndoDocument& document, UndoFrame* frame, int restoreView) const;
    // Appends what the record is about, e.g. "IFB Alpha #3".
    void GetDescription(const UndoDocument& document, std::string& text) const;

    const CItemSpec* Spec() const { return m_spec.get(); }
    const CItemSnapshot* Snapshot() const { return m_snapshot.get(); }
    const CContext* Context() const { return m_context.get(); }

private:
    std::unique_ptr<CItemSpec> m_spec;
    std::unique_ptr<CItemSnapshot> m_snapshot;
    std::unique_ptr<CContext> m_context;
};

// Records undone together under one description (e.g. "Undo Paste Special").
// The group owns its records.
class CUndoObList : public CUndoEntry {
public:
    void AddHead(std::unique_ptr<CUndoObject> record) { m_records.push_front(std::move(record)); }
    void AddTail(std::unique_ptr<CUndoObject> record) { m_records.push_back(std::move(record)); }
    const std::list<std::unique_ptr<CUndoObject>>& Records() const { return m_records; }
    size_t GetCount() const { return m_records.size(); }
    bool IsEmpty() const { return m_records.empty(); }

    std::string description;
    int restoreView = 1; // handed to each record's Restore

private:
    std::list<std::unique_ptr<CUndoObject>> m_records;
};
