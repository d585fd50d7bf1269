#pragma once
// The analog input and output trim of one port. Its record is kept whole for
// now.

#include "resources/OpaqueRecordObject.h"
#include "setup/Intercom.h"

class CTrim : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 2;
    static constexpr const char* kEditRights[] = {"Port.Analog.Gains"};

    // A new port's trims are the intercom's unity trims.
    explicit CTrim(const CIntercom& icom = CIntercom::Current())
        : COpaqueRecordObject({icom.unityInputTrim, icom.unityOutputTrim}, kEditRights)
    {
    }
};
