#pragma once
// Reads back the server log's day files of a folder: the level and text of
// every line, in file order, each line checked for its length and CR LF.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ServerLog.h"

inline std::vector<std::string> ServerLogTexts(const std::string& folder)
{
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != kServerLogExtension)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(all.size() % kServerLogLineSize, 0u) << entry.path();
        for (size_t at = 0; at + kServerLogLineSize <= all.size(); at += kServerLogLineSize) {
            const std::string line = all.substr(at, kServerLogLineSize);
            EXPECT_EQ(line.substr(kServerLogLineSize - 2), "\r\n");
            std::string text = line.substr(kServerLogHeadSize, kServerLogTextSize);
            text.erase(text.find_last_not_of(' ') + 1);
            texts.push_back(text);
        }
    }
    return texts;
}
