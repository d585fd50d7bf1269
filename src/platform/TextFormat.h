#pragma once
// Fills the program's "%1"-style placeholders. Every text shown to the user
// goes through this one helper so that translations may reorder arguments.

#include <initializer_list>
#include <string>
#include <string_view>

// "%1".."%9" take the arguments in order; "%%" gives one "%". A placeholder
// without an argument, and any other "%" sequence, is kept as it stands.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

inline std::string FormatText(std::string_view pattern) { return FormatText(pattern, {}); }

// Equal when only the letter case of ASCII letters differs (names of
// profiles, users and files as the program compares them).
bool EqualsNoCase(std::string_view a, std::string_view b);

// Text from outside (a peer, a file) as it may be shown: every control
// character (tabs and line breaks too) becomes one blank, so nothing in it
// can split or restyle a row or a label.
std::string ShownPlainText(std::string_view text);

// Adds a byte as two upper-case hex digits ("0D"): the program's way of
// naming a byte that cannot be shown or stored as it is.
void AppendHexByte(std::string& out, unsigned char byte);

// text without the white space at both ends.
std::string TrimWhiteSpace(std::string_view text);
// The same, with ASCII letters upper-cased (intercom names).
std::string TrimmedUpper(std::string_view text);
