#pragma once
// The advanced alpha copy: one alpha field of the chosen items of a resource
// kind is copied onto another field of the same items, after the questions
// about differing sizes, as one undo step ("Undo Alpha Transfer").

#include <memory>
#include <optional>
#include <vector>

class CContext;
class CIntercom;
class CMEROeditDoc;
class CUndoObList;

// An alpha field: which text size, which alpha object of the item (variant
// 0 the alphas, 1 the input alphas, 2 the look-up alphas) and which text
// set of it (0 the alphas, 1 the aliases).
struct AlphaField {
    int size;
    int variant;
    int set;
    friend bool operator==(const AlphaField&, const AlphaField&) = default;
};

// Source code for the items' default alphas.
constexpr int kDefaultAlphasField = -1;
// The size of alphas held as UNICODE text.
constexpr int kUnicodeAlphaSize = 16;

// The field of a code 0..12 ("current" sizes are currentSize); none for any
// other code (also -1, which names no field).
std::optional<AlphaField> AlphaFieldOf(int code, int currentSize);

// The questions asked before copying sourceSize alphas into destSize ones,
// in order; every one must be answered Yes.
std::vector<const char*> AlphaCopyQuestions(int sourceSize, int destSize);

constexpr const char* kAlphaShorterText =
    "The source alphas are shorter than the destination alphas.\r\nThe destination alphas will be padded with "
    "spaces.\r\n\r\nDo you wish to continue?";
constexpr const char* kAlphaUnicodeText =
    "The source alphas are UNICODE and the destination alphas are not.\r\nSome characters may not be able to be "
    "represented in ASCII.\r\n\r\nDo you wish to continue?";
constexpr const char* kAlphaLongerText =
    "The source alphas are longer than the destination alphas.\r\nThe destination alphas will be truncated.\r\n\r\n"
    "Do you wish to continue?";
constexpr const char* kAlphaCopyUndoText = "Undo Alpha Transfer";

struct AlphaCopyRequest {
    int kind = 0;
    std::vector<int> items; // item numbers, 1-based
    int destField = 0;
    int sourceField = 0;
};

struct AlphaCopyResult {
    bool ran = false;                // false: a bad code or a question answered No
    int copied = 0;                  // items whose destination was set
    std::unique_ptr<CUndoObList> undo; // one record per copied item (null when none)
};

// Asks the size questions (ShowMessage, Yes/No) and copies. place is where
// the undo records bring the user back (null: a default place).
AlphaCopyResult RunAlphaCopy(CMEROeditDoc& doc, const AlphaCopyRequest& request, const CIntercom& icom,
                             const CContext* place);
