/*
 * Parses a restrictions text file in one forward pass, line by line, into studio, class and user
 * profiles. Parse reads a raw line, cuts and normalises it, lets ReadStatement classify it with a
 * Scanner, applies it to the profile being built and then adds the line to the running CRC. A
 * profile enters its map only when the next declaration or the end of the file closes it, so a
 * line can refer only to profiles closed before it. The first error goes through Fail, which
 * closes the handle and ends the pass; profiles stored by then stay in the maps until Reset.
 */
#include "prefs/RestrictionsFile.h"

#include <array>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/TextFormat.h"

namespace {

// The 256-entry table of the reflected polynomial 0xA001.
constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    // Entry i is what eight shift steps make of the byte i, so Feed can take a whole byte with one
    // lookup. Entry 1 goes from 0x0001 to 0xA001, 0xF001 and so on, and ends as 0xC0C1.
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        table[size_t(i)] = crc;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// The ctype functions accept only EOF or a value that fits unsigned char; without the cast a byte
// above 0x7F could arrive negative, which is undefined.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the NUL that ends its list, so a NUL byte has to be excluded separately.
bool IsDelimiter(char c) { return std::strchr("\"+,-=[]", c) != nullptr && c != '\0'; }

bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (!IsSpace(c))
            return false;
    return true;
}

enum class Op { Set, Add, Remove, Revert };

// One closed range of item numbers, already cut to the item bound.
struct ItemRange {
    int first;
    int last;
};

// Reads the tokens of one line. A method that does not find its token
// leaves the position where it was.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_s(text) {}

    size_t Pos() const { return m_pos; }
    void SetPos(size_t pos) { m_pos = pos; }

    void SkipSpace()
    {
        while (m_pos < m_s.size() && IsSpace(m_s[m_pos]))
            ++m_pos;
    }

    bool Char(char c)
    {
        SkipSpace();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Letter by letter, ignoring case; the word need not end there.
    bool Keyword(std::string_view word)
    {
        SkipSpace();
        size_t p = m_pos;
        for (char w : word) {
            if (p >= m_s.size() || std::toupper(static_cast<unsigned char>(m_s[p])) != std::toupper(static_cast<unsigned char>(w)))
                return false;
            ++p;
        }
        // There is no end-of-token test here: in "CLASSIC=Y" the word CLASS matches, and it is the
        // Operator call after it that fails and makes ReadStatement go on to try the line as a
        // feature.
        m_pos = p;
        return true;
    }

    // A letter, then letters, digits, "_" or ".", up to a space, a delimiter or the end of the
    // text; "KP.Alphas=Y" gives KP.Alphas. Another character right after the name makes the whole
    // token fail instead of cutting it short.
    bool Identifier(std::string& out)
    {
        SkipSpace();
        size_t p = m_pos;
        if (p >= m_s.size() || !IsAlpha(m_s[p]))
            return false;
        ++p;
        while (p < m_s.size() && (IsAlnum(m_s[p]) || m_s[p] == '_' || m_s[p] == '.'))
            ++p;
        if (!EndsToken(p))
            return false;
        out.assign(m_s.substr(m_pos, p - m_pos));
        m_pos = p;
        return true;
    }

    bool Quoted(std::string& out)
    {
        SkipSpace();
        if (m_pos >= m_s.size() || m_s[m_pos] != '"')
            return false;
        const size_t close = m_s.find('"', m_pos + 1);
        if (close == std::string_view::npos || close == m_pos + 1)
            return false;
        out.assign(m_s.substr(m_pos + 1, close - m_pos - 1));
        m_pos = close + 1;
        return true;
    }

    bool Name(std::string& out) { return Identifier(out) || Quoted(out); }

    // A decimal number; values above the item bound come back as the bound
    // + 1, however many digits they have.
    bool Number(int& value)
    {
        SkipSpace();
        size_t p = m_pos;
        long long v = 0;
        while (p < m_s.size() && IsDigit(m_s[p])) {
            v = v * 10 + (m_s[p] - '0');
            // Clamping after each digit keeps v at 65536 or less, so the next step reaches at most
            // 655369 and cannot overflow. "70000" comes back as 65536, which ItemList can tell
            // from a valid item.
            if (v > kMaxRestrictionItem)
                v = kMaxRestrictionItem + 1;
            ++p;
        }
        if (p == m_pos || !EndsToken(p))
            return false;
        value = int(v);
        m_pos = p;
        return true;
    }

    // A hexadecimal number taken modulo 65536.
    bool HexNumber(uint16_t& value)
    {
        SkipSpace();
        size_t p = m_pos;
        uint16_t v = 0;
        while (p < m_s.size() && std::isxdigit(static_cast<unsigned char>(m_s[p]))) {
            const char c = char(std::tolower(static_cast<unsigned char>(m_s[p])));
            const int d = IsDigit(c) ? c - '0' : c - 'a' + 10;
            // The cast drops the upper bits, so only the last four digits count: "12345" gives
            // 0x2345.
            v = uint16_t(v << 4 | d);
            ++p;
        }
        if (p == m_pos || !EndsToken(p))
            return false;
        value = v;
        m_pos = p;
        return true;
    }

    bool Operator(Op& op)
    {
        SkipSpace();
        const std::string_view rest = m_s.substr(m_pos);
        struct Form {
            std::string_view text;
            Op op;
        };
        static constexpr Form forms[] = {{"+=", Op::Add}, {"-=", Op::Remove}, {"@=", Op::Revert}, {"=", Op::Set}};
        for (const Form& f : forms) {
            if (rest.substr(0, f.text.size()) == f.text) {
                op = f.op;
                m_pos += f.text.size();
                return true;
            }
        }
        return false;
    }

    // Items joined by ",", each a number or two numbers joined by "-" in
    // either order. Numbers above the bound are dropped, ranges cut at it.
    bool ItemList(std::vector<ItemRange>& ranges)
    {
        const size_t start = m_pos;
        ranges.clear();
        do {
            int a = 0;
            if (!Number(a)) {
                // Going back to the start refuses the list as a whole, so "KP=1,2," with nothing
                // after the last comma matches no statement and Parse reports an error.
                m_pos = start;
                return false;
            }
            int b = a;
            if (Char('-') && !Number(b)) {
                m_pos = start;
                return false;
            }
            if (b < a)
                std::swap(a, b);
            // The swap has put the smaller number in a: "9-3" becomes 3..9, "65530-70000" becomes
            // 65530..65535, and "70000" alone adds nothing. A list whose numbers are all dropped
            // still matches, with no ranges.
            if (a <= kMaxRestrictionItem)
                ranges.push_back({a, b > kMaxRestrictionItem ? kMaxRestrictionItem : b});
        } while (Char(','));
        return true;
    }

    // Nothing but blanks, or a comment, is left.
    bool RestIsBlankOrComment()
    {
        SkipSpace();
        return m_pos >= m_s.size() || m_s.substr(m_pos, 2) == "//";
    }

private:
    bool EndsToken(size_t p) const { return p >= m_s.size() || IsSpace(m_s[p]) || IsDelimiter(m_s[p]); }

    std::string_view m_s;
    size_t m_pos = 0;
};

enum class Kind { None, Device, Alphas, StudioDecl, ClassDecl, UserDecl, Crc, StudioInstr, ClassInstr, Feature, Resource };

// Attempts that fail may leave values behind in name, op, items or crc, so read only the fields
// that belong to the final kind.
struct Statement {
    Kind kind = Kind::None;
    std::string name;
    Op op = Op::Set;
    bool allowed = false;        // feature: Y
    bool all = false;            // resource: "*"
    std::vector<ItemRange> items; // resource: the list
    uint16_t crc = 0;
};

// Tries the line kinds in their fixed order; the first that matches wins.
Kind ReadStatement(Scanner& sc, Statement& st)
{
    const size_t start = sc.Pos();
    auto retry = [&] { sc.SetPos(start); };

    struct Bracketed {
        std::string_view keyword;
        Kind kind;
    };
    static constexpr Bracketed bracketed[] = {
        {"DEVICE", Kind::Device}, {"ALPHAS", Kind::Alphas}, {"STUDIO", Kind::StudioDecl},
        {"CLASS", Kind::ClassDecl}, {"USER", Kind::UserDecl},
    };
    for (const Bracketed& b : bracketed) {
        if (sc.Char('[') && sc.Keyword(b.keyword) && sc.Name(st.name) && sc.Char(']'))
            return st.kind = b.kind;
        retry();
    }
    if (sc.Char('[') && sc.Keyword("CRC") && sc.HexNumber(st.crc) && sc.Char(']'))
        return st.kind = Kind::Crc;
    retry();
    // Tried before the feature form, so "STUDIO=Y" names a studio called Y and does not set a
    // feature.
    if (sc.Keyword("STUDIO") && sc.Operator(st.op) && sc.Name(st.name))
        return st.kind = Kind::StudioInstr;
    retry();
    if (sc.Keyword("CLASS") && sc.Operator(st.op) && sc.Name(st.name))
        return st.kind = Kind::ClassInstr;
    retry();
    // Features and resources can both use "=", and only what follows tells them apart. "KP=Y" ends
    // here, while "KP=1-5" finds neither Y nor N and is read again as a resource.
    if (sc.Name(st.name) && sc.Char('=')) {
        if (sc.Keyword("Y")) {
            st.allowed = true;
            return st.kind = Kind::Feature;
        }
        if (sc.Keyword("N")) {
            st.allowed = false;
            return st.kind = Kind::Feature;
        }
    }
    retry();
    if (sc.Identifier(st.name) && sc.Operator(st.op)) {
        if (sc.Char('*')) {
            st.all = true;
            return st.kind = Kind::Resource;
        }
        if (sc.ItemList(st.items))
            return st.kind = Kind::Resource;
    }
    // A line that matches nothing leaves the position at its start, so that RestIsBlankOrComment
    // in Parse lets a pure comment pass and rejects other text.
    retry();
    return st.kind = Kind::None;
}

CRestrictionSet BuildSet(const Statement& st)
{
    CRestrictionSet set;
    if (st.all) {
        set.AllowAll();
    } else {
        for (const ItemRange& r : st.items)
            set.SetRange(r.first, r.last);
    }
    return set;
}

// Reads up to the line limit, up to and including a line feed.
void ReadLine(std::FILE* file, std::string& line, bool& atEnd)
{
    line.clear();
    atEnd = false;
    // Each piece of an overlong line is parsed, numbered and fed to the CRC as a line of its own.
    // A last line without a line feed returns its text together with atEnd.
    while (line.size() < size_t(kMaxRestrictionLineBytes)) {
        const int c = std::getc(file);
        if (c == EOF) {
            atEnd = true;
            break;
        }
        line.push_back(char(c));
        if (c == '\n')
            break;
    }
}

enum class Decl { None, Studio, Class, User };

} // namespace

void RestrictionsCrc::Feed(uint8_t c)
{
    // m_a is the low byte of the usual 16-bit register and m_b the high one; the new low byte is
    // the old high byte XOR the low table byte. From 0xFF, 0xFF the byte 0xFE picks entry 1
    // (0xC0C1) and leaves m_a = 0x3E and m_b = 0xC0, so Value gives 0x3EC0.
    const uint16_t t = kCrcTable[uint8_t(c ^ m_a)];
    m_a = uint8_t(uint8_t(t) ^ m_b);
    m_b = uint8_t(t >> 8);
}

void RestrictionsCrc::Feed(std::string_view bytes)
{
    for (char c : bytes)
        Feed(uint8_t(c));
}

void RestrictionsCrc::FeedLine(std::string_view text)
{
    Feed(text);
    if (text.empty() || text.back() != '\n')
        Feed(uint8_t('\n'));
}

CRestrictionsFile::~CRestrictionsFile() { CloseFile(); }

void CRestrictionsFile::CloseFile()
{
    if (m_file) {
        std::fclose(m_file);
        // Cleared so that a later call, from Reset or the destructor, does not close the handle a
        // second time.
        m_file = nullptr;
    }
}

void CRestrictionsFile::RegisterFeature(std::string_view name) { m_features.emplace(name); }
void CRestrictionsFile::RegisterResource(std::string_view name) { m_resources.emplace(name); }
bool CRestrictionsFile::IsFeatureDeclared(std::string_view name) const { return m_features.count(name) != 0; }
bool CRestrictionsFile::IsResourceDeclared(std::string_view name) const { return m_resources.count(name) != 0; }

void CRestrictionsFile::SetError(int line, std::string_view message)
{
    m_errorText = FormatText("[%1]:%2\n", {std::to_string(line), message});
}

bool CRestrictionsFile::Fail(int line, std::string_view message)
{
    CloseFile();
    SetError(line, message);
    return false;
}

namespace {
CRestrictionProfile Lookup(const std::map<std::string, CRestrictionProfile, std::less<>>& map, std::string_view name)
{
    auto it = map.find(name);
    return it == map.end() ? CRestrictionProfile() : it->second;
}
} // namespace

CRestrictionProfile CRestrictionsFile::GetStudio(std::string_view name) const { return Lookup(m_studios, name); }
CRestrictionProfile CRestrictionsFile::GetClass(std::string_view name) const { return Lookup(m_classes, name); }
CRestrictionProfile CRestrictionsFile::GetUser(std::string_view name) const { return Lookup(m_users, name); }

int CRestrictionsFile::EnumerateUsers(CRestrictionsEnumerator& enumerator) const
{
    for (const auto& entry : m_users)
        enumerator.AddName(entry.first);
    return int(m_users.size());
}

void CRestrictionsFile::Reset()
{
    m_deviceName.clear();
    m_parsed = false;
    CloseFile();
    m_crcSeen = false;
    m_crc = 0;
    m_studios.clear();
    m_classes.clear();
    m_users.clear();
    m_features.clear();
    m_resources.clear();
}

bool CRestrictionsFile::Parse(std::FILE* file)
{
    // The handle is owned from here on. The device name and the profile maps are not cleared, so
    // call Reset between two files, or the second can fail on its DEVICE line or on a repeated
    // name.
    m_file = file;
    m_crcSeen = false;
    m_crc = 0;
    if (!m_file)
        return Fail(0, "Could not open file.");

    int lineNumber = 0;
    RestrictionsCrc crc;
    Decl open = Decl::None;
    std::string openName;
    CRestrictionProfile building;
    CRestrictionProfile snapshot;
    bool snapshotPending = false;
    bool statementSeen = false;

    auto mapOf = [&](Decl d) -> ProfileMap& {
        return d == Decl::Studio ? m_studios : d == Decl::Class ? m_classes : m_users;
    };
    auto storeOpen = [&] {
        if (open != Decl::None)
            mapOf(open)[openName] = building;
    };
    // Runs before the first feature or resource line changes anything, so the snapshot holds what
    // the profile took from CLASS and STUDIO lines up to then. That is the state "@=" goes back
    // to, and later lines do not move it.
    auto takeSnapshot = [&] {
        if (snapshotPending) {
            snapshot = building;
            snapshotPending = false;
        }
    };

    std::string raw;
    for (;;) {
        ++lineNumber;
        bool atEnd = false;
        ReadLine(m_file, raw, atEnd);
        // A file that ends in a line feed gives one last empty read. A final line without one has
        // text, so it is still handled before the atEnd test at the bottom ends the loop.
        if (raw.empty() && atEnd)
            break;
        // The text ends at its first NUL byte.
        std::string text(raw.data(), strnlen(raw.data(), raw.size()));
        // Line ends become a single line feed before the CRC sees them, so CRLF and LF files give
        // the same value.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.replace(text.size() - 2, 2, "\n");

        if (!IsBlank(text)) {
            // Blank lines may still follow the CRC line, but a comment may not, as it is not
            // blank.
            if (m_crcSeen)
                return Fail(lineNumber, "CRC is required to be the last line in the file.");
            Scanner sc(text);
            Statement st;
            switch (ReadStatement(sc, st)) {
            case Kind::None:
            case Kind::Alphas:
                break;
            case Kind::Device:
                if (!m_deviceName.empty())
                    return Fail(lineNumber, "DEVICE already defined in this file.");
                m_deviceName = st.name;
                break;
            case Kind::StudioDecl:
            case Kind::ClassDecl:
            case Kind::UserDecl: {
                // Storing must come before the duplicate check: with "[USER A]" twice in a row, A
                // is still open and not yet in the map when the second line is read.
                storeOpen();
                const Decl d = st.kind == Kind::StudioDecl ? Decl::Studio
                               : st.kind == Kind::ClassDecl ? Decl::Class
                                                            : Decl::User;
                if (mapOf(d).count(st.name)) {
                    open = Decl::None;
                    return Fail(lineNumber, d == Decl::Studio ? "Studio already defined in this file."
                                            : d == Decl::Class ? "Class already defined in this file."
                                                               : "User already defined in this file.");
                }
                open = d;
                openName = st.name;
                building = CRestrictionProfile();
                snapshot = CRestrictionProfile();
                snapshotPending = true;
                statementSeen = false;
                break;
            }
            case Kind::Crc:
                m_crcSeen = true;
                m_crc = st.crc;
                // The CRC line itself is fed only at the end of this pass, so the value compared
                // covers the lines before it, blank ones and comments included. Without the
                // required flag a wrong value is only recorded.
                if (m_crcRequired && st.crc != crc.Value())
                    return Fail(lineNumber, "The CRC is invalid.");
                break;
            case Kind::StudioInstr: {
                if (open != Decl::Class && open != Decl::User)
                    return Fail(lineNumber, "Studio add/set instructions are not permitted outside of class/user declarations.");
                auto it = m_studios.find(st.name);
                if (it == m_studios.end())
                    return Fail(lineNumber, "Studio not declared.");
                if (st.op == Op::Set)
                    building = it->second;
                else if (st.op == Op::Add)
                    building = building.Unite(it->second);
                else if (st.op == Op::Remove)
                    building = building.Subtract(it->second);
                else
                    return Fail(lineNumber, "Unknown instruction (=/+=/-= ?)");
                break;
            }
            case Kind::ClassInstr: {
                // A class line replaces the whole profile, so it is refused once a class, feature
                // or resource line has been applied, whose effect it would wipe out.
                if (open != Decl::User || statementSeen)
                    return Fail(lineNumber, "Class set instructions are not permitted outside of user declarations, "
                                            "and must be the first statement after a declaration.");
                auto it = m_classes.find(st.name);
                if (it == m_classes.end())
                    return Fail(lineNumber, "Class not declared.");
                if (st.op != Op::Set)
                    return Fail(lineNumber, "Only the set(=) instruction is permitted here.");
                building = it->second;
                statementSeen = true;
                break;
            }
            case Kind::Feature:
                takeSnapshot();
                if (open != Decl::Class && open != Decl::User)
                    return Fail(lineNumber, "Features can only be specified in classes and users.");
                building.SetFeature(st.name, st.allowed);
                statementSeen = true;
                break;
            case Kind::Resource: {
                takeSnapshot();
                if (open == Decl::None)
                    return Fail(lineNumber, "Resource instruction before studio/class/user declaration.");
                switch (st.op) {
                case Op::Set:
                    building.SetResource(st.name, BuildSet(st));
                    break;
                case Op::Add:
                    building.AddResource(st.name, BuildSet(st));
                    break;
                case Op::Remove:
                    building.RemoveResource(st.name, BuildSet(st));
                    break;
                case Op::Revert:
                    if (!st.all) {
                        const CRestrictionSet* before = snapshot.FindResourceSet(st.name);
                        // The snapshot is a copy taken before this statement, so
                        // reverting into the profile cannot change it.
                        for (const ItemRange& r : st.items)
                            building.RevertResourceItems(st.name, r.first, r.last, before);
                    }
                    break;
                }
                statementSeen = true;
                break;
            }
            }
            // Checked after the statement was applied: in "KP=Yes" the Y is taken as the value,
            // and the "es" left over ends the parse here.
            if (!sc.RestIsBlankOrComment())
                return Fail(lineNumber, "Unknown directive/parse error.");
        }
        crc.FeedLine(text);
        if (atEnd)
            break;
    }

    // The last declaration has no successor that would store it.
    storeOpen();
    if (m_crcRequired && !m_crcSeen)
        return Fail(lineNumber, "This file is missing a CRC.");
    m_parsed = true;
    CloseFile();
    return true;
}
