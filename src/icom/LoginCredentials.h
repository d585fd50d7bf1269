#pragma once
// One user of the intercom's authentication: the login record of the
// operator, the preferences-password record and each entry of the
// intercom's authentication table. The password never rests in clear: it
// lives in a 24-byte field (text, a zero byte when shorter, random filler)
// scrambled with a fixed mask shared with the intercom, the registry values
// and the authentication files.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Bytes of a user record in the authentication table and of the login block.
constexpr size_t kUserRecordSize = 52;
constexpr size_t kLoginBlockSize = 50;
constexpr size_t kUserNameChars = 24;
constexpr size_t kPasswordChars = 24;

// The 4-byte mask every password field is combined with. It must equal the
// intercom's; until that value is known, logins interoperate only with our
// own intercom emulator.
constexpr std::array<uint8_t, 4> kPasswordScrambleMask = {0x5A, 0xC3, 0x96, 0x3C};

// Fills bytes from the program's pseudo-random source (filler, flag bits).
void FillRandomBytes(std::span<uint8_t> bytes);

class CLoginCredentials {
public:
    // Built reset.
    CLoginCredentials();

    // Both flags off, empty name, empty password.
    void Reset();
    // Up to 24 characters.
    void SetUserName(std::string_view name);
    std::string GetUserName() const;
    // Random filler, the text (up to 24 characters) over its start, a zero
    // byte after a shorter text, then scrambled.
    void SetPassword(std::string_view password);
    std::string GetPassword() const;

    // The 24 scrambled bytes as stored (registry values, files, messages).
    std::span<const uint8_t, kPasswordChars> PasswordField() const
    {
        return std::span<const uint8_t, kPasswordChars>(m_password.data(), kPasswordChars);
    }
    void SetPasswordField(std::span<const uint8_t, kPasswordChars> field);

    // A 52-byte user record of the table: name (25), scrambled password (25),
    // administrator, requires restrictions. Both answer 52, or 0 (nothing
    // read or written) when the span is shorter.
    size_t FromRecord(std::span<const uint8_t> record);
    size_t ToRecord(std::span<uint8_t> out) const;
    // The login block of the login and change-password messages: the first
    // 50 bytes of a user record. Answers 50, or 0 when the span is shorter.
    size_t ToLoginBlock(std::span<uint8_t> out) const;

    bool administrator = false;
    bool requiresRestrictions = false;

private:
    std::array<uint8_t, kUserNameChars + 1> m_userName{};
    std::array<uint8_t, kPasswordChars + 1> m_password{};
};

// Combines a password field with the mask; doing it twice restores it.
void ScramblePasswordField(std::span<uint8_t> field);

// The operator's login and the remember flag beside it. Whether the
// intercom accepted the last login is the link's one flag, written by the
// login's answer alone (the link's program-wide reply flags): a reset of
// this record never hides that answer.
struct LoginState {
    CLoginCredentials record;
    // The password is kept in the registry value "AuthenticationKey".
    bool rememberPassword = false;
};
LoginState& CurrentLogin();

// The preferences password and the lock it opens: while unlocked, the
// preference commands and menus are open whatever the user rights say.
struct PreferencesPasswordState {
    CLoginCredentials record;
    bool unlocked = false;
};
PreferencesPasswordState& PreferencesPassword();
inline bool PreferencesUnlocked() { return PreferencesPassword().unlocked; }
