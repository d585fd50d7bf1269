#pragma once
// Adding and deleting intercom profiles and users in the settings tree, as
// the profile and user lists do it.

#include <string>
#include <string_view>
#include <vector>

class Registry;

// The characters a profile or user name may not hold.
constexpr std::string_view kForbiddenNameCharacters = ":\\/*?\"<>|";
// The subkey of a user's stored login data, never copied to a new user.
constexpr std::string_view kUserLoginSubkey = "authentication";

bool HasForbiddenNameCharacter(std::string_view name);
// "The name cannot contain any of the following characters:" with the list.
std::string ForbiddenNameMessage();
// The position of name in names (any letter case), -1 when absent.
int FindNameNoCase(const std::vector<std::string>& names, std::string_view name);

// Creates listKey\name\"qorvix" with the new profile's connection settings.
bool CreateIntercomProfile(Registry& registry, std::string_view listKey, std::string_view name,
                           std::string_view mainAddress, std::string_view partnerAddress);
// Creates usersKey\name: empty, or a copy of sourceUserKey without its login
// data when a source is given (sourceUserKey empty: none). An existing key
// is left as it is.
bool CreateUserProfile(Registry& registry, std::string_view usersKey, std::string_view name,
                       std::string_view sourceUserKey);
