#include <algorithm>
#include <array>

#include "comm/Message.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "comm/WritePayload.h"

namespace {

// Write codes the item builders answer (options, flags, values, texts,
// passwords, the screen saver and the rest of the per-item families).
constexpr std::array kItemWriteCodes = {
    6,   12,  14,  16,  22,  49,  53,  55,  60,  66,  73,  110, 112, 115, 121, 124, 128,
    130, 173, 185, 189, 191, 193, 204, 208, 241, 245, 247, 249, 251, 256, 277, 279,
};
// Alphas, descriptions, lists, scroll flags, crosspoints and gains (the
// send-all alpha stages 280 to 283 included).
constexpr std::array kListWriteCodes = {
    10, 18, 20, 24, 30, 32, 51, 58, 75, 77, 79, 90, 95, 225, 227, 280, 281, 282, 283,
};
// Keypanel keys and the assignment panels.
constexpr std::array kKeyWriteCodes = {
    8, 26, 28, 43, 45, 175, 180, 183, 187, 211, 232, 234, 236, 238, 243, 265, 267, 269, 271,
};

// The two all-ports keypanel options are checked here already, so the
// transfer never reaches their builder without the right.
constexpr const char* kSetupRestrictRight = "KP.Setup.Restrict";
constexpr const char* kDialoutRestrictRight = "KP.BHV.Dialout.Restrict";

template <size_t N>
bool Contains(const std::array<int, N>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

bool BuildMessageFromDescriptor(const CMsgDescriptor& descriptor, CMEROMsg& message, const WriteContext& context)
{
    const int code = descriptor.code;
    if (Contains(kItemWriteCodes, code)) {
        if (code == 49 && !IsWriteRightHeld(kSetupRestrictRight))
            return false;
        if (code == 110 && !IsWriteRightHeld(kDialoutRestrictRight))
            return false;
        return BuildItemWriteMessage(descriptor, message, context);
    }
    if (Contains(kListWriteCodes, code))
        return BuildListWriteMessage(descriptor, message, context);
    if (Contains(kKeyWriteCodes, code))
        return BuildKeyWriteMessage(descriptor, message, context);
    return false;
}
