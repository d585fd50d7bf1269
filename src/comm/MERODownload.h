#pragma once
// Sends a firmware image to devices of the intercom over the intercom link:
// the targets first, then the image chunk by chunk (data, or a run of fill
// bytes the device makes itself), then the end with the image length. All
// steps are code 82.
//
// Window thread only: the device link pulls it there.

#include "comm/SendAll.h"
#include "comm/WriteBuilder.h"

class CBitArray;
class CCodeImage;

class CMERODownload : public CSendAll {
public:
    // Steps of the transfer; the step number is the first byte on the wire.
    static constexpr int kStepTargets = 0;
    static constexpr int kStepData = 1;
    static constexpr int kStepFill = 2;
    static constexpr int kStepEnd = 3;

    // targetType: the device kind (master controllers 0, I/O cards 1,
    // keypanels 2, ...); optionBits: the low two bits are sent; image and
    // targets (bit i for device i) are not owned and must outlive the
    // transfer. context.intercom null: the current description.
    CMERODownload(int targetType, int optionBits, CCodeImage* image, const CBitArray* targets,
                  const WriteContext& context = {});

    // Back to the targets step, and the image's read position to its start.
    void Reset() override;
    bool GetNextMessage(CMessage& message) override;

    // The number of devices the targets step announces.
    int DeviceCount() const;

private:
    WriteContext m_context;
    int m_step = kStepTargets;
    int m_targetType;
    int m_optionBits;
    CCodeImage* m_image;
};
