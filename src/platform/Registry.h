#pragma once
// The program's settings tree: keys addressed by backslash paths (the maker
// and application keys, "Intercoms", "Users" ...) holding string, 32-bit
// integer and binary values. Key and value names compare without regard to
// letter case. The tree lives in one private text file in the user's config
// directory; every change is written at once by replacing the file
// atomically, unless a batch is open.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Registry {
public:
    enum class ValueType { String, Int32, Binary };
    struct Value {
        ValueType type = ValueType::String;
        std::string text;
        int32_t number = 0;
        std::vector<uint8_t> binary;
        friend bool operator==(const Value&, const Value&) = default;
    };

    // An empty tree that is never written (tests, scratch use).
    Registry();
    // The tree kept in filePath; loads it when present. A damaged file is
    // put aside (renamed), the tree starts empty and LoadError() says so.
    explicit Registry(std::string filePath);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The program-wide tree: OpenSettings(), made once.
    static Registry& Current();
    // MEROEDIT_CONFIG_DIR, else $XDG_CONFIG_HOME/meroedit, else
    // ~/.config/meroedit; without any of them a folder of the program's own
    // making, "meroedit-<uid>" in the shared temporary folder ($TMPDIR, else
    // /tmp).
    static std::string ConfigDirectory();
    // Makes ConfigDirectory() when missing, private to the user. A folder of
    // the program's own making is used only when it is the user's alone
    // (OpenPrivateFolder's rule: no link at its name, the user's, nobody
    // else may write to it); false, with the cause in words, otherwise.
    static bool MakeConfigDirectory(std::string& cause);
    // The tree of kFileName in ConfigDirectory(). When that folder is of the
    // program's own making and not the user's alone, the tree is neither
    // read nor written (taking the session lock there tells the user why);
    // before every write the folder is looked at again.
    static std::unique_ptr<Registry> OpenSettings();
    static constexpr const char* kFileName = "settings.reg";

    const std::string& FilePath() const { return m_path; }
    // Empty when the file loaded (or did not exist); else what went wrong.
    std::string LoadError() const;
    // The last write failure, empty when the last write succeeded.
    std::string LastError() const;

    // Key and value names: no control characters, key segments not empty.
    static bool IsValidKeyPath(std::string_view path);
    // parent\name, or name alone below the root (an empty parent).
    static std::string JoinKey(std::string_view parent, std::string_view name);
    static bool IsValidValueName(std::string_view name);

    bool CreateKey(std::string_view path);
    bool KeyExists(std::string_view path) const;
    // Deletes the key with everything below it.
    bool DeleteKey(std::string_view path);
    std::vector<std::string> SubKeys(std::string_view path) const;
    std::vector<std::string> ValueNames(std::string_view path) const;

    // Setters create the key path as needed; false on a refused name or
    // when the file could not be written (the tree keeps the new value).
    bool SetValue(std::string_view path, std::string_view name, const Value& value);
    bool SetString(std::string_view path, std::string_view name, std::string_view text);
    bool SetInt(std::string_view path, std::string_view name, int32_t number);
    bool SetBinary(std::string_view path, std::string_view name, std::span<const uint8_t> bytes);
    bool DeleteValue(std::string_view path, std::string_view name);

    std::optional<Value> GetValue(std::string_view path, std::string_view name) const;
    // Typed getters answer nothing when the value is missing or of another type.
    std::optional<std::string> GetString(std::string_view path, std::string_view name) const;
    std::optional<int32_t> GetInt(std::string_view path, std::string_view name) const;
    std::optional<std::vector<uint8_t>> GetBinary(std::string_view path, std::string_view name) const;

    // Read with a default that is written back at once when missing.
    std::string ReadString(std::string_view path, std::string_view name, std::string_view deflt);
    int32_t ReadInt(std::string_view path, std::string_view name, int32_t deflt);

    // While a batch is open, changes are only written when the last batch closes.
    void BeginBatch();
    bool EndBatch();
    // Writes the tree now; false with LastError() on failure.
    bool Flush();

    // Serialized form, for tests and diagnostics.
    std::string Serialize() const;
    // Replaces the tree from serialized text; false (tree unchanged) when malformed.
    bool Deserialize(std::string_view text, std::string* error = nullptr);

private:
    struct Key;
    Key* FindKey(std::string_view path) const;
    Key* MakeKey(std::string_view path);
    // Finds, or with make creates, the key at path; the last one is
    // remembered (m_lastPath) and forgotten whenever a key is freed.
    Key* WalkKeys(std::string_view path, bool make) const;
    void ForgetKeys();
    // The value at path\name (or in key), or nullptr; the lock is held by
    // the caller.
    const Value* FindValueLocked(std::string_view path, std::string_view name) const;
    const Value* FindValueLocked(const Key* key, std::string_view name) const;
    // Checks the names, then stores; StoreLocked with the lock held and the
    // names checked.
    bool Store(std::string_view path, std::string_view name, Value&& value);
    bool StoreLocked(Key* key, std::string_view name, Value&& value);
    // The value at path\name when it has deflt's type; else deflt is stored
    // and nullptr answered. The lock is held by the caller.
    const Value* FindOrStoreLocked(std::string_view path, std::string_view name, Value&& deflt);
    bool Changed();
    bool SaveLocked();
    std::string SerializeLocked() const;
    void Load();

    mutable std::mutex m_lock; // guards the tree, the remembered key, the batch depth and the error texts
    std::unique_ptr<Key> m_root;
    mutable std::string m_lastPath; // spelled as asked: another spelling walks the path again
    mutable Key* m_lastKey = nullptr;
    std::string m_path;
    std::string m_loadError;
    std::string m_lastError;
    int m_batch = 0;
    bool m_dirty = false;
    bool m_ownFolder = false; // m_path's folder is the program's own making
};
