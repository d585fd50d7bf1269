#pragma once
// The intercom-wide keypanel texts the emulated intercom holds: the two
// keypanel menu passwords (32 bytes each), the system password (20 bytes)
// and the two screen saver lines (40 bytes each), every one zero padded as
// the intercom keeps them. Reads of 203, 207 and 255 are answered from them;
// writes 204, 208 and 256 change the items their presence bitmap names.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/EmuFrame.h"

struct EmuWrite;

class EmuKeypanelTexts {
public:
    static constexpr size_t kMenuPasswordWidth = 32;
    static constexpr size_t kSystemPasswordWidth = 20;
    static constexpr size_t kSaverLineWidth = 40;
    static constexpr int kMenuPasswords = 2;
    static constexpr int kSaverLines = 2;

    // True for the read codes answered from these texts.
    static bool AnswersRead(int code);
    // The reply to a read of 203, 207 or 255; empty for a malformed request.
    std::vector<uint8_t> Read(const EmuFrame& request) const;
    // Takes a write of 204, 208 or 256 into effect; other codes and
    // malformed writes change nothing.
    void Apply(const EmuWrite& write);

    // The held bytes, zero padding included; item and line count from 1 and 0.
    std::vector<uint8_t> MenuPassword(int item) const;
    std::vector<uint8_t> SystemPassword() const;
    std::vector<uint8_t> SaverLine(int line) const;
    // Puts a text (cut to the field) as the intercom's own.
    void SetMenuPassword(int item, const std::string& text);
    void SetSystemPassword(const std::string& text);
    void SetSaverLine(int line, const std::string& text);

private:
    std::array<std::array<uint8_t, kMenuPasswordWidth>, kMenuPasswords> m_menu{};
    std::array<uint8_t, kSystemPasswordWidth> m_system{};
    std::array<std::array<uint8_t, kSaverLineWidth>, kSaverLines> m_saver{};
};
