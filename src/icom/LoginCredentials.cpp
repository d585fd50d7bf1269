/*
 * Turns a user's name, password and two flags into the fixed-size records shared with the intercom
 * and back, and holds the operator's login and the preferences password for the whole program.
 * SetPassword and the functions that take in stored bytes leave a scrambled field in m_password,
 * so writers copy it as it stands, and GetPassword unscrambles a local copy.
 */
#include "icom/LoginCredentials.h"

#include <algorithm>
#include <random>

#include "platform/ByteIO.h"

void FillRandomBytes(std::span<uint8_t> bytes)
{
    // Window thread only; the bytes are filler and never interpreted.
    static std::mt19937 engine{std::random_device{}()};
    // The standard does not define this distribution for uint8_t, so the draw is made as int and
    // narrowed.
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint8_t& b : bytes)
        b = uint8_t(byte(engine));
}

void ScramblePasswordField(std::span<uint8_t> field)
{
    // The mask is put together here, where it is used, rather than kept as
    // one block of memory beside the passwords.
    uint8_t mask[4];
    for (size_t i = 0; i < 4; ++i)
        mask[i] = kPasswordScrambleMask[i];
    // The mask repeats every four bytes, so byte 5 is combined with mask[1]. Bytes past the 24th
    // stay as they are.
    for (size_t k = 0; k < field.size() && k < kPasswordChars; ++k)
        field[k] ^= mask[k % 4];
}

CLoginCredentials::CLoginCredentials() { Reset(); }

void CLoginCredentials::Reset()
{
    administrator = false;
    requiresRestrictions = false;
    m_userName.fill(0);
    SetPassword("");
}

void CLoginCredentials::SetUserName(std::string_view name)
{
    m_userName.fill(0);
    const size_t n = std::min(name.size(), kUserNameChars);
    std::copy_n(name.begin(), n, m_userName.begin());
}

std::string CLoginCredentials::GetUserName() const
{
    const auto end = std::find(m_userName.begin(), m_userName.begin() + kUserNameChars, 0);
    return std::string(m_userName.begin(), end);
}

void CLoginCredentials::SetPassword(std::string_view password)
{
    // Filler goes first, since the text and its zero are laid over it, and scrambling goes last to
    // cover all three. For "abc", bytes 0 to 2 hold the text, byte 3 the zero, and bytes 4 to 23
    // stay random.
    FillRandomBytes(std::span<uint8_t>(m_password.data(), kPasswordChars));
    const size_t n = std::min(password.size(), kPasswordChars);
    std::copy_n(password.begin(), n, m_password.begin());
    if (n < kPasswordChars)
        m_password[n] = 0;
    ScramblePasswordField(std::span<uint8_t>(m_password.data(), kPasswordChars));
    m_password[kPasswordChars] = 0;
}

std::string CLoginCredentials::GetPassword() const
{
    std::array<uint8_t, kPasswordChars> clear;
    std::copy_n(m_password.begin(), kPasswordChars, clear.begin());
    ScramblePasswordField(clear);
    const auto end = std::find(clear.begin(), clear.end(), 0);
    std::string text(clear.begin(), end);
    clear.fill(0);
    return text;
}

void CLoginCredentials::SetPasswordField(std::span<const uint8_t, kPasswordChars> field)
{
    std::copy(field.begin(), field.end(), m_password.begin());
    m_password[kPasswordChars] = 0;
}

size_t CLoginCredentials::FromRecord(std::span<const uint8_t> record)
{
    if (record.size() < kUserRecordSize)
        return 0;
    ByteReader in(record.first(kUserRecordSize));
    m_userName.fill(0);
    in.bytes(m_userName.data(), kUserNameChars);
    // The name's 25th byte is passed over, so the zero set by the fill still ends the name.
    in.skip(1);
    in.bytes(m_password.data(), kPasswordChars);
    m_password[kPasswordChars] = 0;
    in.skip(1);
    administrator = in.u8() != 0;
    requiresRestrictions = in.u8() != 0;
    return kUserRecordSize;
}

size_t CLoginCredentials::ToRecord(std::span<uint8_t> out) const
{
    if (out.size() < kUserRecordSize)
        return 0;
    ToLoginBlock(out);
    out[50] = administrator ? 1 : 0;
    out[51] = requiresRestrictions ? 1 : 0;
    return kUserRecordSize;
}

size_t CLoginCredentials::ToLoginBlock(std::span<uint8_t> out) const
{
    if (out.size() < kLoginBlockSize)
        return 0;
    std::fill_n(out.begin(), kLoginBlockSize, uint8_t(0));
    // Going through GetUserName drops whatever a received record carried after the name's first
    // zero.
    const std::string name = GetUserName();
    std::copy(name.begin(), name.end(), out.begin());
    std::copy_n(m_password.begin(), kPasswordChars, out.begin() + 25);
    return kLoginBlockSize;
}

LoginState& CurrentLogin()
{
    static LoginState state;
    return state;
}

PreferencesPasswordState& PreferencesPassword()
{
    static PreferencesPasswordState state;
    return state;
}
