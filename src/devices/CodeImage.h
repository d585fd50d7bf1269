#pragma once
// A firmware file turned into one contiguous memory image for a device:
// read from Intel HEX, S-records or the binary container, checked for the
// kind of device that receives it, given its CRC-16 and handed out in chunks.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class MessageTarget;

// An open firmware file, read as bytes so that files made on any platform
// load the same.
class CFirmwareFile {
public:
    CFirmwareFile() = default;
    ~CFirmwareFile();
    CFirmwareFile(const CFirmwareFile&) = delete;
    CFirmwareFile& operator=(const CFirmwareFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }
    size_t Read(uint8_t* out, size_t count);
    // One line without its line feed (and a carriage return before it);
    // at most maxChars characters are kept, the rest of the line is read and
    // thrown away. False at the end of the file with nothing read.
    bool ReadLine(std::string& line, size_t maxChars);
    uint64_t Length() const;
    uint64_t Position() const;
    void SeekToStart();
    // The errno of the first read that failed (not the end of the file);
    // 0 while every read worked.
    int ReadError() const { return m_readError; }

private:
    void NoteReadError();

    std::FILE* m_file = nullptr;
    int m_readError = 0;
};

class CCodeImage {
public:
    // File forms.
    static constexpr int kFormNone = 0, kFormIntelHex = 1, kFormSRecord = 2, kFormBinary = 3;
    // Device kinds.
    static constexpr int kDeviceNone = -1, kDeviceMaster = 0, kDeviceIOCard = 1, kDeviceKeypanel = 2,
                         kDevicePXB16 = 9;
    // Card types that take the binary container.
    static constexpr int kCardLUMO = 5, kCardLUMO1 = 128, kCardLUMOIO = 129;
    // Load results; negative codes are warnings.
    static constexpr int kErrWrongType = 1, kErrUnknownType = 2, kErrTooSmall = 3, kErrTooBig = 4,
                         kErrSegmentRecord = 5, kErrAddressRange = 6, kErrChecksum = 7, kErrFormat = 8,
                         kErrNoData = 9, kErrCrc = 10, kErrCancelled = 11, kWarnSegmentAddress = -2;
    // Chunk kinds.
    static constexpr uint16_t kChunkEnd = 0, kChunkData = 1, kChunkFill = 2;

    static constexpr uint8_t kFillByte = 0xFF;
    static constexpr uint32_t kIOCardHexBase = 0xFE0000;
    static constexpr uint32_t kIOCardHexArea = 0x20000;
    static constexpr uint32_t kIOCardHexMin = 0x12000;
    static constexpr uint32_t kIOCardSRecordMax = 0x100000;
    static constexpr uint32_t kMasterMin = 0x20000;
    static constexpr uint32_t kContainerMagic = 0xDEADBE42;
    static constexpr uint32_t kContainerOtherMagic = 0xFEEDFA42;
    static constexpr size_t kLineBufferChars = 200;
    static constexpr size_t kBinaryReadSize = 1000;

    // The text shown for a load result; "" for 0 or an unknown code.
    static const char* ResultText(int code);

    CCodeImage() = default;

    // Reads the whole file into a new image and checks it. The image length,
    // or 0 with the error set. progress (may be null) gets 0x8403 with the
    // file position and length, scaled to 16 bits, after every record.
    uint32_t Load(CFirmwareFile& file, MessageTarget* progress, const std::atomic<int32_t>* abort);

    // Copies up to length image bytes from offset, cut at the image end.
    uint16_t GetBytes(uint32_t offset, uint16_t length, uint8_t* buffer) const;
    // The chunk at m_nCursor: kind 0 at the end, 1 data, 2 a run of fill bytes.
    uint16_t NextChunk(uint32_t& offset, uint16_t& length) const;

    void SetDeviceKind(int kind) { m_nDeviceKind = kind; }
    void SetCardType(int type) { m_nCardType = type; }
    void SetAbortFlag(const std::atomic<int32_t>* abort) { m_pAbort = abort; }
    // A master controller image of the VIRN family may be its boot downloader.
    void SetVirnFamily(bool virn) { m_bVirnFamily = virn; }
    // Lets the window thread's waiting messages run during a load.
    void SetMessagePump(std::function<void()> pump) { m_pump = std::move(pump); }

    int GetError() const { return m_nError; }
    int GetMessageId() const { return m_nMessageId; }
    const char* GetMessageText() const { return m_nMessageId < 0 ? "" : ResultText(m_nMessageId); }
    uint32_t GetLength() const { return m_nLength; }
    const uint8_t* GetData() const { return m_bLoaded ? m_data.data() : nullptr; }
    int GetForm() const { return m_nForm; }
    bool IsLoaded() const { return m_bLoaded; }

    uint32_t m_nCursor = 0;

private:
    struct LoadState;
    int ReadIntelHex(CFirmwareFile& file, LoadState& st);
    int ReadSRecords(CFirmwareFile& file, LoadState& st);
    int ReadBinary(CFirmwareFile& file, LoadState& st);
    int CheckContainer() const;
    // Progress and abort after one record; kErrCancelled when aborted.
    int AfterRecord(CFirmwareFile& file, LoadState& st);
    uint32_t Fail(int code);
    void SetResult(int code);

    std::vector<uint8_t> m_data; // the image block, the data area plus 3 spare bytes
    uint32_t m_nLength = 0;
    int m_nForm = kFormNone;
    int m_nDeviceKind = kDeviceNone;
    int m_nCardType = 0;
    uint8_t m_byFill = kFillByte;
    int m_nError = 0;
    int m_nMessageId = -1;
    bool m_bLoaded = false;
    bool m_bVirnFamily = false;
    const std::atomic<int32_t>* m_pAbort = nullptr;
    std::function<void()> m_pump;
};
