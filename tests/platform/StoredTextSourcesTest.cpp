// Stored texts (alphas, descriptions, UPL comments) are bytes of the text
// code page. They become shown text, and typed text becomes them again, only
// through the one pair (CodePageToUtf8 / Utf8ToCodePage, on the widget side
// ShownText / StoredText, for lists DisplayCodePageText). Alphas and
// descriptions come as a CodePageText, which nothing but the pair turns into
// a string; its RawBytes() hands the bytes on for a byte use. This walks the
// program's sources and fails where a stored text is read straight into a
// conversion or a shown text, where its raw bytes are taken anywhere but into
// the pair or a byte use listed below, or where a widget's text goes straight
// into a stored one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FileBytes.h"

namespace {

namespace fs = std::filesystem;

// Calls through which a stored text may be shown.
const std::vector<std::string> kPairCalls = {"CodePageToUtf8", "DisplayCodePageText", "ShownText"};

// Calls that take UTF-8 (or make a QString of bytes): a stored text handed to
// one of them unconverted shows as replacement characters.
const std::vector<std::string> kShowingCalls = {
    "fromStdString", "fromUtf8", "fromLatin1", "fromLocal8Bit", "QLatin1String", "QByteArray",
    "InsertRow",     "AddRow",   "AddEntry",   "InsertEntry",   "AddSorted",     "AppendInfoLine",
    "AppendItem",    "AddItem",  "InsertItem", "SetPaneText",   "FormatText",    "EscapeAmpersands",
    "setText",       "setToolTip", "addItem",  "DisplaySafeText"};

// Files where the code page meets UTF-8 (the pair itself and the list helper).
const std::vector<std::string> kPairFiles = {"platform/CodePage.cpp", "platform/CodePage.h",
                                             "platform/gui/ShownText.cpp", "platform/gui/ShownText.h",
                                             "model/DocViewSupport.cpp"};

// Statements that hand stored bytes on as stored bytes, not to be shown.
struct Allowed {
    const char* file;
    const char* statement;
};
const Allowed kAllowed[] = {
    {"model/DocNaming.cpp", "out += s->comment"}, // the document's accessor of a statement's comment
};

// Where the raw bytes of a CodePageText are taken other than into the pair:
// each a use of the bytes as bytes, never a text shown as it stands.
const Allowed kByteUses[] = {
    // Sent to the intercom, a card or the settings as they are stored.
    {"comm/WriteListMessages.cpp", "out.text(held.GetText(size, set).RawBytes(), size_t(size))"},
    {"comm/WriteListMessages.cpp", "out.text(desc->GetText().RawBytes(), CSystemDesc::kWidth)"},
    {"diagnostics/gui/DlgDownLoad.cpp", "const std::string& alpha = matrix.RawBytes()"},
    {"icom/XptGainTable.cpp", "Alpha4().RawBytes().substr(0, 4)"},
    // Stored again: copied, or an editor's field the operator left as it was.
    {"shell/AlphaCopy.cpp", "text = deflt.GetText(dest->size, 0).RawBytes()"},
    {"shell/AlphaCopy.cpp", "text = from->GetText(source->size, source->set).RawBytes()"},
    {"resources/gui/DlgAlphaDescEdit.cpp", "return Padded(m_storedText[i].RawBytes(), size)"},
    {"resources/gui/DlgAlphaDescEdit.cpp", ": m_storedDescription.RawBytes())"},
    // Read as a key's assignment text, which names an item.
    {"keypanel/AssignmentRules.cpp", "ParseKeyText(doc, alpha.GetText(target.alphaLength, alphaSet).RawBytes(), target, icom)"},
    {"panels/gui/PanelAssnEdit.cpp", "ParseText(alpha.GetText(kAlphaLength, alphaSet).RawBytes())"},
    // Compared or sorted as bytes.
    {"keypanel/PaletteRules.cpp", "entry.text = alpha.GetText(alphaLength, 0).RawBytes()"},
    {"keypanel/PaletteRules.cpp", "entry.text = alpha.GetText(rules.alphaLength, set).RawBytes()"},
    {"shell/ItemStatus.cpp", "!IsBlank(description->GetText().RawBytes())"},
    // Laid out a byte a character; the whole line is then shown through the pair.
    {"keypanel/KeyAssnSelect.cpp", "std::string text = std::move(matrix).RawBytes()"},
    {"keypanel/KeyAssnSelect.cpp", "std::string number = alpha.GetText(0, CSystemAlpha::kNumberTextSet).RawBytes()"},
    {"keypanel/gui/KeyAssnEdit.cpp", "shown = TrimRight(alpha.GetText(alphaLength, alphaSet).RawBytes())"},
    {"keypanel/gui/KeypanelViewPrint.cpp", "Fit(alpha.GetText(alphaLength, 0).RawBytes(), alphaLength)"},
    {"keypanel/gui/KeypanelViewPrint.cpp", "std::string() : alpha.GetText(alphaLength, 0).RawBytes()"},
    {"panels/gui/TwoRowPanelReport.cpp", "return alpha.GetText(kAlphaLength, 0).RawBytes()"},
};

// The code with comments and the insides of string and character literals
// blanked, so neither a word in a comment nor a quoted text counts.
std::string Blanked(const std::string& code)
{
    std::string out = code;
    size_t i = 0;
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            const size_t end = std::min(code.find('\n', i), code.size());
            blank(i, end);
            i = end;
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            blank(i, end);
            i = end;
        } else if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            size_t j = i + 1;
            while (j < code.size() && code[j] != quote && code[j] != '\n')
                j += code[j] == '\\' ? 2 : 1;
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every place the word starts that no identifier character comes before.
std::vector<size_t> WordsAt(const std::string& code, const std::string& word)
{
    std::vector<size_t> at;
    for (size_t i = code.find(word); i != std::string::npos; i = code.find(word, i + 1))
        if (i == 0 || !IsIdentChar(code[i - 1]))
            at.push_back(i);
    return at;
}

size_t SkipSpaces(const std::string& code, size_t i)
{
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])))
        ++i;
    return i;
}

// Every place the word is called: the word, then "(".
std::vector<size_t> CallsOf(const std::string& code, const std::string& word)
{
    std::vector<size_t> at;
    for (const size_t i : WordsAt(code, word)) {
        const size_t next = SkipSpaces(code, i + word.size());
        if (next < code.size() && code[next] == '(')
            at.push_back(i);
    }
    return at;
}

// Where the stored texts are read: an alpha's GetText(size, set), a
// description's GetText(), a UPL statement's comment.
std::vector<size_t> StoredReads(const std::string& code)
{
    std::vector<size_t> reads;
    for (const size_t i : WordsAt(code, "comment")) {
        const bool member = (i >= 1 && code[i - 1] == '.') || (i >= 2 && code.compare(i - 2, 2, "->") == 0);
        const size_t end = i + 7;
        if (member && (end >= code.size() || !IsIdentChar(code[end])))
            reads.push_back(i);
    }
    for (const size_t call : CallsOf(code, "GetText")) {
        size_t j = code.find('(', call) + 1;
        int depth = 0;
        bool comma = false;
        bool empty = true;
        for (; j < code.size(); ++j) {
            const char c = code[j];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                comma = true;
            }
            if (!std::isspace(static_cast<unsigned char>(c)))
                empty = false;
        }
        if (comma || empty)
            reads.push_back(call);
    }
    return reads;
}

// Whether the "{" at position opens a braced list inside an argument list
// rather than a block.
bool InitListOpens(const std::string& code, size_t position)
{
    size_t j = position;
    while (j > 0 && std::isspace(static_cast<unsigned char>(code[j - 1])))
        --j;
    return j > 0 && (code[j - 1] == '(' || code[j - 1] == ',');
}

// The names of the calls whose argument lists hold position, innermost first.
std::vector<std::string> EnclosingCalls(const std::string& code, size_t position, size_t& statementStart)
{
    std::vector<std::string> names;
    int depth = 0;
    size_t j = position;
    while (j > 0) {
        const char c = code[--j];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            if (depth > 0) {
                --depth;
                continue;
            }
            size_t end = j;
            while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
                --end;
            size_t begin = end;
            while (begin > 0 && IsIdentChar(code[begin - 1]))
                --begin;
            names.push_back(code.substr(begin, end - begin));
        } else if (c == '}' && depth > 0) {
            ++depth;
        } else if (c == '{' && depth > 0) {
            --depth;
        } else if (c == '{' && depth == 0 && InitListOpens(code, j)) {
            // A braced list of arguments: the call is further out.
        } else if ((c == ';' || c == '{' || c == '}') && depth == 0) {
            statementStart = j + 1;
            return names;
        }
    }
    statementStart = 0;
    return names;
}

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Squeezed(std::string text)
{
    std::string out;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

int LineOf(const std::string& code, size_t position)
{
    return 1 + int(std::count(code.begin(), code.begin() + std::ptrdiff_t(position), '\n'));
}

// What is wrong in one file (path relative to src/), one line each; the
// listed byte uses met are added to used.
std::vector<std::string> StoredTextFaults(const std::string& path, const std::string& source,
                                          std::set<size_t>* used = nullptr)
{
    std::vector<std::string> faults;
    if (Contains(kPairFiles, path))
        return faults;
    const std::string code = Blanked(source);
    const bool widgetSide = path.find("gui/") != std::string::npos;
    const auto fault = [&](size_t at, const std::string& what) {
        faults.push_back(path + ":" + std::to_string(LineOf(code, at)) + ": " + what);
    };

    for (const size_t read : StoredReads(code)) {
        size_t start = 0;
        const std::vector<std::string> calls = EnclosingCalls(code, read, start);
        bool converted = false;
        std::string showing;
        for (const std::string& name : calls) {
            if (Contains(kPairCalls, name)) {
                converted = true;
                break;
            }
            if (Contains(kShowingCalls, name)) {
                showing = name;
                break;
            }
        }
        if (converted)
            continue;
        if (!showing.empty()) {
            fault(read, "a stored text goes to " + showing + " without the code page pair");
            continue;
        }
        if (!calls.empty())
            continue;
        // Text built by concatenation: the stored bytes join shown text.
        std::string before = code.substr(start, read - start);
        while (!before.empty() && (IsIdentChar(before.back()) || before.back() == '.' || before.back() == '>' ||
                                   before.back() == '-' || before.back() == ']' || before.back() == '[' ||
                                   std::isspace(static_cast<unsigned char>(before.back()))))
            before.pop_back();
        if (before.empty() || (before.back() != '+' && before.compare(before.size() - std::min<size_t>(2, before.size()), 2, "+=") != 0))
            continue;
        const size_t end = code.find(';', read);
        const std::string statement = Squeezed(source.substr(start, end - start));
        const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
            return path == a.file && statement.find(a.statement) != std::string::npos;
        });
        if (!allowed)
            fault(read, "a stored text joins shown text without the code page pair");
    }

    // The raw bytes of a stored text go into the pair or to a listed byte use.
    for (const size_t at : CallsOf(code, "RawBytes")) {
        const bool member = (at >= 1 && code[at - 1] == '.') || (at >= 2 && code.compare(at - 2, 2, "->") == 0);
        if (!member)
            continue;
        size_t start = 0;
        const std::vector<std::string> calls = EnclosingCalls(code, at, start);
        if (std::any_of(calls.begin(), calls.end(), [](const std::string& name) { return Contains(kPairCalls, name); }))
            continue;
        const std::string statement = Squeezed(source.substr(start, code.find(';', at) - start));
        const auto* use = std::find_if(std::begin(kByteUses), std::end(kByteUses), [&](const Allowed& listed) {
            return path == listed.file && statement.find(listed.statement) != std::string::npos;
        });
        if (use == std::end(kByteUses))
            fault(at, "a stored text's raw bytes are taken neither into the pair nor for a listed byte use");
        else if (used)
            used->insert(size_t(use - std::begin(kByteUses)));
    }

    // A widget's text stored as it stands: UTF-8 where one byte a character belongs.
    const auto storesText = [](const std::string& statement) {
        if (!CallsOf(statement, "SetText").empty())
            return true;
        for (const size_t i : WordsAt(statement, "comment")) {
            const size_t next = SkipSpaces(statement, i + 7);
            if (next + 1 < statement.size() && statement[next] == '=' && statement[next + 1] != '=')
                return true;
        }
        return false;
    };
    for (const char* call : {"toStdString", "toUtf8", "toLatin1", "toLocal8Bit"})
        for (const size_t at : CallsOf(code, call)) {
            if (at == 0 || code[at - 1] != '.')
                continue;
            const size_t last = code.find_last_of(";{}", at);
            const size_t begin = last == std::string::npos ? 0 : last + 1;
            if (storesText(code.substr(begin, code.find(';', at) - begin)))
                fault(at, "a widget's text is stored without the code page pair");
        }

    // The widget side has its own face of the pair; a second way in is one too many.
    if (widgetSide)
        for (const char* call : {"CodePageToUtf8", "Utf8ToCodePage"})
            for (const size_t at : CallsOf(code, call))
                fault(at, "the widget side converts through ShownText and StoredText only");
    return faults;
}

TEST(StoredTextSources, TheWalkCatchesEachWayAroundThePair)
{
    struct Case {
        const char* name;
        const char* path;
        const char* code;
        bool faulty;
    };
    const Case cases[] = {
        {"alpha into a QString", "resources/gui/V.cpp",
         "void f() { label->setText(QString::fromStdString(alpha.GetText(m_alphaSize, 0))); }", true},
        {"alpha through the pair", "resources/gui/V.cpp",
         "void f() { label->setText(ShownText(alpha.GetText(m_alphaSize, 0))); }", false},
        {"description into a row", "resources/gui/V.cpp", "void f() { list->InsertRow(desc.GetText(), 1); }", true},
        {"description shown for a list", "model/D.cpp",
         "void f() { list.InsertRow(DisplayCodePageText(desc.GetText()), 1); }", false},
        {"alpha joins a row", "resources/gui/V.cpp", "void f() { text += alpha.GetText(m_alphaSize, 0); }", true},
        {"alpha joins a row after a mark", "resources/gui/V.cpp",
         "void f() { text += mark + alpha.GetText(0, kNumberTextSet) + '\\t'; }", true},
        {"comment in a menu line", "resources/gui/M.cpp",
         "void f() { menu.AppendInfoLine(FormatText(ResourceText(4280), {s->comment})); }", true},
        {"control bytes hidden, high bytes raw", "resources/gui/M.cpp",
         "void f() { x = DisplaySafeText(alpha.GetText(4, 0)); }", true},
        {"comment typed in as UTF-8", "resources/gui/D.cpp",
         "void f() { m_work.comment = m_comment->text().toStdString(); }", true},
        {"description typed in as UTF-8", "resources/gui/D.cpp",
         "void f() { desc.SetText(m_edit->text().toStdString()); }", true},
        {"the core pair on the widget side", "keypanel/gui/K.cpp",
         "void f() { Utf8ToCodePage(edit->text().toStdString(), bytes); }", true},
        {"stored bytes compared, not shown", "model/D.cpp",
         "bool f() { return a.GetText(4, 0) == b.GetText(4, 0); }", false},
        {"a word in a comment or a quoted text", "resources/gui/V.cpp",
         "// text += alpha.GetText(4, 0);\nvoid f() { Log(\"fromStdString(alpha.GetText(4, 0))\"); }", false},
        {"the accessor of a comment", "model/DocNaming.cpp", "void f() { out += s->comment; }", false},
        {"raw alpha bytes returned", "resources/gui/V.cpp",
         "std::string f() { return alpha.GetText(m_alphaSize, 0).RawBytes(); }", true},
        {"raw alpha bytes chosen", "resources/gui/V.cpp",
         "void f() { text += none ? std::string(\" \") : alpha.GetText(4, 0).RawBytes(); }", true},
        {"raw matrix name kept for later", "model/D.cpp", "void f() { name = matrix.RawBytes(); }", true},
        {"raw bytes trimmed into the pair", "resources/gui/V.cpp",
         "void f() { x = DisplayCodePageText(TrimRight(alpha.GetText(4, 0).RawBytes())); }", false},
        {"raw bytes sent as they are stored", "comm/WriteListMessages.cpp",
         "void f() { out.text(desc->GetText().RawBytes(), CSystemDesc::kWidth); }", false},
        {"another class's bytes", "model/P.cpp", "void f() { w.bytes(localMembers.Bytes()); }", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!StoredTextFaults(c.path, c.code).empty(), c.faulty);
    }
}

TEST(StoredTextSources, StoredTextsCrossOnlyThroughThePair)
{
    const fs::path root = MERO_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::vector<std::string> faults;
    std::set<size_t> used;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        ++files;
        const std::string path = fs::relative(entry.path(), root).generic_string();
        for (std::string& f : StoredTextFaults(path, FileText(entry.path()), &used))
            faults.push_back(std::move(f));
    }
    // A byte use no longer in the sources leaves the list.
    for (size_t i = 0; i < std::size(kByteUses); ++i)
        if (!used.count(i))
            faults.push_back(std::string("listed byte use not found: ") + kByteUses[i].file + ": " + kByteUses[i].statement);
    EXPECT_GT(files, 100) << "the walk found the program's sources";
    std::string list;
    for (const std::string& f : faults)
        list += f + "\n";
    EXPECT_TRUE(faults.empty()) << list;
}

} // namespace
