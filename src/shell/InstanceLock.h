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
    // Takes the lock of the intercom; error is set to an errno value on Error.
    Result Take(const std::string& intercomName, int* error = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // Where lock files live: $XDG_RUNTIME_DIR, else the user's settings
    // folder (made when missing), each only when it is a private folder of
    // the user's; empty when neither is.
    static std::string LockDirectory();

private:
    int m_fd = -1;
};

// Takes the lock and, when refused, tells the user why (the message the
// program gives for a second session). An empty lock when refused.
InstanceLock CreateIntercomMutex(const std::string& intercomName);
