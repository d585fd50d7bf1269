/*
 * Turns the bit arrays of a scanned setup file into display rows. BuildRows walks kKinds, fetches
 * up to three presence arrays for each kind, turns the set bits into item numbers with Present,
 * and has RangeTexts fold those into wrapped text lines. Each line becomes one row, so a kind with
 * nothing to list gets no row. ShowsWarning is independent of this and compares the contents with
 * the current intercom.
 */
#include "setup/FileDescriptionModel.h"

#include "platform/BitArray.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"

namespace {

struct KindRow {
    int kind;
    const char* name;
};
// Rows come out in this order, which is not numeric, so moving an entry moves its rows in the
// list.
constexpr KindRow kKinds[] = {
    {35, "Keypanel"}, {0, "Port"}, {43, "Keypanel Type"}, {31, "Key Label"}, {76, "PGM Listen Source"},
    {1, "Party Line"}, {2, "IFB"}, {14, "IFB Special List"}, {3, "Special List"},
    {44, "Special List Function"}, {4, "GPI Output"}, {5, "ISO"}, {13, "Assignment Group"},
    {6, "Special Function"}, {33, "GPI Input"}, {32, "Inter-panel Dim"}, {34, "Force/Inhibit"},
    {36, "Input/Output Gain"}, {40, "Vox"}, {38, "Crosspoint Gain"}, {39, "Party Line Gain"}, {41, "DMT-102"},
    {47, "RWS-32"}, {55, "RWS / DMT"}, {74, "MFL-32"}, {75, "PXB-16"}, {59, "I/O Card"}, {42, "UPL Statement"},
    {9, "UPL Resource"}, {45, "Keypanel Screen Saver"}, {46, "Keypanel Passwords"}, {72, "Dalvex Passwords"},
};

bool HasAlphas(int kind) { return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14; }
bool HasDescriptions(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14 || kind == 32 || kind == 33
           || kind == 55 || kind == 59;
}

// Bit 0 stands for item 1. The walk stops at the smaller of maximum and the array's own size,
// because maximum may come from another array. A null array gives an empty list.
std::vector<int> Present(const CBitArray* bits, int maximum)
{
    std::vector<int> numbers;
    if (!bits)
        return numbers;
    for (int i = 1; i <= maximum && i <= bits->GetSize(); ++i)
        if (bits->GetAt(i - 1))
            numbers.push_back(i);
    return numbers;
}

} // namespace

// Numbers must be ascending and free of duplicates for runs to join: {1, 2, 3, 5} with heading
// "Alpha" gives "Alpha: 1-3, 5". An empty list gives no lines, not a bare heading.
std::vector<std::string> CFileDescriptionModel::RangeTexts(const std::vector<int>& numbers, const std::string& heading)
{
    std::vector<std::string> lines;
    if (numbers.empty())
        return lines;
    std::string line = heading.empty() ? "" : heading + ": ";
    const size_t indent = line.size();
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        std::string part = std::to_string(numbers[i]);
        if (j > i)
            part += "-" + std::to_string(numbers[j]);
        const bool first = line.size() == indent;
        if (!first && line.size() + 2 + part.size() > kMaxDetailLength) {
            lines.push_back(line + ",");
            // Continuation lines start with as many blanks as the heading took, so the numbers
            // stay aligned beneath each other.
            line = std::string(indent, ' ');
        } else if (!first) {
            line += ", ";
        }
        line += part;
        i = j + 1;
    }
    lines.push_back(line);
    return lines;
}

std::vector<FileDescriptionRow> CFileDescriptionModel::BuildRows(const CFileContents& contents)
{
    std::vector<FileDescriptionRow> rows;
    for (const KindRow& k : kKinds) {
        const CBitArray* items = contents.GetBitArray(CFileContents::kGroupItems, k.kind);
        const CBitArray* alphas = HasAlphas(k.kind) ? contents.GetBitArray(CFileContents::kGroupAlphas, k.kind) : nullptr;
        const CBitArray* descs =
            HasDescriptions(k.kind) ? contents.GetBitArray(CFileContents::kGroupDescriptions, k.kind) : nullptr;
        int maximum = items ? items->GetSize() : 0;
        // The item array decides the maximum; alphas and then descriptions stand in only while it
        // is still 0, as when a file holds names but no records.
        if (maximum == 0 && alphas)
            maximum = alphas->GetSize();
        if (maximum == 0 && descs)
            maximum = descs->GetSize();
        std::vector<std::string> details;
        // Kind 6 never gets details and therefore no row, while kinds 59 and 55 below list their
        // descriptions only.
        if (k.kind != 6) {
            for (const auto& t : RangeTexts(Present(alphas, maximum), "Alpha"))
                details.push_back(t);
            for (const auto& t : RangeTexts(Present(descs, maximum), "Description"))
                details.push_back(t);
            if (k.kind != 59 && k.kind != 55)
                for (const auto& t : RangeTexts(Present(items, maximum), ""))
                    details.push_back(t);
        }
        for (const auto& d : details)
            rows.push_back({k.name, std::to_string(maximum), d});
    }
    return rows;
}

bool CFileDescriptionModel::ShowsWarning(const CFileContents& contents, const CIntercom& current, bool checkSize)
{
    return checkSize && !CIntercom::IsSameAs(contents, current);
}
