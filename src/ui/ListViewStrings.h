#pragma once
// String numbers of the list views, the multi-page views and the
// scroll-enable paste dialog, with their texts in one table.

namespace ListStr {
constexpr int NoRowSelected = 4095;     // cancel changes with nothing selected
constexpr int UndoPasteSpecial = 4718;
constexpr int PageNumber = 4730;        // "Page %1"
constexpr int LocalScroll = 4692;       // the cell texts of the three scroll flags
constexpr int TrunkScroll = 4693;
constexpr int ProgramScroll = 4694;
constexpr int FirmwareRestricted = 4353;
constexpr int FirmwareDownload = 4565;
constexpr int KindMC = 4436;
constexpr int KindSlot = 4417;
constexpr int KindPort = 4409;
constexpr int KindRWS = 4413;
constexpr int KindStandbyMC = 4441;
constexpr int KindQR = 4438;
constexpr int KindKYB = 4439;
constexpr int KindRWSDMT = 4566;
constexpr int KindXC = 4427;
constexpr int NotKnown = 4087;
} // namespace ListStr

// The kind name string of a multi-page view kind (4087 for an unknown kind).
int MultiListKindNameId(int viewKind);
