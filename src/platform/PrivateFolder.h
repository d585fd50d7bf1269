#pragma once
// Folders that belong to this user alone: the settings folder, and where
// the program keeps files other users must not be able to put in its way.

#include <string>

// Makes dir and the folders missing above it, private to the user (0700);
// true when dir is a folder afterwards.
bool MakePrivateFolders(const std::string& dir);

// dir is a folder (a link to one counts) owned by this user that no one
// else may write to.
bool IsPrivateFolder(const std::string& dir);
