/*
 * Makes a uniquely named folder under the system's temporary directory and deletes the whole tree
 * when the object goes.
 */
#pragma once
// A private temporary folder removed with everything in it at the end.

#include <filesystem>
#include <string>

#include <stdlib.h>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "meroedit-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place; if it fails, m_path stays empty and the
        // destructor removes nothing.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
