#include "platform/PrivateFolder.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

bool MakePrivateFolders(const std::string& dir)
{
    if (dir.empty())
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t cut = dir.rfind('/');
    if (cut != std::string::npos && cut > 0 && !MakePrivateFolders(dir.substr(0, cut)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool IsPrivateFolder(const std::string& dir)
{
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
