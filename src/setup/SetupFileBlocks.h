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

// Feature rights either of which lets a key-label record into a keypanel.
constexpr int kFeatureKeyLabelsEdit = 176;
constexpr int kFeatureTalkAssigns = 40;
// Width of a name in the block-name table.
constexpr size_t kBlockNameWidth = 32;
