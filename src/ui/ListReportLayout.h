#pragma once
// The printed list report of the list views: paper and margins from the
// printer's settings, the fonts' line heights, rows per page, the page count
// and which rows each page prints, the column widths in characters, and the
// cell texts printed for disabled scroll flags. The GUI measures the fonts
// and the device and draws; every number is decided here.

#include <cstdint>
#include <string>
#include <vector>

// What the printer's settings say about the paper.
struct ReportPaperSettings {
    bool hasOrientation = false; // without the orientation field the paper is unknown
    bool landscape = false;
    int lengthTenthsMm = 0;      // 0: not set
    int widthTenthsMm = 0;       // 0: not set
    int paperSize = 0;           // kPaperLetter, kPaperLegal, kPaperA4, other
};

// The paper sizes the report knows by number (the printer settings' codes).
constexpr int kPaperLetter = 1;
constexpr int kPaperLegal = 5;
constexpr int kPaperA4 = 9;

// The device: its size in pixels and its resolution.
struct ReportDevice {
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// One column of the report: heading and width in characters.
struct ReportColumn {
    std::string heading;
    int widthChars = 1;
};

// Font settings of the report ("printing" section of the user's key).
constexpr const char* kReportFontNameEntry = "ListReportFontName";
constexpr const char* kReportFontSizeEntry = "ListReportFontSize";
constexpr const char* kReportDefaultFontName = "Courier New";
constexpr int kReportDefaultFontSize = 10;
constexpr int kReportHeadingFontSize = 10;
// A stored size outside this range prints at the default size.
constexpr int kReportMinFontSize = 6;
constexpr int kReportMaxFontSize = 24;
// Report columns (a list has at most this many).
constexpr int kReportMaxColumns = 16;
// The disabled-colour flag of a cell's colour record.
constexpr uint32_t kCellDisabledMark = 0x20;

class ListReportLayout {
public:
    // Paper size in millimetres; false when unknown.
    static bool PaperMillimetres(const ReportPaperSettings& paper, int& widthMm, int& lengthMm);
    // The stored font size, or the default when outside 6..24.
    static int BodyFontSize(int stored);
    // Font height in device pixels for a point size.
    static int FontHeight(int pointSize, int dpiY) { return pointSize * dpiY / 72; }

    // Fills the margins and the printable width from paper and device.
    void SetPage(const ReportPaperSettings& paper, const ReportDevice& device);
    // Fills rows per page and the page count for rows rows (the rows the
    // list shows) with the two line heights.
    void SetRows(int rows, int headingLineHeight, int bodyLineHeight);

    // The display rows page (1-based) prints: [first, last); empty for a
    // page past the end. Never reaches past the last row.
    int FirstRowOfPage(int page) const;
    int EndRowOfPage(int page) const;

    // Column width in characters: the longest of the cells and the heading
    // (at least 1) plus 2.
    static int ColumnWidthChars(const std::string& heading, const std::vector<std::string>& cells);
    // The text a cell prints: a disabled "LC", "TK" or "QV" prints "--".
    static std::string PrintedCell(const std::string& text, uint32_t colourFlags);

    int leftMargin = 0;
    int topMargin = 0;
    int printableWidth = 0;
    int deviceWidth = 0;
    int deviceHeight = 0;
    int dpiX = 0;
    int dpiY = 0;
    int headingLineHeight = 0;
    int bodyLineHeight = 0;
    int averageCharWidth = 0; // of the body font
    int tableWidth = 0;
    int rowsPerPage = 1;
    int rowCount = 0;
    int pageCount = 1;
};
