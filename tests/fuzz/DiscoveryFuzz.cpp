// Answers to the intercom search as the search socket takes them: unframed,
// then decoded from a sender on 127.0.0.1.

#include "FuzzSupport.h"

#include "prefs/IcomSearchSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> payload = CIcomSearchSocket::UnframeReply({data, size});
    FUZZ_CHECK(payload.size() <= size);
    CIcomSearchResult result;
    CIcomSearchSocket::DecodeReply(payload, 0x7F000001, result);
    return 0;
}
