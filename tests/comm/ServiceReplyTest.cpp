// The intercom log: fixed 72-byte records in the file of the line's date.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "comm/IntercomLog.h"

TEST(IntercomLog, RecordsArePaddedAndFiledByDate)
{
    TempDir dir;
    CIntercomLog log(dir.Path());
    std::tm today{};
    today.tm_year = 124;
    today.tm_mon = 2;
    today.tm_mday = 9;
    const std::string dated = "240131 12:00 card 3 reset";
    std::vector<uint8_t> line(dated.begin(), dated.end());
    line.resize(72, 0);
    EXPECT_TRUE(log.Append(line, today));
    EXPECT_TRUE(log.Append(std::vector<uint8_t>{'X', 'Y', 0, 'Z'}, today));
    EXPECT_TRUE(log.Append(std::vector<uint8_t>(80, 'A'), today)); // longer: cut at 72

    std::ifstream a(dir.File("20240131.log"), std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {});
    EXPECT_EQ(first.size(), 72u);
    EXPECT_EQ(first.substr(0, dated.size()), dated);
    EXPECT_EQ(std::filesystem::file_size(dir.File("20240309.log")), 144u);
    EXPECT_EQ(log.CurrentFile(), dir.File("20240309.log"));
}
