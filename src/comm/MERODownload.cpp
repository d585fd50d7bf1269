/*
 * Turns a firmware image into a series of code 82 messages, one per GetNextMessage call. m_step
 * carries the transfer from call to call: the targets, then chunks for as long as the image yields
 * them, then one end message, after which calls answer false until Reset. The image keeps its own
 * read position, so Reset has to rewind both.
 */
#include "comm/MERODownload.h"

#include "comm/Message.h"
#include "comm/MsgDescriptor.h"
#include "devices/CodeImage.h"
#include "icom/Intercom.h"

namespace {

// The option bits ride above the 12 low bits of the targets step's word.
constexpr int kOptionMask = 3;
constexpr int kOptionShift = 12;
// Master controllers of these intercoms are counted per frame.
constexpr int kCapDalvex = 65;
constexpr int kCapSlaveFrames = 70;
constexpr int kTargetMasterController = 0;

} // namespace

CMERODownload::CMERODownload(int targetType, int optionBits, CCodeImage* image, const CBitArray* targets,
                             const WriteContext& context)
    : m_context(context), m_targetType(targetType), m_optionBits(optionBits), m_image(image)
{
    if (!m_context.intercom)
        m_context.intercom = &CIntercom::Current();
    // These replace whatever image and targets the caller's context held.
    m_context.codeImage = image;
    m_context.downloadTargets = targets;
}

void CMERODownload::Reset()
{
    m_step = kStepTargets;
    if (m_image)
        m_image->m_nCursor = 0;
}

int CMERODownload::DeviceCount() const
{
    const CIntercom& icom = *m_context.intercom;
    if (m_targetType == kTargetMasterController &&
        (icom.HasCapability(kCapDalvex) || icom.HasCapability(kCapSlaveFrames)))
        return icom.numFrames;
    return icom.GetCountOf(m_targetType);
}

bool CMERODownload::GetNextMessage(CMessage& message)
{
    CMsgDescriptor d;
    switch (m_step) {
    case kStepTargets:
        // Two option bits pass the mask: optionBits 2 gives 2 << 12 = 8192, while 5 is cut to 1
        // and gives 4096.
        d = CMsgDescriptor(82, kStepTargets, m_targetType, (m_optionBits & kOptionMask) << kOptionShift,
                           DeviceCount());
        m_step = kStepData;
        break;
    case kStepData: {
        uint32_t offset = 0;
        uint16_t length = 0;
        // The chunk kind decides the step number, and the offset and length come back through the
        // references. Without an image the transfer is the targets message followed at once by an
        // end message with length 0.
        const uint16_t kind = m_image ? m_image->NextChunk(offset, length) : CCodeImage::kChunkEnd;
        if (kind == CCodeImage::kChunkData || kind == CCodeImage::kChunkFill) {
            d = CMsgDescriptor(82, kind == CCodeImage::kChunkData ? kStepData : kStepFill, m_targetType,
                               int32_t(offset), length);
        } else {
            d = CMsgDescriptor(82, kStepEnd, m_targetType, int32_t(m_image ? m_image->GetLength() : 0), 0);
            m_step = kStepEnd;
        }
        break;
    }
    default:
        return false;
    }
    CMEROMsg built;
    if (!BuildDownloadDevice(d, built, m_context)) {
        // Refused (no right, or a chunk that cannot be read): the rest
        // cannot follow either.
        m_step = kStepEnd;
        return false;
    }
    message.CopyFrom(built);
    message.number = 0;
    return true;
}
