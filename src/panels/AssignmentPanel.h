#pragma once
// The MFL-32 and RWS-32 panels, which are one design: two sets of eight
// setup pages of 16 keys, each key an assignment with a restrict bit, each
// setup page a page lock, and per set the setup page each of four physical
// panels (the main panel and three expansion panels) shows. The two families
// differ only in their item kind and in the four rights that guard keys,
// restrict bits, page locks and the page map.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"
#include "icom/KeyAssn.h"
#include "icom/Intercom.h"

// One setup page of 16 keys with its change marks. The page lock and its
// mark are read and written directly by the views and the document.
class CAssignmentPanelPage {
public:
    static constexpr int kKeys = 16;

    CAssignmentPanelPage();

    void ClearChanges();

    std::array<KeyAssn, kKeys> keys;
    CBitArray restrictBits;    // bit k: key k restricted
    int32_t pageLock = 0;      // 1 locked
    CBitArray keyChanged;      // bit k: key k's assignment edited, not yet confirmed
    CBitArray restrictChanged; // the same for the restrict bits
    int32_t pageLockChanged = 0;
};

// What tells one family from the other.
struct AssignmentPanelFamily {
    int kind;
    const char* keyAssigns;
    const char* keyRestricts;
    const char* setupRestricts;
    const char* setupPageMap;
};

class CAssignmentPanel : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 1108;
    static constexpr int kPagesPerSet = 8;
    static constexpr int kPanelsPerSet = 4;
    static constexpr int kKeysPerPage = CAssignmentPanelPage::kKeys;
    // The page a physical panel shows when it shows none.
    static constexpr uint32_t kNoPage = 255;

    // firstSet nonzero: set 1 ("Inputs" / "Program Inputs"), else set 2.
    // A setup page above 7 or a key above 15 reads as the empty assignment,
    // not restricted and not changed, and is ignored by the setters.
    void GetKeyAssn(KeyAssn& out, int page, int key, int firstSet) const;
    // Stores the assignment (an unusable one as the cleared assignment); with
    // markChanged a change is marked on the key, and the panel is marked
    // modified even when nothing changed. Answers whether the key changed.
    bool SetKeyAssn(int page, const KeyAssn& assignment, int key, int markChanged, int firstSet,
                    const CIntercom& icom = CIntercom::Current());
    int IsKeyRestricted(int page, int key, int firstSet) const;
    bool SetKeyRestricted(int key, int page, int restricted, int markChanged, int firstSet);
    int IsKeyChanged(int page, int key, int firstSet) const;
    int IsRestrictChanged(int page, int key, int firstSet) const;
    // Physical panel index 0..3 shows setup page 0..7 or none (255); other
    // indexes and pages are ignored. Answers whether the entry changed.
    bool SetPanelPage(int index, uint32_t page, int markChanged, int firstSet);
    int IsPanelPageChanged(int index, int firstSet) const;

    void ClearChanges() override;
    // Reads a record by its own header (pages per set, list length, keys per
    // page), so records of other shapes read as far as they go; a record
    // shorter than its header implies (with the eight closing bytes) is
    // refused. option: keys the user may
    // not use become the empty assignment. As an edit, each part only under
    // its right, every part taken marked changed; a panel the user may not
    // use answers 0.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // The 1108-byte record: 8, 8, 4, 16, the two page lists, the 16 setup
    // pages (set 1 first), eight zero bytes.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    std::array<CAssignmentPanelPage, kPagesPerSet> pages1;
    std::array<CAssignmentPanelPage, kPagesPerSet> pages2;
    std::array<uint32_t, kPanelsPerSet> panelPage1{0, kNoPage, kNoPage, kNoPage};
    std::array<uint32_t, kPanelsPerSet> panelPage2{0, kNoPage, kNoPage, kNoPage};
    std::array<uint32_t, kPanelsPerSet> panelPageChanged1{};
    std::array<uint32_t, kPanelsPerSet> panelPageChanged2{};

protected:
    explicit CAssignmentPanel(const AssignmentPanelFamily& family) : m_family(&family) {}
    // A copy takes over the source's modified state first, then every page,
    // page number and change mark; only panels of one family are copied.
    CAssignmentPanel(const CAssignmentPanel&) = default;
    CAssignmentPanel& operator=(const CAssignmentPanel&) = default;

private:
    const CAssignmentPanelPage* Page(int page, int key, int firstSet) const;
    CAssignmentPanelPage* Page(int page, int key, int firstSet);

    const AssignmentPanelFamily* m_family;
};
