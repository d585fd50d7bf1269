#include "shell/ServerFileName.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/ReadableFile.h"
#include "platform/TextFormat.h"

namespace {
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::vector<std::string> Components(std::string_view relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        parts.emplace_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
} // namespace

std::optional<std::string> CheckServerFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxServerFileNameLength)
        return std::nullopt;
    std::string path(name);
    for (char& c : path) {
        if (IsControl(c))
            return std::nullopt;
        if (c == '\\')
            c = '/';
    }
    // Absolute: from the root, or from a drive ("C:...").
    if (path.front() == '/')
        return std::nullopt;
    std::string out;
    const std::vector<std::string> parts = Components(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "..")
            return std::nullopt;
        if (part.empty() || part == ".") {
            // A name that ends in a separator names a folder.
            if (i + 1 == parts.size())
                return std::nullopt;
            continue;
        }
        if (!out.empty())
            out += '/';
        out += part;
    }
    // The drive test runs on the name as it comes out, after "." parts are
    // dropped, so that "./C:x" gets the same answer as "C:x".
    if (out.empty() || (out.size() >= 2 && out[1] == ':'))
        return std::nullopt;
    return out;
}

std::string ShowControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsControl(c)) {
            out += c;
            continue;
        }
        out += '<';
        AppendHexByte(out, static_cast<unsigned char>(c));
        out += '>';
    }
    return out;
}

std::string ServerFileShownName(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

ServerFileHandle::~ServerFileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ServerFileHandle::ServerFileHandle(ServerFileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

ServerFileHandle& ServerFileHandle::operator=(ServerFileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool ServerFileHandle::Open(const std::string& folder, const std::string& relative)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    const std::optional<std::string> checked = CheckServerFileName(relative);
    if (!checked || *checked != relative)
        return false;
    // The folder itself is the operator's setting and may be reached
    // through a link; nothing below it may.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const std::vector<std::string> parts = Components(relative);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (next < 0)
            return false;
        dir = next;
    }
    // Only a regular file, opened so that a pipe placed under the name
    // cannot stall the window thread.
    const int fd = OpenReadableFileAt(dir, parts.back().c_str(), O_NOFOLLOW);
    ::close(dir);
    if (fd < 0)
        return false;
    m_fd = fd;
    return true;
}

std::string ServerFileHandle::PathOfOpenFile() const
{
    return m_fd >= 0 ? "/proc/self/fd/" + std::to_string(m_fd) : std::string();
}
