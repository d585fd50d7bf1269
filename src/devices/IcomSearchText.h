#pragma once
// What the Available Intercoms dialog shows of one intercom's answer to the
// search, and whether that intercom may be chosen.

#include <string>

#include "prefs/IcomSearchSocket.h"

// The value texts of the "Selected Intercom" group, each followed by one blank.
struct IcomSearchDetails {
    std::string name;
    std::string type;
    std::string status;
    std::string address;
    std::string partner; // only the blank when there is no partner
    std::string connections;
    std::string description;
};

std::string IcomDeviceTypeText(int deviceType);
IcomSearchDetails IcomSearchDetailTexts(const CIcomSearchResult& result);
// Only an active controller can take a connection; device types 0 and 1
// are not intercoms this program configures.
bool IsChoosableIcom(const CIcomSearchResult& result);
