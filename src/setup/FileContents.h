#pragma once
// What one setup file holds, found by a quick scan before it is read: the
// file's counts and keypanel dimensions (on top of the description it was
// copied from) and, per block kind, which item numbers are present.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/BitArray.h"
#include "setup/FileSigTable.h"
#include "icom/Intercom.h"
#include "setup/SetupFileFormat.h"

class CFileContents : public CIntercom {
public:
    // Groups of GetBitArray.
    static constexpr int kGroupAlphas = 0;
    static constexpr int kGroupDescriptions = 1;
    static constexpr int kGroupItems = 2;

    CFileContents();
    // A copy of the description the file will be read against.
    explicit CFileContents(const CIntercom& from);

    // The presence array of a group and item kind; null for any other pair.
    CBitArray* GetBitArray(int group, int kind);
    const CBitArray* GetBitArray(int group, int kind) const;
    // Port output alphas (variant 0), not reachable through GetBitArray.
    CBitArray& OutputAlphas() { return m_outputAlphas; }
    const CBitArray& OutputAlphas() const { return m_outputAlphas; }
    CBitArray& BlockNames() { return m_blockNames; }
    CBitArray& SizingBlock() { return m_sizing; }
    const CBitArray& SizingBlock() const { return m_sizing; }

    // The header as the scan found it.
    SetupFileHeaderInfo header;
    // Signatures of the blocks the scan did not know, in file order, once each.
    std::vector<uint16_t> unknownSignatures;

private:
    std::array<CBitArray, 9> m_alphas;        // kinds 0(variant 1),1,2,3,4,5,9,13,14
    std::array<CBitArray, 13> m_descriptions; // kinds 0,1,2,3,4,5,9,13,14,32,33,55,59
    std::array<CBitArray, 29> m_items;        // kinds of the item-record group
    CBitArray m_outputAlphas;
    CBitArray m_blockNames;
    CBitArray m_sizing;
};

// The scan callback of every block kind: consumes the block's bitmap and
// records (framed by the block's own header) and records presence, the
// keypanel dimensions and the key-label ports in contents.
bool ScanSetupBlock(SetupFileReader& file, const SetupBlockHeader& header, const FileSigEntry& entry,
                    CFileContents& contents);

// Scans an open file from its start: checks the header and walks every block,
// recording counts and presence in contents without decoding a record.
// Answers 1 when scanned, 5 when the header's magic is wrong (nothing further
// read), 2 for a file error (file.Error() says why; truncated, malformed, or
// longer than kMaxSetupFileBytes, refused before the walk). progress hears
// where the walk is (WalkProgress).
int ScanSetupFile(SetupFileReader& file, CFileContents& contents, SetupFileProgress* progress = nullptr);
// Opens, scans and closes the file at path; error gets the reason for 2,
// progress hears where the walk is.
int ScanSetupFile(const std::string& path, CFileContents& contents, SetupFileError* error = nullptr,
                  SetupFileProgress* progress = nullptr);
