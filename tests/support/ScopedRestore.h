#pragma once
// Puts back what a test changed in the program's or the process's state
// however the test ends. A failed ASSERT returns from the test body at once:
// a restore written at its end never runs, and every later test of the run
// would find the changed world.

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs an act when the scope ends.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> act) : m_act(std::move(act)) {}
    ~AtScopeEnd()
    {
        if (m_act)
            m_act();
    }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

    // Runs the act now, for a test that goes on in the restored state; it
    // does not run again.
    void Now()
    {
        if (auto act = std::exchange(m_act, nullptr))
            act();
    }

private:
    std::function<void()> m_act;
};

// Gives a variable a value for the scope; the old value comes back when it
// ends.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& variable, T value) : m_variable(variable), m_saved(std::exchange(variable, std::move(value))) {}
    ~ScopedValue() { m_variable = std::move(m_saved); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_variable;
    T m_saved;
};

// Sets or removes environment variables for the scope; the old values come
// back when it ends.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const std::string& value) { Set(name, value); }
    ~ScopedEnv()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void Set(const char* name, const std::string& value)
    {
        Keep(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Keep(name);
        unsetenv(name);
    }

private:
    void Keep(const char* name)
    {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
