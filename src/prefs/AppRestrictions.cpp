/*
 * Loads a restrictions file and takes the current user's profile from it. Load makes a new file
 * object, has the derived class register its names before parsing, and only after a good parse
 * builds the rights and checks the device.
 */
#include "prefs/AppRestrictions.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

#include "platform/ReadableFile.h"

namespace {
// String 4633 of the program's texts.
constexpr const char* kFileNotFound = "The file was not found.";
constexpr const char* kCouldNotOpen = "Could not open file.";

bool FileMissing(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return false;
    // Other failures, such as a folder that may not be searched, do not count as missing; Load
    // then goes on and tries to open the file.
    return errno == ENOENT || errno == ENOTDIR;
}

} // namespace

bool CAppRestrictions::Load(const std::string& path)
{
    if (m_file)
        Unload();
    m_file = std::make_unique<CRestrictionsFile>();
    m_file->SetCrcRequired(true);
    RegisterNames();

    if (path.empty() || FileMissing(path)) {
        m_errorText = kFileNotFound;
        return false;
    }
    // Set before the file is read, so a failed read leaves restrictions on with nothing loaded.
    m_enabled = true;

    bool parsed = false;
    if (std::FILE* file = OpenReadableFileStream(path))
        parsed = m_file->Parse(file);
    else
        m_file->SetError(0, kCouldNotOpen);

    if (!parsed) {
        m_file->Reset();
        m_errorText = m_file->GetErrorText();
        return false;
    }
    m_loaded = true;
    ApplyRestrictions();
    CheckDevice();
    return true;
}

void CAppRestrictions::Unload()
{
    m_file.reset();
    m_userProfile = CRestrictionProfile();
    m_commandTable.clear();
    m_enabled = false;
    m_loaded = false;
}

void CAppRestrictions::ApplyProfiles()
{
    if (m_file)
        m_userProfile = m_file->GetUser(m_userName);
}

int CAppRestrictions::LookupCommand(int commandId) const
{
    auto it = m_commandTable.find(commandId);
    return it == m_commandTable.end() ? 0 : (it->second ? 1 : 0);
}
