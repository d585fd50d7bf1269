#pragma once
// The keypanel clipboard block: one port's keypanel as the keypanel view
// copies it, in five formats that carry more or less of the port (format
// type 0 the most). Layout, big-endian: the port record (8 bytes), the
// keypanel record in its variable form (K bytes, K from its own header),
// then by type the panel configuration (16), the key block record (128),
// the key label record (4 + 10n) and the VOX record (4).
//
// Blocks come from any program on the clipboard: a block is parsed and
// checked whole before anything of it reaches the document.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "keypanel/KeyBlockSelection.h"

class CIntercom;
class CKeypanel;
class CKeypanelConfiguration;
class CMEROeditDoc;
class CPort;
class CVoxSettings;

constexpr int kKeypanelFormatTypes = 5;
// The registered format name of each type.
const char* KeypanelFormatName(int type);

// The selected key block of the view, as a copy carries it.
struct KeyBlockInfo {
    static constexpr size_t kSize = 128;
    bool active = false;
    bool latchDisables = false;
    bool restrictions = false;
    bool talkAssignments = false;
    bool listenAssignments = false;
    bool keyLabels = false;
    bool twoPages = false;
    int firstPage = 0;
    int secondPage = 0;
    int firstKey = 0;
    int lastKey = 0;

    std::array<uint8_t, kSize> Encode() const;
    // Any nonzero byte of a flag's four sets it.
    static KeyBlockInfo Decode(std::span<const uint8_t> record);
    friend bool operator==(const KeyBlockInfo&, const KeyBlockInfo&) = default;
    // The block the operator selected with the mouse: rows are key numbers
    // of their setup pages.
    static KeyBlockInfo FromSelection(const KeyBlockSelection& selection);
};

// Where each record of a checked block lies.
struct KeypanelBlockLayout {
    int type = 0;
    size_t keypanelSize = 0; // K
    size_t configOffset = 0;
    size_t blockOffset = 0;
    size_t labelOffset = 0;
    size_t labelSize = 0;
    size_t voxOffset = 0;
    size_t length = 0; // what the type needs
    KeyBlockInfo block;
};

// The length of a type's block for a keypanel record of K bytes and n
// labels; 0 for a type beyond 4.
size_t KeypanelBlockLength(int type, size_t keypanelSize, size_t labelCount);

// Checks a block of the type: at least the type's computed length, a
// keypanel record within the block, a key block with first key <= last key
// <= 15 and pages below the intercom's page count (or 15, none), labels on
// pages and keys the intercom has. False with a text for the user
// otherwise.
bool ParseKeypanelBlock(int type, std::span<const uint8_t> block, const CIntercom& icom,
                        KeypanelBlockLayout& layout, std::string& error);

// The block of the type for the document's port; empty when the port or
// one of its objects is missing. The port's own number as its IFB listen
// destination is written as 0 (so a paste elsewhere names that port).
std::vector<uint8_t> BuildKeypanelBlock(int type, const CMEROeditDoc& doc, int port, const KeyBlockInfo& block,
                                        const CIntercom& icom);

// Decodes a checked block into the objects given (null: left out), each
// as a user edit for port number `port`. asPaste keeps the port's IFB
// listen destination.
void DecodeKeypanelBlock(const KeypanelBlockLayout& layout, std::span<const uint8_t> block, int port,
                         CPort* portObject, CKeypanel* keypanel, CKeypanelConfiguration* config,
                         CVoxSettings* vox, bool asPaste, const CIntercom& icom);

// The block's keypanel record and labels into a scratch keypanel, as they
// stand (not a user edit): the source of a key block paste.
void DecodeKeypanelBlockSource(const KeypanelBlockLayout& layout, std::span<const uint8_t> block,
                               CKeypanel& scratch, const CIntercom& icom);

// Where a key block paste writes: the target page of each pass (-1 skips
// it) and the key the first source key lands on.
struct KeyBlockTarget {
    int firstPage = -1;
    int secondPage = -1; // two-row pastes only
    int firstKey = 0;
};

// Copies the block's keys from source to the port's keypanel, the parts
// the block carries and the user may change, every written key marked.
void PasteKeyBlock(CMEROeditDoc& doc, int port, const CKeypanel& source, const KeyBlockInfo& block,
                   const KeyBlockTarget& target, const CIntercom& icom);

// Which parts of a key a copy takes.
struct KeyCopyParts {
    bool talkRestrict = false, listenRestrict = false;
    bool talkLatch = false, listenLatch = false;
    bool talk = false, listen = false; // every level of the side
    bool labels = false;               // only onto a keypanel with labels on
};
// Copies the parts of one key onto another through the keypanel's setters,
// each forced so the target ends equal to the source and marked changed.
void CopyKeyParts(CKeypanel& target, int toPage, int toKey, const CKeypanel& source, int fromPage, int fromKey,
                  const KeyCopyParts& parts, const CIntercom& icom);

// Empties the block's keys on the port's keypanel (pages firstPage and,
// with twoRows, secondPage), the parts the block carries and the user may
// change.
void CutKeyBlock(CMEROeditDoc& doc, int port, const KeyBlockInfo& block, bool twoRows, const CIntercom& icom);
