#include "shell/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/PrivateFolder.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

namespace {
// File names keep letters, digits and "_-."; every other byte of a name
// that came from outside becomes "%XX", so it can never leave the folder.
std::string EncodeFileName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UpperCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}
} // namespace

std::string IntercomLockName(const std::string& intercomName)
{
    return "QorvixMutex_" + UpperCase(intercomName) + "_Icom";
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

std::string InstanceLock::LockDirectory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime))
        return runtime;
    // Never the shared temporary folder: there any other user could leave
    // a file under the lock's name and so refuse this user's start-up.
    const std::string settings = Registry::ConfigDirectory();
    MakePrivateFolders(settings);
    return IsPrivateFolder(settings) ? settings : std::string();
}

InstanceLock::Result InstanceLock::Take(const std::string& intercomName, int* error)
{
    Release();
    const std::string folder = LockDirectory();
    if (folder.empty()) {
        if (error)
            *error = EACCES;
        return Result::Error;
    }
    const std::string path = folder + "/" + EncodeFileName(IntercomLockName(intercomName)) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = errno;
        return Result::Error;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::AlreadyHeld;
        if (error)
            *error = err;
        return Result::Error;
    }
    m_fd = fd;
    return Result::Taken;
}

void InstanceLock::Release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

InstanceLock CreateIntercomMutex(const std::string& intercomName)
{
    InstanceLock lock;
    int error = 0;
    switch (lock.Take(intercomName, &error)) {
    case InstanceLock::Result::Taken:
        break;
    case InstanceLock::Result::AlreadyHeld:
        ShowMessage(FormatText("An Qorvix session to intercom '%1' is already active on this computer!\n\n"
                               "You can only have one Qorvix session per intercom on each computer.",
                               {UpperCase(intercomName)}),
                    PromptButtons::Ok, PromptIcon::Error);
        break;
    case InstanceLock::Result::Error:
        ShowMessage(FormatText("An unknown error (%1) occured. The specified intercom name may be invalid.",
                               {std::to_string(error)}),
                    PromptButtons::Ok, PromptIcon::Error);
        break;
    }
    return lock;
}
