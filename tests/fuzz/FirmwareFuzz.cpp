// Firmware images as the download loads them, then walked chunk by chunk as
// the download sends them: every chunk lies inside the image and the walk
// ends. The first byte picks the device kind.

#include "FuzzSupport.h"

#include <iterator>
#include <vector>

#include "devices/CodeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static constexpr int kKinds[] = {CCodeImage::kDeviceMaster, CCodeImage::kDeviceIOCard,
                                     CCodeImage::kDeviceKeypanel, CCodeImage::kDeviceNone};
    const std::string path = fuzz::WriteFile("unit.img", {data + 1, size - 1});
    CFirmwareFile file;
    FUZZ_CHECK(file.Open(path));
    CCodeImage image;
    image.SetDeviceKind(kKinds[data[0] % std::size(kKinds)]);
    image.SetVirnFamily(data[0] & 0x80);
    if (image.Load(file, nullptr, nullptr) == 0 || !image.IsLoaded())
        return 0;
    std::vector<uint8_t> buffer(0x10000);
    image.m_nCursor = 0;
    for (;;) {
        uint32_t offset = 0;
        uint16_t length = 0;
        const uint16_t kind = image.NextChunk(offset, length);
        if (kind == CCodeImage::kChunkEnd)
            break;
        FUZZ_CHECK(length > 0);
        FUZZ_CHECK(uint64_t(offset) + length <= image.GetLength());
        if (kind == CCodeImage::kChunkData)
            FUZZ_CHECK(image.GetBytes(offset, length, buffer.data()) == length);
        image.m_nCursor = offset + length;
    }
    return 0;
}
