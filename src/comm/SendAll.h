#pragma once
// A bulk-transfer generator: hands out the ready messages of one transfer, one
// after another. The device link owns it once the transfer has begun.

class CMessage;

class CSendAll {
public:
    virtual ~CSendAll() = default;
    // Back to the first message.
    virtual void Reset() = 0;
    // Fills the message with the next one (number 0; linkId as it was), or
    // false when there is nothing more.
    virtual bool GetNextMessage(CMessage& message) = 0;
};
