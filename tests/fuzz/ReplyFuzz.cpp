// Replies as the dispatcher hands them to their handlers, for every code
// the handler table holds, against a real document. Input: two bytes name
// the code (one not installed picks an installed one), a flag byte sets the
// refused and login marks and FILE mode, one byte the request's length,
// then the request bytes, then the reply bytes.

#include "FuzzSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "../comm/ReplyFakes.h"
#include "comm/ReplyFamilies.h"
#include "icom/IntercomLimits.h"

namespace {

struct Rig {
    Rig()
    {
        InstallAllReplyHandlers(table);
        for (int code = 0; code <= ReplyHandlerTable::kMaxCode; ++code)
            if (table.Find(code))
                codes.push_back(code);
    }
    ReplyHandlerTable table;
    std::vector<int> codes;
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

void Forget()
{
    ForgetReplyGlobals();
    ProgramReplyFlags().extendedHello = false;
    ResetHelloSequence();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    Rig& rig = TheRig();
    CIntercom::Current() = CIntercom();
    CIntercom::Current().RecalcSlotLayout();
    const CIntercom before = CIntercom::Current();
    CMEROeditDoc doc;
    doc.CreateDocumentData(0);
    FakeReplyLink link;
    FakeReplyFrame frame;
    ReplyContext context{&doc, &CIntercom::Current(), &link, &frame, &rig.table};

    auto pair = std::make_unique<CMERODualMsg>();
    int code = (int(data[0]) << 8) | data[1];
    if (!rig.table.Find(code))
        code = rig.codes[size_t(code) % rig.codes.size()];
    pair->request.code = pair->reply.code = code;
    pair->reply.nak = data[2] & 1;
    pair->reply.auth = (data[2] >> 1) & 1;
    frame.appMode = (data[2] & 4) ? kAppModeFile : kAppModeOnline;
    const size_t requestLength = std::min<size_t>(data[3], size - 4);
    const std::span<const uint8_t> rest(data + 4, size - 4);
    pair->request.length = uint32_t(std::min<size_t>(requestLength, kMaxMessageData));
    std::copy_n(rest.begin(), pair->request.length, pair->request.data.begin());
    const std::span<const uint8_t> reply = rest.subspan(requestLength);
    pair->reply.length = uint32_t(std::min<size_t>(reply.size(), kMaxMessageData));
    std::copy_n(reply.begin(), pair->reply.length, pair->reply.data.begin());

    pair->Dispatch(context);
    // A description taken from a reply is always one the program can hold
    // and write back; a refused one leaves the description as it was.
    if (frame.refused && frame.refusalCode == kHelloBadLayout)
        FUZZ_CHECK(CIntercom::IsSameAs(CIntercom::Current(), before));
    FUZZ_CHECK(FigureBeyondLimits(DescriptionFigures::Of(CIntercom::Current())).empty());
    Forget();
    CIntercom::Current() = CIntercom();
    return 0;
}
