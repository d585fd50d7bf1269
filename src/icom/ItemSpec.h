#pragma once
// Names one piece of the setup: an object, its alpha or its description, in
// the local intercom or a trunked matrix. Views build one on the stack for
// each look-up; the document resolves it and undo records keep it.

#include <cstdint>

class CMEROeditDoc;

class CItemSpec {
public:
    virtual ~CItemSpec() = default;

    // Scroll flags of the item (kinds 0 to 5, 9, 13, 14; 0 for others) and
    // their pending changes; answered by the document.
    int IsLocalScrollFlagSet(const CMEROeditDoc& doc) const;
    int IsTrunkScrollFlagSet(const CMEROeditDoc& doc) const;
    int IsProgramScrollFlagSet(const CMEROeditDoc& doc) const;
    int IsPanelScrollFlagSet(const CMEROeditDoc& doc) const;
    int IsLocalScrollFlagChanged(const CMEROeditDoc& doc) const;
    int IsTrunkScrollFlagChanged(const CMEROeditDoc& doc) const;
    int IsProgramScrollFlagChanged(const CMEROeditDoc& doc) const;
    int IsPanelScrollFlagChanged(const CMEROeditDoc& doc) const;
    // 1 when the item exists and its pending-change test with argument holds.
    int IsItemModified(const CMEROeditDoc& doc, int argument) const;

    int32_t specClass = 0; // 0 the object, 1 its alpha, 2 its description; more belong to the document
    int32_t kind = 0;      // ItemKind
    int32_t number = 0;    // 1-based
    int32_t matrix = 0;    // 0 the local intercom, n trunked matrix n
    int32_t variant = 0;   // port alpha set: 0 main, 1 input, 2 lookup; 0 elsewhere
};

// The three specifier types differ only in their fixed class.
class CResSpec : public CItemSpec {
public:
    CResSpec() { specClass = 0; }
};

class CAlphaSpec : public CItemSpec {
public:
    CAlphaSpec() { specClass = 1; }
};

class CDescSpec : public CItemSpec {
public:
    CDescSpec() { specClass = 2; }
};
