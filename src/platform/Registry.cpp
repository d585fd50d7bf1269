/*
 * Holds a tree of keys and typed values in memory and keeps it in one text file. Accessors check
 * the path and name, take m_lock, reach the key through WalkKeys and, after a change, call
 * Changed, which saves at once or leaves the save to the end of a batch. Loading parses the file
 * into a fresh tree that replaces the old one only when the whole text is good. The helpers ending
 * in Locked, and FindKey, MakeKey, ForgetKeys and Changed, expect m_lock to be held by the caller.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/PrivateFolder.h"
#include "platform/ReadableFile.h"
#include "platform/TextFormat.h"

namespace {

// Deserialize wants this exact text as the first line, so changing it would make existing files
// count as damaged.
constexpr std::string_view kHeader = "MEROedit settings 1";
constexpr std::string_view kEnd = "END";

// Folds only A to Z, whatever the locale. It must agree with LowerName: Deserialize files names
// under this form and lookups search with the other.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool HasControl(std::string_view s)
{
    // Unsigned, so that bytes from 0x80 up are not negative and thus below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The segments of a key path, one at a time, without building a list: the
// settings are looked up by path hundreds of times at start-up.
class Segments {
public:
    explicit Segments(std::string_view path) : m_rest(path) {}
    // The next segment; false once the path is used up. Two backslashes in a
    // row give an empty segment between them, a backslash at either end an
    // empty first or last one.
    bool Next(std::string_view& segment)
    {
        if (m_done)
            return false;
        const size_t end = m_rest.find('\\');
        if (end == std::string_view::npos) {
            segment = m_rest;
            // A flag and not an empty rest marks the end, so that a last empty segment is still
            // handed out. For "a\b" the calls give "a", then "b", then false.
            m_done = true;
        } else {
            segment = m_rest.substr(0, end);
            m_rest.remove_prefix(end + 1);
        }
        return true;
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

// The lower-case form of a name, for looking it up among the lower-case
// names of a key: short names (nearly all) stay in the object, longer ones
// go to the heap.
class LowerName {
public:
    explicit LowerName(std::string_view s)
    {
        char* out = m_inline;
        // A name of 64 bytes still fits inline; one of 65 goes to m_long.
        if (s.size() > sizeof m_inline) {
            m_long.resize(s.size());
            out = m_long.data();
        }
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        m_view = std::string_view(out, s.size());
    }
    // m_view points into this object's own buffer or string, so a copy would look at the memory of
    // the original.
    LowerName(const LowerName&) = delete;
    LowerName& operator=(const LowerName&) = delete;
    std::string_view view() const { return m_view; }

private:
    char m_inline[64];
    std::string m_long;
    std::string_view m_view;
};

// Appends s as a token that Unquote turns back into the same bytes. Line breaks are escaped with
// the other control characters, which the file format relies on, as it is split at line breaks
// before tokens are read.
void Quote(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Nearly every name and text is plain: it goes in whole.
    const bool plain = std::none_of(s.begin(), s.end(), [](unsigned char c) {
        return c == '"' || c == '\\' || c < 0x20 || c == 0x7F;
    });
    if (plain) {
        out += s;
        out += '"';
        return;
    }
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // The high four bits come first: byte 0x1F is written as \x1f.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// Answers -1 for a character that is no hex digit. Upper case is read too, although Quote and
// SerializeLocked write lower case.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one quoted token at pos; false on malformed text.
bool Unquote(std::string_view line, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        // pos now stands just behind the closing quote, where the caller goes on reading the line.
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const char e = line[pos++];
        if (e == '"' || e == '\\') {
            out += e;
        } else if (e == 'x') {
            if (pos + 2 > line.size())
                return false;
            const int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            // For \x1f, hi is 1 and lo is 15, giving 1 * 16 + 15 = 31.
            out += char(hi << 4 | lo);
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

void SkipSpace(std::string_view line, size_t& pos)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
}

} // namespace

struct Registry::Key {
    // The spelling used when the key was made; later paths in another letter case find the key
    // without changing it. Children are owned by their parent, so erasing a key frees everything
    // below it.
    std::string name;
    // Ordered by the lower-case name, which is what the file lists them by;
    // std::less<> finds a lower-cased view without building a string.
    std::map<std::string, std::unique_ptr<Key>, std::less<>> children;        // by lower-case name
    std::map<std::string, std::pair<std::string, Value>, std::less<>> values; // lower-case -> (name, value)
};

Registry::Registry() : m_root(std::make_unique<Key>()) {}

Registry::Registry(std::string filePath) : m_root(std::make_unique<Key>()), m_path(std::move(filePath))
{
    Load();
}

// A last try for changes still unsaved, after a failed save or in a batch that was not ended. Its
// result cannot be reported from here.
Registry::~Registry()
{
    std::lock_guard guard(m_lock);
    if (m_dirty)
        SaveLocked();
}

// Opened at the first call and destroyed when the program exits normally, which runs the
// destructor's last save.
Registry& Registry::Current()
{
    static const std::unique_ptr<Registry> current = OpenSettings();
    return *current;
}

namespace {
struct SettingsFolder {
    std::string path;
    bool programsOwn = false; // no folder named by the environment
};

// The first variable that is set and not empty wins. Only the last resort, a folder in the shared
// temporary place, is marked programsOwn and so gets the strict checks of OpenPrivateFolder.
SettingsFolder FindSettingsFolder()
{
    if (const char* env = std::getenv("MEROEDIT_CONFIG_DIR"); env && *env)
        return {env};
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return {std::string(xdg) + "/meroedit"};
    if (const char* home = std::getenv("HOME"); home && *home)
        return {std::string(home) + "/.config/meroedit"};
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over, as it would depend on the working directory. For user id
    // 1000 without TMPDIR the folder is "/tmp/meroedit-1000".
    const std::string shared = tmp && *tmp == '/' ? tmp : "/tmp";
    return {shared + "/meroedit-" + std::to_string(geteuid()), true};
}

// Makes a settings folder when missing. One of the program's own making
// sits where every user may make a folder first, or a link, under its
// name: it is used only when it is this user's alone.
bool MakeSettingsFolder(const std::string& dir, bool programsOwn, std::string& cause)
{
    if (programsOwn) {
        // The descriptor serves just to have the folder checked; later steps use the path again,
        // so it is closed at once.
        const int fd = OpenPrivateFolder(dir, cause);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    if (MakePrivateFolders(dir))
        return true;
    cause = std::strerror(errno);
    return false;
}
} // namespace

std::string Registry::ConfigDirectory() { return FindSettingsFolder().path; }

bool Registry::MakeConfigDirectory(std::string& cause)
{
    const SettingsFolder folder = FindSettingsFolder();
    return MakeSettingsFolder(folder.path, folder.programsOwn, cause);
}

// When the program's own folder is refused, the settings live in a tree without a file, where
// saves succeed but write nothing. A folder named by the environment is not made here but at the
// first save.
std::unique_ptr<Registry> Registry::OpenSettings()
{
    const SettingsFolder folder = FindSettingsFolder();
    std::string cause;
    if (folder.programsOwn && !MakeSettingsFolder(folder.path, true, cause))
        return std::make_unique<Registry>();
    auto settings = std::make_unique<Registry>(folder.path + "/" + kFileName);
    // Can be set after the constructor has loaded the file, because only SaveLocked reads it.
    settings->m_ownFolder = folder.programsOwn;
    return settings;
}

std::string Registry::LoadError() const
{
    std::lock_guard guard(m_lock);
    return m_loadError;
}

std::string Registry::LastError() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

// "A" and "B" give "A\B"; with an empty parent the result is the name alone, since a leading
// backslash would make the path invalid.
std::string Registry::JoinKey(std::string_view parent, std::string_view name)
{
    std::string path(parent);
    if (!path.empty())
        path += '\\';
    path += name;
    return path;
}

bool Registry::IsValidKeyPath(std::string_view path)
{
    if (path.empty())
        return true; // the root
    // No empty segment: no backslash first, last or next to another.
    if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos)
        return false;
    return !HasControl(path);
}

// Unlike a key segment, a value name may be empty or hold backslashes: it is looked up whole and
// never split.
bool Registry::IsValidValueName(std::string_view name) { return !HasControl(name); }

Registry::Key* Registry::FindKey(std::string_view path) const { return WalkKeys(path, false); }

Registry::Key* Registry::MakeKey(std::string_view path) { return WalkKeys(path, true); }

// Follows the path from the root, with missing keys either made or ending the walk with nullptr.
// It is const for the readers' sake yet updates the remembered key, so even a plain lookup needs
// the lock.
Registry::Key* Registry::WalkKeys(std::string_view path, bool make) const
{
    Key* key = m_root.get();
    if (path.empty())
        return key;
    // Compared letter for letter: after "A\B", the path "a\b" is walked anew and ends at the same
    // key. Failed lookups are not remembered, so a key made later is not hidden.
    if (m_lastKey && path == m_lastPath)
        return m_lastKey;
    Segments parts(path);
    for (std::string_view part; parts.Next(part);) {
        const LowerName lower(part);
        auto it = key->children.find(lower.view());
        if (it == key->children.end()) {
            if (!make)
                return nullptr;
            auto child = std::make_unique<Key>();
            child->name = std::string(part);
            it = key->children.emplace(std::string(lower.view()), std::move(child)).first;
        }
        key = it->second.get();
    }
    // The key last found or made, so that a run of reads and writes in one
    // key walks its path once.
    m_lastPath.assign(path);
    m_lastKey = key;
    return key;
}

// Has to run before a key is freed or the tree replaced, or m_lastKey would point at freed memory.
void Registry::ForgetKeys()
{
    m_lastPath.clear();
    m_lastKey = nullptr;
}

// Inside a batch, true says no more than that the change is in memory; outside one, it is the
// result of the save.
bool Registry::Changed()
{
    m_dirty = true;
    if (m_batch > 0)
        return true;
    return SaveLocked();
}

bool Registry::CreateKey(std::string_view path)
{
    if (!IsValidKeyPath(path))
        return false;
    std::lock_guard guard(m_lock);
    // An existing key is a success without a save. Otherwise the missing parents are made along
    // with it.
    if (FindKey(path))
        return true;
    MakeKey(path);
    return Changed();
}

bool Registry::KeyExists(std::string_view path) const
{
    if (!IsValidKeyPath(path))
        return false;
    std::lock_guard guard(m_lock);
    return FindKey(path) != nullptr;
}

// Removes the key with its values and everything below it. The root is refused, and false also
// answers a key that is not there.
bool Registry::DeleteKey(std::string_view path)
{
    if (path.empty() || !IsValidKeyPath(path))
        return false;
    std::lock_guard guard(m_lock);
    // "A\B\C" splits into the parent "A\B" and the leaf "C"; a path without a backslash has the
    // root as its parent.
    const size_t cut = path.rfind('\\');
    Key* parent = cut == std::string_view::npos ? m_root.get() : FindKey(path.substr(0, cut));
    if (!parent)
        return false;
    const LowerName leaf(cut == std::string_view::npos ? path : path.substr(cut + 1));
    auto it = parent->children.find(leaf.view());
    if (it == parent->children.end())
        return false;
    ForgetKeys(); // the remembered key may be the one deleted or below it
    parent->children.erase(it);
    return Changed();
}

// Lists the direct children, spelled as they were made and ordered by their lower-case names. A
// refused path, a missing key and a key without children all give an empty list.
std::vector<std::string> Registry::SubKeys(std::string_view path) const
{
    std::vector<std::string> names;
    if (!IsValidKeyPath(path))
        return names;
    std::lock_guard guard(m_lock);
    if (const Key* key = FindKey(path))
        for (const auto& [lower, child] : key->children)
            names.push_back(child->name);
    return names;
}

std::vector<std::string> Registry::ValueNames(std::string_view path) const
{
    std::vector<std::string> names;
    if (!IsValidKeyPath(path))
        return names;
    std::lock_guard guard(m_lock);
    if (const Key* key = FindKey(path))
        for (const auto& [lower, entry] : key->values)
            names.push_back(entry.first);
    return names;
}

bool Registry::SetValue(std::string_view path, std::string_view name, const Value& value)
{
    return Store(path, name, Value(value));
}

// The setters end here. Missing keys on the path are made, but only after path and name have been
// accepted, so a refused call leaves the tree as it was.
bool Registry::Store(std::string_view path, std::string_view name, Value&& value)
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return false;
    std::lock_guard guard(m_lock);
    return StoreLocked(MakeKey(path), name, std::move(value));
}

bool Registry::StoreLocked(Key* key, std::string_view name, Value&& value)
{
    const LowerName lower(name);
    auto it = key->values.find(lower.view());
    if (it == key->values.end())
        it = key->values.emplace(std::string(lower.view()), std::pair<std::string, Value>()).first;
    auto& entry = it->second;
    // Storing what is already there costs no file write. With unsaved changes it goes on to
    // Changed instead, so that repeating a store whose save failed tries the save again.
    if (entry.first == name && entry.second == value && !m_dirty)
        return true;
    // The name takes the spelling of the latest store, whereas a key keeps its first one.
    entry.first = std::string(name);
    entry.second = std::move(value);
    return Changed();
}

bool Registry::SetString(std::string_view path, std::string_view name, std::string_view text)
{
    Value v;
    v.type = ValueType::String;
    v.text = std::string(text);
    return Store(path, name, std::move(v));
}

bool Registry::SetInt(std::string_view path, std::string_view name, int32_t number)
{
    Value v;
    v.type = ValueType::Int32;
    v.number = number;
    return Store(path, name, std::move(v));
}

bool Registry::SetBinary(std::string_view path, std::string_view name, std::span<const uint8_t> bytes)
{
    Value v;
    v.type = ValueType::Binary;
    v.binary.assign(bytes.begin(), bytes.end());
    return Store(path, name, std::move(v));
}

// False when there was nothing to delete. The key itself stays, even with its last value gone.
bool Registry::DeleteValue(std::string_view path, std::string_view name)
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return false;
    std::lock_guard guard(m_lock);
    Key* key = FindKey(path);
    if (!key)
        return false;
    const LowerName lower(name);
    auto it = key->values.find(lower.view());
    if (it == key->values.end())
        return false;
    key->values.erase(it);
    return Changed();
}

const Registry::Value* Registry::FindValueLocked(std::string_view path, std::string_view name) const
{
    return FindValueLocked(FindKey(path), name);
}

// The pointer leads into the tree and holds only while m_lock is held and the entry stays, which
// is why the public getters return copies.
const Registry::Value* Registry::FindValueLocked(const Key* key, std::string_view name) const
{
    if (!key)
        return nullptr;
    const LowerName lower(name);
    auto it = key->values.find(lower.view());
    return it == key->values.end() ? nullptr : &it->second.second;
}

std::optional<Registry::Value> Registry::GetValue(std::string_view path, std::string_view name) const
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    if (const Value* v = FindValueLocked(path, name))
        return *v;
    return std::nullopt;
}

std::optional<std::string> Registry::GetString(std::string_view path, std::string_view name) const
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    const Value* v = FindValueLocked(path, name);
    // A value of another type counts as missing; numbers are not turned into text. GetInt and
    // GetBinary keep the same rule.
    if (!v || v->type != ValueType::String)
        return std::nullopt;
    return v->text;
}

std::optional<int32_t> Registry::GetInt(std::string_view path, std::string_view name) const
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    const Value* v = FindValueLocked(path, name);
    if (!v || v->type != ValueType::Int32)
        return std::nullopt;
    return v->number;
}

std::optional<std::vector<uint8_t>> Registry::GetBinary(std::string_view path, std::string_view name) const
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    const Value* v = FindValueLocked(path, name);
    if (!v || v->type != ValueType::Binary)
        return std::nullopt;
    return v->binary;
}

// The read and the write of a missing default happen under one lock, so
// that the path is checked and walked once for both.
const Registry::Value* Registry::FindOrStoreLocked(std::string_view path, std::string_view name, Value&& deflt)
{
    Key* key = FindKey(path);
    // A value of the wrong type is not returned but replaced by the default below.
    if (const Value* v = FindValueLocked(key, name); v && v->type == deflt.type)
        return v;
    // The default has been moved into the tree, so nullptr tells the caller to answer with its own
    // copy. The result of the save is not passed on: the reader gets its default either way.
    StoreLocked(key ? key : MakeKey(path), name, std::move(deflt));
    return nullptr;
}

std::string Registry::ReadString(std::string_view path, std::string_view name, std::string_view deflt)
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::string(deflt);
    Value d;
    d.type = ValueType::String;
    d.text = std::string(deflt);
    std::lock_guard guard(m_lock);
    if (const Value* v = FindOrStoreLocked(path, name, std::move(d)))
        return v->text;
    return std::string(deflt);
}

int32_t Registry::ReadInt(std::string_view path, std::string_view name, int32_t deflt)
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return deflt;
    Value d;
    d.type = ValueType::Int32;
    d.number = deflt;
    std::lock_guard guard(m_lock);
    const Value* v = FindOrStoreLocked(path, name, std::move(d));
    return v ? v->number : deflt;
}

// Batches are counted, so they may nest; the file is written when the outermost one ends.
void Registry::BeginBatch()
{
    std::lock_guard guard(m_lock);
    ++m_batch;
}

bool Registry::EndBatch()
{
    std::lock_guard guard(m_lock);
    // An EndBatch without its BeginBatch leaves the count at 0, so that later batches still
    // balance.
    if (m_batch > 0)
        --m_batch;
    // While an outer batch is open, this falls through to true with the changes still waiting.
    if (m_batch == 0 && m_dirty)
        return SaveLocked();
    return true;
}

// Saves even when nothing has changed and even in the middle of a batch.
bool Registry::Flush()
{
    std::lock_guard guard(m_lock);
    return SaveLocked();
}

std::string Registry::Serialize() const
{
    std::lock_guard guard(m_lock);
    return SerializeLocked();
}

// A key "A\B" holding the number 5 under "n" comes out as the lines K "A" "B" and V "n" i 5. Both
// maps are ordered, so equal trees give equal text.
std::string Registry::SerializeLocked() const
{
    std::string out(kHeader);
    out += '\n';
    // Depth-first: each key line names the full path as quoted segments.
    struct Walker {
        static void Walk(std::string& out, std::vector<const std::string*>& path, const Key* key)
        {
            // The root has no K line. Its values stand before the first one, and Deserialize
            // starts with the root as the current key to match.
            if (!path.empty()) {
                out += "K";
                for (const std::string* part : path) {
                    out += ' ';
                    Quote(out, *part);
                }
                out += '\n';
            }
            // Values go out before the children, because a V line belongs to the K line last read;
            // written after them, they would land in a child.
            for (const auto& [lower, entry] : key->values) {
                out += "V ";
                Quote(out, entry.first);
                const Value& v = entry.second;
                switch (v.type) {
                case ValueType::String:
                    out += " s ";
                    Quote(out, v.text);
                    break;
                case ValueType::Int32:
                    out += " i ";
                    out += std::to_string(v.number);
                    break;
                case ValueType::Binary: {
                    static const char hex[] = "0123456789abcdef";
                    out += " b ";
                    for (uint8_t b : v.binary) {
                        out += hex[b >> 4];
                        out += hex[b & 15];
                    }
                    break;
                }
                }
                out += '\n';
            }
            for (const auto& [lower, child] : key->children) {
                // Pointers to the names suffice, as the lock keeps the tree unchanged during the
                // walk. The pop restores the path for the next child.
                path.push_back(&child->name);
                Walk(out, path, child.get());
                path.pop_back();
            }
        }
    };
    std::vector<const std::string*> path;
    Walker::Walk(out, path, m_root.get());
    out += kEnd;
    out += '\n';
    return out;
}

// Strict on purpose of keeping the user's data: the first bad line ends the parse with its number
// in error, and the present tree stays untouched. The new tree is not marked as changed, having
// just come from text.
bool Registry::Deserialize(std::string_view text, std::string* error)
{
    auto fail = [&](size_t lineNo, const char* what) {
        if (error)
            *error = FormatText("line %1: %2", {std::to_string(lineNo), what});
        return false;
    };
    auto root = std::make_unique<Key>();
    Key* current = root.get();
    size_t lineNo = 0;
    size_t pos = 0;
    bool sawHeader = false, sawEnd = false;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The writer ends its last line with a line break too, so a missing one means a file cut
        // off.
        if (eol == std::string_view::npos)
            return fail(lineNo + 1, "the file ends in the middle of a line");
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (sawEnd)
            return fail(lineNo, "text after the end mark");
        if (!sawHeader) {
            if (line != kHeader)
                return fail(lineNo, "not a settings file");
            sawHeader = true;
            continue;
        }
        if (line == kEnd) {
            sawEnd = true;
            continue;
        }
        // Skips the letter K or V; SkipSpace then passes the blank behind it.
        size_t p = 1;
        std::string token;
        if (line.starts_with("K ")) {
            // Each K line carries its full path and starts again at the root, so a key can be
            // listed without lines for its parents.
            Key* key = root.get();
            while (p < line.size()) {
                SkipSpace(line, p);
                // The same rules as IsValidKeyPath. A name holding a backslash could not be
                // reached, since lookups would split it there.
                if (!Unquote(line, p, token) || token.empty() || HasControl(token) ||
                    token.find('\\') != std::string::npos)
                    return fail(lineNo, "bad key name");
                // A key listed twice, or in two letter cases, is one key: the lines add to it, and
                // the first spelling stays.
                auto& slot = key->children[Lower(token)];
                if (!slot) {
                    slot = std::make_unique<Key>();
                    slot->name = token;
                }
                key = slot.get();
            }
            current = key;
        } else if (line.starts_with("V ")) {
            SkipSpace(line, p);
            std::string name;
            if (!Unquote(line, p, name) || HasControl(name))
                return fail(lineNo, "bad value name");
            SkipSpace(line, p);
            // Two characters must follow the name, the type letter and a blank. An empty binary
            // value is just "b " and still passes, p + 2 then being equal to the line's size.
            if (p + 2 > line.size() || line[p + 1] != ' ')
                return fail(lineNo, "bad value");
            const char type = line[p];
            p += 2;
            Value v;
            if (type == 's') {
                v.type = ValueType::String;
                // p has to end at the line's end, so text behind the closing quote is refused.
                if (!Unquote(line, p, v.text) || p != line.size())
                    return fail(lineNo, "bad string value");
            } else if (type == 'i') {
                v.type = ValueType::Int32;
                std::string digits(line.substr(p));
                char* end = nullptr;
                // strtoll reports overflow through errno and does not clear it on success, so an
                // older error would otherwise count against a good number.
                errno = 0;
                const long long n = std::strtoll(digits.c_str(), &end, 10);
                // Refuses leftover characters and numbers beyond 32 bits: 2147483647 is taken,
                // 2147483648 is not.
                if (digits.empty() || *end != '\0' || errno || n < INT32_MIN || n > INT32_MAX)
                    return fail(lineNo, "bad number value");
                v.number = int32_t(n);
            } else if (type == 'b') {
                v.type = ValueType::Binary;
                std::string_view hex = line.substr(p);
                // Two digits make one byte, "ff" giving 15 * 16 + 15 = 255, so an odd count cannot
                // be right.
                if (hex.size() % 2)
                    return fail(lineNo, "bad binary value");
                for (size_t i = 0; i < hex.size(); i += 2) {
                    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
                    if (hi < 0 || lo < 0)
                        return fail(lineNo, "bad binary value");
                    v.binary.push_back(uint8_t(hi << 4 | lo));
                }
            } else {
                return fail(lineNo, "unknown value type");
            }
            // If a name comes twice in one key, the later line wins.
            current->values[Lower(name)] = {name, std::move(v)};
        } else {
            return fail(lineNo, "unknown line");
        }
    }
    if (!sawHeader)
        return fail(1, "the file is empty");
    if (!sawEnd)
        return fail(lineNo, "the file is cut short");
    // Parsing works on local data, so the lock is needed only for the exchange. The remembered key
    // goes first, as the assignment frees the old tree.
    std::lock_guard guard(m_lock);
    ForgetKeys();
    m_root = std::move(root);
    return true;
}

// Called by the constructor without m_lock, which Deserialize takes for itself. Damage is not a
// failure for the caller: it leaves an empty tree and a text for LoadError.
void Registry::Load()
{
    // A pipe or device under the name would stall start-up; like a folder
    // there, it is no settings file and is put aside as one that cannot be read.
    FILE* f = OpenReadableFileStream(m_path);
    const bool notAFile = !f && (errno == kReadableFileFolderError || errno == kReadableFileKindError);
    if (!f && !notAFile)
        return; // no settings yet: start empty
    std::string text;
    // Starts out true for something that is not a regular file, so that it skips the parse and is
    // put aside below.
    bool readFailed = notAFile;
    if (f) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        readFailed = std::ferror(f);
        std::fclose(f);
    }

    std::string error;
    if (!readFailed && Deserialize(text, &error))
        return;
    if (readFailed)
        error = "the file could not be read";

    // Keep the damaged file for the user and start empty; never overwrite it.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = m_path + ".damaged-" + stamp;
    // Looks for a free name, since rename would silently replace a file already kept there. A
    // second damaged file in the same second gets "-1" at the end, the next "-2".
    for (int i = 1; access(aside.c_str(), F_OK) == 0; ++i)
        aside = m_path + ".damaged-" + stamp + "-" + std::to_string(i);
    if (std::rename(m_path.c_str(), aside.c_str()) != 0) {
        m_loadError = FormatText("The settings file %1 is damaged (%2) and could not be put aside; "
                                 "settings will not be saved this session.",
                                 {m_path, error});
        m_path.clear(); // never write over a damaged file we could not keep
        return;
    }
    m_loadError = FormatText("The settings file %1 was damaged (%2). It has been kept as %3 and "
                             "the program starts with default settings.",
                             {m_path, error, aside});
}

// On failure m_dirty stays true, so the next change, EndBatch or the destructor tries again.
bool Registry::SaveLocked()
{
    if (m_path.empty()) {
        m_dirty = false;
        return true; // a tree without a file (scratch or damaged file kept)
    }
    const std::string text = SerializeLocked();

    const size_t cut = m_path.rfind('/');
    // "x/settings" gives "x" and a bare file name gives ".". For a file right under "/" the result
    // is empty, which MakePrivateFolders accepts as present.
    const std::string dir = cut == std::string::npos ? "." : m_path.substr(0, cut);
    // The program's own folder is looked at again: it may have gone since
    // (a cleaner of the temporary folder) and another user taken its name.
    std::string cause;
    if (!MakeSettingsFolder(dir, m_ownFolder, cause)) {
        m_lastError = FormatText("Could not use the settings folder %1: %2", {dir, cause});
        return false;
    }
    // The temporary name lies beside the settings file, in the folder just checked, and mode 0600
    // keeps the contents to the owner.
    const AtomicWriteResult written = ReplaceFileAtomically(
        m_path, m_path + ".XXXXXX", 0600, [&text](int fd) { return WriteAllToFd(fd, text.data(), text.size()); });
    if (!written) {
        m_lastError = FormatText("Could not write the settings file %1: %2", {m_path, std::strerror(written.error)});
        return false;
    }
    // Cleared on success, so that LastError tells of the latest save and not of an earlier
    // failure.
    m_lastError.clear();
    m_dirty = false;
    return true;
}
