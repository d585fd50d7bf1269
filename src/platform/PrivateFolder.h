#pragma once
// Folders that belong to this user alone: the settings folder, and where
// the program keeps files other users must not be able to put in its way.

#include <string>

// Makes dir and the folders missing above it, private to the user (0700);
// true when dir is a folder afterwards (errno tells why not).
bool MakePrivateFolders(const std::string& dir);

// Opens the folder dir, made (0700) when missing, its parent being there.
// A link at its name is not followed, and a folder that another user owns
// or may write to is refused: -1 then, with cause saying why in words for
// the user. Otherwise the folder's descriptor, for the caller to close.
int OpenPrivateFolder(const std::string& dir, std::string& cause);
