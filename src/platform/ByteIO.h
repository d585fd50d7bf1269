#pragma once
// Bounds-checked reading and writing of the program's binary records, frames
// and file blocks. Multi-byte values are big-endian unless the name says le.
// A read past the end returns zeros and sets the failed mark; a write past the
// end writes nothing and sets the failed mark. Nothing ever touches memory
// outside the span it was given.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    size_t size() const { return m_size; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    bool failed() const { return m_failed; }
    bool ok() const { return !m_failed; }
    bool has(size_t n) const { return remaining() >= n; }

    uint8_t u8()
    {
        if (!take(1))
            return 0;
        return m_data[m_pos++];
    }
    uint16_t u16be()
    {
        if (!take(2))
            return 0;
        const uint16_t v = uint16_t(m_data[m_pos] << 8 | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    uint16_t u16le()
    {
        if (!take(2))
            return 0;
        const uint16_t v = uint16_t(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    uint32_t u32be()
    {
        if (!take(4))
            return 0;
        const uint32_t v = uint32_t(m_data[m_pos]) << 24 | uint32_t(m_data[m_pos + 1]) << 16 |
                           uint32_t(m_data[m_pos + 2]) << 8 | uint32_t(m_data[m_pos + 3]);
        m_pos += 4;
        return v;
    }
    uint32_t u32le()
    {
        if (!take(4))
            return 0;
        const uint32_t v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 |
                           uint32_t(m_data[m_pos + 2]) << 16 | uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return v;
    }
    int16_t s16be() { return int16_t(u16be()); }
    int32_t s32be() { return int32_t(u32be()); }

    // Copies n bytes into out; on a short buffer out is zero-filled.
    bool bytes(uint8_t* out, size_t n)
    {
        if (!take(n)) {
            if (n)
                std::memset(out, 0, n);
            return false;
        }
        if (n)
            std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    // A fixed-width text field taken as it stands (any byte values).
    std::string text(size_t n)
    {
        if (!take(n))
            return std::string();
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    // The next n bytes as a sub-reader; this reader moves past them.
    ByteReader sub(size_t n)
    {
        if (!take(n))
            return ByteReader();
        ByteReader r(m_data + m_pos, n);
        m_pos += n;
        return r;
    }
    std::span<const uint8_t> view(size_t n)
    {
        if (!take(n))
            return {};
        std::span<const uint8_t> s(m_data + m_pos, n);
        m_pos += n;
        return s;
    }
    std::span<const uint8_t> rest() const { return {m_data + m_pos, remaining()}; }
    bool skip(size_t n)
    {
        if (!take(n))
            return false;
        m_pos += n;
        return true;
    }
    bool seek(size_t pos)
    {
        if (pos > m_size) {
            m_failed = true;
            return false;
        }
        m_pos = pos;
        return true;
    }

private:
    bool take(size_t n)
    {
        if (m_failed || n > remaining()) {
            m_failed = true;
            return false;
        }
        return true;
    }

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Writes into a fixed buffer (a record of known size) or, when built
// without one, into its own growing vector.
class ByteWriter {
public:
    ByteWriter() : m_growable(true) {}
    ByteWriter(uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ByteWriter(std::span<uint8_t> out) : ByteWriter(out.data(), out.size()) {}

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_growable ? SIZE_MAX - m_pos : m_size - m_pos; }
    bool failed() const { return m_failed; }
    bool ok() const { return !m_failed; }

    void u8(uint8_t v) { put(&v, 1); }
    void u16be(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        put(b, 2);
    }
    void u16le(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        put(b, 2);
    }
    void u32be(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        put(b, 4);
    }
    void u32le(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(b, 4);
    }
    void bytes(const uint8_t* data, size_t n) { put(data, n); }
    void bytes(std::span<const uint8_t> data) { put(data.data(), data.size()); }
    // A fixed-width text field: cut to width or padded with the pad byte.
    void text(std::string_view s, size_t width, char pad = ' ')
    {
        if (!fits(width))
            return;
        for (size_t i = 0; i < width; ++i) {
            const uint8_t c = uint8_t(i < s.size() ? s[i] : pad);
            put(&c, 1);
        }
    }
    // The next n bytes, to be filled in place by a codec that writes many
    // small fields in a row; empty (and the writer failed) when they do not
    // fit. The growing form grows by n zero bytes.
    std::span<uint8_t> place(size_t n)
    {
        if (!fits(n))
            return {};
        uint8_t* at = m_data + m_pos;
        if (m_growable) {
            m_buffer.resize(m_pos + n);
            at = m_buffer.data() + m_pos;
        }
        m_pos += n;
        return {at, n};
    }
    void zeros(size_t n) { fill(0, n); }
    void fill(uint8_t v, size_t n)
    {
        if (!fits(n))
            return;
        for (size_t i = 0; i < n; ++i)
            put(&v, 1);
    }
    // Overwrites already written bytes (a length field filled in afterwards).
    bool patchU16be(size_t pos, uint16_t v)
    {
        if (pos + 2 > m_pos) {
            m_failed = true;
            return false;
        }
        uint8_t* p = m_growable ? m_buffer.data() : m_data;
        p[pos] = uint8_t(v >> 8);
        p[pos + 1] = uint8_t(v);
        return true;
    }

    // The bytes written so far (the growing form only).
    const std::vector<uint8_t>& buffer() const { return m_buffer; }
    std::vector<uint8_t> take() { return std::move(m_buffer); }

private:
    bool fits(size_t n)
    {
        if (m_failed)
            return false;
        if (!m_growable && n > m_size - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }
    void put(const uint8_t* data, size_t n)
    {
        if (!fits(n))
            return;
        if (m_growable)
            m_buffer.insert(m_buffer.end(), data, data + n);
        else if (n)
            std::memcpy(m_data + m_pos, data, n);
        m_pos += n;
    }

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_failed = false;
    bool m_growable = false;
    std::vector<uint8_t> m_buffer;
};

