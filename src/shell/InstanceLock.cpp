#include "shell/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/PrivateFolder.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

namespace {
// The folder of the lock files, inside the user's settings folder.
constexpr const char* kLockFolderName = "locks";

constexpr const char* kUnknownLockErrorText =
    "An unknown error (%1) occured. The specified intercom name may be invalid.";
// The lock folder cannot be used: the folder, then why.
constexpr const char* kLockFolderRefusedText = "Could not take the session lock in the folder %1: %2.";

// File names keep letters, digits and "_-."; every other byte of a name
// that came from outside becomes "%XX", so it can never leave the folder.
std::string EncodeFileName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += char(c);
        else {
            out += '%';
            AppendHexByte(out, c);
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

std::string InstanceLock::LockDirectory() { return Registry::ConfigDirectory() + "/" + kLockFolderName; }

InstanceLock::Result InstanceLock::Take(const std::string& intercomName, std::string* problem)
{
    Release();
    const auto refuse = [problem](const std::string& folder, const std::string& cause) {
        if (problem)
            *problem = FormatText(kLockFolderRefusedText, {folder, cause});
        return Result::Error;
    };
    // One folder for the user's locks whatever the session's environment,
    // so that every session of the user meets every other one's lock.
    std::string cause;
    if (!Registry::MakeConfigDirectory(cause))
        return refuse(Registry::ConfigDirectory(), cause);
    const std::string folder = LockDirectory();
    const int dirFd = OpenPrivateFolder(folder, cause);
    if (dirFd < 0)
        return refuse(folder, cause);
    const std::string file = EncodeFileName(IntercomLockName(intercomName)) + ".lock";
    const int fd = ::openat(dirFd, file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    const int openError = errno;
    ::close(dirFd);
    if (fd < 0) {
        // Only a name too long for a file name is the intercom name's fault.
        if (openError == ENAMETOOLONG) {
            if (problem)
                *problem = FormatText(kUnknownLockErrorText, {std::to_string(openError)});
            return Result::Error;
        }
        return refuse(folder, std::strerror(openError));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::AlreadyHeld;
        return refuse(folder, std::strerror(err));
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
    std::string problem;
    switch (lock.Take(intercomName, &problem)) {
    case InstanceLock::Result::Taken:
        break;
    case InstanceLock::Result::AlreadyHeld:
        ShowMessage(FormatText("An Qorvix session to intercom '%1' is already active on this computer!\n\n"
                               "You can only have one Qorvix session per intercom on each computer.",
                               {UpperCase(intercomName)}),
                    PromptButtons::Ok, PromptIcon::Error);
        break;
    case InstanceLock::Result::Error:
        ShowMessage(problem, PromptButtons::Ok, PromptIcon::Error);
        break;
    }
    return lock;
}
