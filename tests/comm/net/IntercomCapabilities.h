#pragma once
// Capability numbers of the intercom that the link tests announce from the
// emulator and check the program follows.

inline constexpr int kCapVolumes = 3;      // the gain table
inline constexpr int kCapDescriptions = 13;
inline constexpr int kCapDmt = 18;         // DMT-102 panels: keys and setup pages
inline constexpr int kCapIfbDim = 21;      // IFB dim levels
inline constexpr int kCapUpl = 22;
inline constexpr int kCapDmtModes = 40;    // the DMT-102 mode enables
inline constexpr int kCapScreenSaver = 50; // the keypanel screen saver
inline constexpr int kCapGroups = 73;      // assignment groups
inline constexpr int kCapRws = 74;
inline constexpr int kCapIfbSpecialLists = 75;
inline constexpr int kCapVox = 83;         // VOX settings
inline constexpr int kCapMfl = 94;
