#pragma once
// The hidden files a save works through: the new file is written as
// ".<name>.XXXXXX" beside the target and renamed over it; the backup is made
// under ".<backup name>.XXXXXX" and renamed over the backup. A save killed
// midway leaves such a file behind, so the next save of the same target
// removes the ones no running save holds (each save holds an exclusive
// flock on its temporary file while it works).

#include <string>

// A temporary file beside a target, created with mode 0600 and locked;
// removed on destruction unless it was renamed into place.
class SaveTempFile {
public:
    SaveTempFile() = default;
    ~SaveTempFile();
    SaveTempFile(const SaveTempFile&) = delete;
    SaveTempFile& operator=(const SaveTempFile&) = delete;

    // Creates ".<name of target>.XXXXXX" in the target's folder; false with
    // errno set when it cannot.
    bool Create(const std::string& target);
    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd; }
    // Renames the file over destination; afterwards it is no longer removed.
    bool RenameOver(const std::string& destination);

private:
    std::string m_path;
    int m_fd = -1;
    bool m_placed = false;
};

// The prefix every temporary file of target starts with: ".<name>.", the
// name cut so that the whole temporary name stays within 255 bytes.
std::string SaveTempPrefix(const std::string& target);

// Removes the temporary files of earlier saves of target that no save holds
// any more: regular files named ".<name>.XXXXXX" (six letters or digits) in
// its folder. Returns how many were removed.
int RemoveStaleSaveTemps(const std::string& target);

// Makes backup hold the current contents of path in one step: a hard link
// (or, where links are refused, a complete copy) under a temporary name is
// renamed over backup, so a kill at any moment leaves the old backup or the
// new one, never none and never a partial one. False with a cause text.
bool ReplaceBackup(const std::string& path, const std::string& backup, std::string& cause);
