#pragma once
// One session per intercom on this computer: a lock file in a folder only
// this user can write to, held with flock while the session works on that
// intercom. A lock file nobody holds refuses nothing.

#include <string>

// "QorvixMutex_" + the intercom name in upper case + "_Icom".
std::string IntercomLockName(const std::string& intercomName);

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Taken, AlreadyHeld, Error };
    // Takes the lock of the intercom; on Error, problem gets the message
    // for the user: the folder and the cause, or, for a lock file name the
    // file system cannot hold, that the intercom name may be invalid.
    Result Take(const std::string& intercomName, std::string* problem = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // Where lock files live: the folder "locks" of the user's settings
    // folder, whatever else the environment gives. Take makes it, private to
    // the user, and refuses it when it is a link, another user's or one
    // others may write to; so too the settings folder when it is of the
    // program's own making (Registry::MakeConfigDirectory).
    static std::string LockDirectory();

private:
    int m_fd = -1;
};

// Takes the lock and, when refused, tells the user why: the message of a
// second session on the intercom, or of a lock folder that cannot be used.
// An empty lock when refused.
InstanceLock CreateIntercomMutex(const std::string& intercomName);
