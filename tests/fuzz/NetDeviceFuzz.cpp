// Datagrams as the device socket takes them, matched against each request
// type in turn. The texts a taken answer gives convert back to the code
// page, stay within the program's limit and hold no byte below 0x20 and no
// 0x7F; the bytes 0x80 to 0x9F are not looked at.

#include "FuzzSupport.h"

#include "devices/NetDeviceSocket.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint8_t request : {0x20, 0x21, 0x23, 0x24}) {
        CNetDevice device;
        if (!CNetDeviceSocket::DecodeReply({data, size}, 0x7F000001, request, device))
            continue;
        FUZZ_CHECK(size <= CNetDeviceSocket::kMaxDatagram && device.m_bValid);
        FUZZ_CHECK(device.m_byReplyType == (request | 0x10));
        for (const std::string& text : {device.DisplayName(), device.DisplayText()}) {
            // The limit is the program's, in characters: a byte of the code
            // page each, two or three of the shown UTF-8 text above 0x7F.
            std::string characters;
            FUZZ_CHECK(Utf8ToCodePage(text, characters));
            FUZZ_CHECK(characters.size() <= kNetDeviceTextLimit);
            for (char c : characters)
                FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
    }
    return 0;
}
