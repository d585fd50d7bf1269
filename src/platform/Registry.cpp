#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/TextFormat.h"

namespace {

constexpr std::string_view kHeader = "MEROedit settings 1";
constexpr std::string_view kEnd = "END";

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
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::vector<std::string_view> Split(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void Quote(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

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
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> children;            // by lower-case name
    std::map<std::string, std::pair<std::string, Value>> values;     // lower-case -> (name, value)
};

Registry::Registry() : m_root(std::make_unique<Key>()) {}

Registry::Registry(std::string filePath) : m_root(std::make_unique<Key>()), m_path(std::move(filePath))
{
    Load();
}

Registry::~Registry()
{
    std::lock_guard guard(m_lock);
    if (m_dirty)
        SaveLocked();
}

Registry& Registry::Current()
{
    static Registry current(ConfigDirectory() + "/" + kFileName);
    return current;
}

std::string Registry::ConfigDirectory()
{
    std::string dir;
    if (const char* env = std::getenv("MEROEDIT_CONFIG_DIR"); env && *env)
        dir = env;
    else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        dir = std::string(xdg) + "/meroedit";
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = std::string(home) + "/.config/meroedit";
    else
        dir = "/tmp/meroedit-" + std::to_string(getuid());
    return dir;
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
    for (std::string_view part : Split(path))
        if (part.empty() || HasControl(part))
            return false;
    return true;
}

bool Registry::IsValidValueName(std::string_view name) { return !HasControl(name); }

Registry::Key* Registry::FindKey(std::string_view path) const
{
    Key* key = m_root.get();
    if (path.empty())
        return key;
    for (std::string_view part : Split(path)) {
        auto it = key->children.find(Lower(part));
        if (it == key->children.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

Registry::Key* Registry::MakeKey(std::string_view path)
{
    Key* key = m_root.get();
    if (path.empty())
        return key;
    for (std::string_view part : Split(path)) {
        auto& slot = key->children[Lower(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = std::string(part);
        }
        key = slot.get();
    }
    return key;
}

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

bool Registry::DeleteKey(std::string_view path)
{
    if (path.empty() || !IsValidKeyPath(path))
        return false;
    std::lock_guard guard(m_lock);
    const size_t cut = path.rfind('\\');
    Key* parent = cut == std::string_view::npos ? m_root.get() : FindKey(path.substr(0, cut));
    if (!parent)
        return false;
    const std::string leaf = Lower(cut == std::string_view::npos ? path : path.substr(cut + 1));
    if (parent->children.erase(leaf) == 0)
        return false;
    return Changed();
}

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
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return false;
    std::lock_guard guard(m_lock);
    Key* key = MakeKey(path);
    auto& entry = key->values[Lower(name)];
    if (entry.first == name && entry.second == value && !m_dirty)
        return true;
    entry.first = std::string(name);
    entry.second = value;
    return Changed();
}

bool Registry::SetString(std::string_view path, std::string_view name, std::string_view text)
{
    Value v;
    v.type = ValueType::String;
    v.text = std::string(text);
    return SetValue(path, name, v);
}

bool Registry::SetInt(std::string_view path, std::string_view name, int32_t number)
{
    Value v;
    v.type = ValueType::Int32;
    v.number = number;
    return SetValue(path, name, v);
}

bool Registry::SetBinary(std::string_view path, std::string_view name, std::span<const uint8_t> bytes)
{
    Value v;
    v.type = ValueType::Binary;
    v.binary.assign(bytes.begin(), bytes.end());
    return SetValue(path, name, v);
}

bool Registry::DeleteValue(std::string_view path, std::string_view name)
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return false;
    std::lock_guard guard(m_lock);
    Key* key = FindKey(path);
    if (!key || key->values.erase(Lower(name)) == 0)
        return false;
    return Changed();
}

std::optional<Registry::Value> Registry::GetValue(std::string_view path, std::string_view name) const
{
    if (!IsValidKeyPath(path) || !IsValidValueName(name))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    const Key* key = FindKey(path);
    if (!key)
        return std::nullopt;
    auto it = key->values.find(Lower(name));
    if (it == key->values.end())
        return std::nullopt;
    return it->second.second;
}

std::optional<std::string> Registry::GetString(std::string_view path, std::string_view name) const
{
    auto v = GetValue(path, name);
    if (!v || v->type != ValueType::String)
        return std::nullopt;
    return v->text;
}

std::optional<int32_t> Registry::GetInt(std::string_view path, std::string_view name) const
{
    auto v = GetValue(path, name);
    if (!v || v->type != ValueType::Int32)
        return std::nullopt;
    return v->number;
}

std::optional<std::vector<uint8_t>> Registry::GetBinary(std::string_view path, std::string_view name) const
{
    auto v = GetValue(path, name);
    if (!v || v->type != ValueType::Binary)
        return std::nullopt;
    return v->binary;
}

std::string Registry::ReadString(std::string_view path, std::string_view name, std::string_view deflt)
{
    if (auto v = GetString(path, name))
        return *v;
    SetString(path, name, deflt);
    return std::string(deflt);
}

int32_t Registry::ReadInt(std::string_view path, std::string_view name, int32_t deflt)
{
    if (auto v = GetInt(path, name))
        return *v;
    SetInt(path, name, deflt);
    return deflt;
}

void Registry::BeginBatch()
{
    std::lock_guard guard(m_lock);
    ++m_batch;
}

bool Registry::EndBatch()
{
    std::lock_guard guard(m_lock);
    if (m_batch > 0)
        --m_batch;
    if (m_batch == 0 && m_dirty)
        return SaveLocked();
    return true;
}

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

std::string Registry::SerializeLocked() const
{
    std::string out(kHeader);
    out += '\n';
    // Depth-first: each key line names the full path as quoted segments.
    struct Walker {
        static void Walk(std::string& out, std::vector<const std::string*>& path, const Key* key)
        {
            if (!path.empty()) {
                out += "K";
                for (const std::string* part : path) {
                    out += ' ';
                    Quote(out, *part);
                }
                out += '\n';
            }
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
                    out += " i " + std::to_string(v.number);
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
        size_t p = 1;
        std::string token;
        if (line.starts_with("K ")) {
            Key* key = root.get();
            while (p < line.size()) {
                SkipSpace(line, p);
                if (!Unquote(line, p, token) || token.empty() || HasControl(token) ||
                    token.find('\\') != std::string::npos)
                    return fail(lineNo, "bad key name");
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
            if (p + 2 > line.size() || line[p + 1] != ' ')
                return fail(lineNo, "bad value");
            const char type = line[p];
            p += 2;
            Value v;
            if (type == 's') {
                v.type = ValueType::String;
                if (!Unquote(line, p, v.text) || p != line.size())
                    return fail(lineNo, "bad string value");
            } else if (type == 'i') {
                v.type = ValueType::Int32;
                std::string digits(line.substr(p));
                char* end = nullptr;
                errno = 0;
                const long long n = std::strtoll(digits.c_str(), &end, 10);
                if (digits.empty() || *end != '\0' || errno || n < INT32_MIN || n > INT32_MAX)
                    return fail(lineNo, "bad number value");
                v.number = int32_t(n);
            } else if (type == 'b') {
                v.type = ValueType::Binary;
                std::string_view hex = line.substr(p);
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
            current->values[Lower(name)] = {name, std::move(v)};
        } else {
            return fail(lineNo, "unknown line");
        }
    }
    if (!sawHeader)
        return fail(1, "the file is empty");
    if (!sawEnd)
        return fail(lineNo, "the file is cut short");
    std::lock_guard guard(m_lock);
    m_root = std::move(root);
    return true;
}

void Registry::Load()
{
    FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f)
        return; // no settings yet: start empty
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    const bool readFailed = std::ferror(f);
    std::fclose(f);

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

namespace {

bool MakeDirectories(const std::string& dir)
{
    if (dir.empty())
        return true;
    struct stat st{};
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t cut = dir.rfind('/');
    if (cut != std::string::npos && cut > 0 && !MakeDirectories(dir.substr(0, cut)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

bool Registry::SaveLocked()
{
    if (m_path.empty()) {
        m_dirty = false;
        return true; // a tree without a file (scratch or damaged file kept)
    }
    const std::string text = SerializeLocked();

    const size_t cut = m_path.rfind('/');
    const std::string dir = cut == std::string::npos ? "." : m_path.substr(0, cut);
    if (!MakeDirectories(dir)) {
        m_lastError = FormatText("Could not create the settings folder %1: %2", {dir, std::strerror(errno)});
        return false;
    }
    const AtomicWriteResult written = ReplaceFileAtomically(
        m_path, m_path + ".XXXXXX", 0600, [&text](int fd) { return WriteAllToFd(fd, text.data(), text.size()); });
    if (!written) {
        m_lastError = FormatText("Could not write the settings file %1: %2", {m_path, std::strerror(written.error)});
        return false;
    }
    m_lastError.clear();
    m_dirty = false;
    return true;
}
