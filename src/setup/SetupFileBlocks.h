#pragma once
// The read and write callbacks of every setup-file block kind: which document
// array a block fills, with which counts and record sizes, what a merge leaves
// out, and the blocks that do more than bind a generic codec (key labels,
// block names, the intercom configuration). They are bound into the block
// kind table once (BindSetupFileBlocks) and called by the read and write
// passes (SetupFileIO.h).

#include <cstdint>
#include <string>

#include "platform/BitArray.h"
#include "setup/FileSigTable.h"

class CMEROeditDoc;
class CIntercom;

// Binds the read and write callbacks of every block kind into
// CFileSigTable::Global(); safe to call more than once.
void BindSetupFileBlocks();

// The description a file opened over icom ends with: every intercom
// configuration block of the file applied to icom in file order, walking the
// blocks from the reader's position (the caller seeks back afterwards). A
// file opened this way gets arrays sized for this description before any
// block is read, so every count keeps exactly its objects. False, with the
// reason in file.Error(), for a malformed block and for a file whose
// configuration blocks differ from each other. progress hears where the
// walk is (WalkProgress).
bool ReadFinalSizing(SetupFileReader& file, CIntercom& icom, SetupFileProgress* progress = nullptr);

// False, with the reason, when a setup of this description could not be
// written back: records of a block beyond a block's 16-bit record size (the
// keypanel dimensions are held to the description limits before this).
bool SizingFitsSetupFile(const CIntercom& icom, std::string* why);

// Feature rights either of which lets a key-label record into a keypanel.
constexpr int kFeatureKeyLabelsEdit = 176;
constexpr int kFeatureTalkAssigns = 40;
// Width of a name in the block-name table.
constexpr size_t kBlockNameWidth = 32;
