/*
 * Moves the login table between memory and a block file, and turns the table's flags word into
 * check box states and back. Loading takes one block's bytes and hands them to the table's Parse;
 * saving runs the table's Build and writes the result as one block. Change marks are kept in the
 * table itself: a box click adds to them, a load may set them and a successful save may drop them.
 */
#include "setup/AuthFile.h"

#include <vector>

#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "setup/BlockFile.h"

std::array<uint8_t, kAuthFileHeaderSize> CAuthFile::BuildHeader()
{
    return BuildBlockFileHeader(kAuthFileTitle);
}

bool CAuthFile::LoadMarksChanged(int appMode) { return appMode == kAppModeOnline; }

bool CAuthFile::SaveClearsChanged(int appMode) { return appMode != kAppModeOnline; }

bool CAuthFile::Load(const std::string& path, CAuthTable& table, bool markChanged, std::string& error)
{
    // Only the table's bytes are read; the rest of a longer block is of no
    // use to the table.
    std::vector<uint8_t> data;
    // Only the first four characters of the title are compared, so a file whose title differs
    // after "Auth" still loads.
    if (!ReadBlockFile(path, "Auth", kAuthFileTableBlock, kAuthFileMaxTableBytes, data, error))
        return false;
    // A block shorter than the users its count announces is damaged; Parse
    // then changes nothing.
    if (table.Parse(data, markChanged) == 0) {
        error = kBlockFileCorrupted;
        return false;
    }
    return true;
}

bool CAuthFile::Save(const std::string& path, CAuthTable& table, bool clearChanged, std::string& error)
{
    // Build returns how many bytes it used, and the resize cuts the buffer to that length, so its
    // unused tail never reaches the file.
    std::vector<uint8_t> data(kAuthFileBuildBufferSize);
    data.resize(table.Build(data, false));
    if (!WriteBlockFile(path, kAuthFileTitle, kAuthFileTableBlock, data, kAuthFileMode, error))
        return false;
    if (clearChanged) {
        // This second Build runs only for its clearing of the marks; the bytes are dropped. It
        // must stay behind the write, or a failed save would lose the marks.
        std::vector<uint8_t> scratch(kAuthFileBuildBufferSize);
        table.Build(scratch, true);
    }
    return true;
}

uint16_t AuthSessionBoxes::FlagOf(Box b)
{
    switch (b) {
    case Enable:
        return CAuthTable::kAuthenticationEnabled;
    case J9:
        return CAuthTable::kLoginOnJ9;
    case J10:
        return CAuthTable::kLoginOnJ10;
    case Ethernet:
        return CAuthTable::kLoginOnEthernet;
    case Usb:
        return CAuthTable::kLoginOnUSB;
    case kBoxCount:
        break;
    }
    return 0;
}

AuthSessionBoxes AuthSessionBoxes::FromTable(const CAuthTable& table, const CIntercom& intercom)
{
    AuthSessionBoxes boxes;
    auto bit = [&](Box b) { return (table.flags & FlagOf(b)) != 0; };
    boxes.box[Enable].checked = bit(Enable);
    if (intercom.HasCapability(kCapabilityEthernetLogin)) {
        boxes.box[Ethernet].checked = bit(Ethernet);
    } else {
        // A hidden box reads as unchecked even when its bit is set; the table's own flag is left
        // alone.
        boxes.box[Ethernet].checked = false;
        boxes.box[Ethernet].shown = false;
    }
    if (intercom.HasCapability(kCapabilityDalvexFamily)) {
        boxes.box[J9].checked = false;
        boxes.box[J10].checked = false;
        boxes.box[Usb].checked = bit(Usb);
        boxes.box[J9].shown = false;
        boxes.box[J10].shown = false;
        boxes.movedToSerialPlaces = true;
    } else {
        boxes.box[J9].checked = bit(J9);
        boxes.box[J10].checked = bit(J10);
        boxes.box[Usb].checked = false;
        boxes.box[Usb].shown = false;
    }
    for (int b = 0; b < kBoxCount; ++b)
        boxes.box[size_t(b)].modified = (table.changedFlagsMask & FlagOf(Box(b))) != 0;
    return boxes;
}

void SetSessionFlag(CAuthTable& table, AuthSessionBoxes::Box box, bool on)
{
    const uint16_t bit = AuthSessionBoxes::FlagOf(box);
    if (on)
        table.flags = uint16_t(table.flags | bit);
    else
        table.flags = uint16_t(table.flags & ~bit);
    // The bit is marked even if the flag already had this value, so clicking a box twice restores
    // the flag but leaves it marked.
    table.changedFlagsMask = uint16_t(table.changedFlagsMask | bit);
    table.changed = true;
}
