#pragma once
// An IFB: joins a default input port to an output port and holds a dim
// level. Its record is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CIFB : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 14;
    static constexpr const char* kEditRights[] = {"IFB.Input", "IFB.Output", "IFB.Dim", "IFB.Listen.Source",
                                                  "IFB.Tone.Override"};

    // A new IFB scrolls nowhere and dims to dimLevel (the document passes the
    // gain table's mute index).
    explicit CIFB(uint16_t dimLevel = 0)
        : COpaqueRecordObject({0x07, 0x00, uint8_t(dimLevel >> 8), uint8_t(dimLevel), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                              kEditRights)
    {
    }
};
