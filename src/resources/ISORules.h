#pragma once
// What the ISO list and its dialog decide without a window: their texts
// and the rights that let a user edit an ISO.

namespace ISOStr {
constexpr int kTitle = 4022;
constexpr int kCancelOne = 4091;
constexpr int kCancelAll = 4108;
constexpr int kEnabled = 4689;
constexpr int kYes = 4690;
constexpr int kNo = 4691;
} // namespace ISOStr

namespace ISORules {
constexpr const char* kOutputRight = "ISO.Output";
constexpr const char* kSelfRight = "ISO.Self";
constexpr int kCapExtendedResources = 26;
} // namespace ISORules
