#pragma once
// What the "File Description" dialog lists of a scanned setup file: per
// resource kind its maximum and the present item numbers of its alphas,
// descriptions and records as numbers and ranges; and whether the dialog
// warns (a merged file made for another size) or closes by itself.

#include <string>
#include <vector>

class CFileContents;
class CIntercom;

struct FileDescriptionRow {
    std::string type;    // "Resource Type"
    std::string maximum; // "Maximum"
    std::string details; // "Details"
};

class CFileDescriptionModel {
public:
    // Longest detail text of one list row; a longer listing goes on.
    static constexpr size_t kMaxDetailLength = 96;
    static constexpr const char* kWarning =
        "Warning:  The intercom resource configuration in the file does not match the current intercom size.  "
        "Some file data may not be loaded.";

    static std::vector<FileDescriptionRow> BuildRows(const CFileContents& contents);
    // Present numbers 1..count of a set as "1-10, 12, 14-15".
    static std::vector<std::string> RangeTexts(const std::vector<int>& numbers, const std::string& heading);
    static bool ShowsWarning(const CFileContents& contents, const CIntercom& current, bool checkSize);
    // The dialog closes at once unless previewing or warning.
    static bool ClosesAtOnce(bool preview, bool warning) { return !preview && !warning; }
};
