#pragma once
// The function of a special list: the GPI outputs that belong to it, as key
// assignment slots. Its record is kept whole for now.

#include "resources/OpaqueRecordObject.h"
#include "setup/Intercom.h"

class CSLFunction : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr const char* kEditRights[] = {"SL.Relays"};

    CSLFunction() : COpaqueRecordObject(DefaultRecord(), kEditRights) {}

    // Four bytes per function of a list, and six more.
    size_t RecordSize(int, const CIntercom& icom) const override { return size_t(icom.numSLFunctions) * 4 + 6; }

private:
    // Four empty slots behind their count, as a new list writes them.
    static std::vector<uint8_t> DefaultRecord();
};
