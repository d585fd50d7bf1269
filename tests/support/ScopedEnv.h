/*
 * Saves a variable's present value before each change and replays the saved values when the scope
 * ends.
 */
#pragma once
// Environment variables set for one scope, the old values put back after.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
public:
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
    ~ScopedEnv()
    {
        // Newest first: an unset variable set to 1, then 2, has saved unset and 1, so undoing
        // gives 1, then unset.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void Keep(const char* name)
    {
        // Null means unset, which stays distinct from an empty value.
        const char* v = getenv(name);
        m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
