/*
 * Gives the intercom's capability bits their settings value names and says which features count as
 * present when nothing has been stored. Two constant tables drive it: one pairs bit numbers with
 * names, the other lists the bits that start absent. The names are copied once into a shared table
 * that serves lookups by bit number. The tables are independent, so a new bit that belongs among
 * the absent ones has to be entered in both.
 */
#include "icom/Capabilities.h"

#include <utility>

namespace {

// Bit number and value name; bit 71 has none and is kept as the section's
// unnamed value.
constexpr std::pair<int, const char*> kNames[] = {
    {0, "NoDeviceDownload"},
    {1, "NoActiveMCQuery"},
    {2, "NoIntercomResizing"},
    {3, "NoVolumes"},
    {4, "NoVolumeTableChanges"},
    {5, "NoIFBPRangeQuery"},
    {6, "NoChangeLists"},
    {7, "NoBlockInhibits"},
    {8, "NoKeyStateQuery"},
    {9, "NoKeyStateSet"},
    {10, "NoCrosspointInspection"},
    {11, "NoRelayOrDIStateQuery"},
    {12, "NoRelayInspection"},
    {13, "NoDescriptions"},
    {14, "NoBHVDialoutRestrictions"},
    {15, "NoProgrammablePollDelay"},
    {16, "NoDynamicPLMemberQuery"},
    {17, "NoPLTallies"},
    {18, "NoDMT102Support"},
    {19, "NoBHVPortQuery"},
    {20, "NotVirnIntercom"},
    {21, "NoIFBDim"},
    {22, "NoUserProgrammableLogic"},
    {23, "NoMultiDropKYB"},
    {24, "NoMultipleSessions"},
    {25, "NoEnhancedPortStatus"},
    {26, "NoExtendedResourceMessages"},
    {27, "NoExtendedResourceLimits"},
    {28, "NoKeypanelPrivacy"},
    {29, "NoDigiActionLockout"},
    {30, "NoLocalLogic"},
    {31, "NoInputAlphas"},
    {32, "NoKeypanelStatusClear"},
    {33, "NoLookupAlphas"},
    {34, "NoAutoListenExtensions"},
    {35, "NoTalkLevelChanges"},
    {36, "NoSoftDIPSwitches"},
    {37, "NoRelayModeChanges"},
    {38, "NoUPLCounters"},
    {39, "NoKeypanelTypeInfo"},
    {40, "NoDMT102Restrictions"},
    {41, "NoTrunkingEnhancements"},
    {42, "NoRealtimeTrims"},
    {43, "NoLimitedIntercomResizing"},
    {44, "NoAutoTable"},
    {45, "NoAutoDial"},
    {46, "NotKLBSystem"},
    {47, "NoTrunkInspect"},
    {48, "NoKeypanelKeyClear"},
    {49, "NoFastAlphaUploads"},
    {50, "NoKeypanelScreenSaver"},
    {51, "NoEnhancedGroups"},
    {52, "NoInUseTallies"},
    {53, "NoAlphaSizeConfiguration"},
    {54, "NoUPLOutputInhibit"},
    {55, "NoKeypanelPasswords"},
    {56, "NoUPLKeypanelHeadsetAndLEDControl"},
    {57, "NoKeypanelMultipleAlphaSizes"},
    {58, "NoAutoRefreshAlphas"},
    {59, "NoBHVHangUpOption"},
    {60, "NoUPLProgramIFBInputControl"},
    {61, "NoUnicodeAlphas"},
    {62, "NoLeaveListenActive"},
    {63, "NoLUMOSupport"},
    {64, "NoCardTypes"},
    {65, "NotDalvexIntercom"},
    {66, "NoDebugTerminal"},
    {67, "NoLogAnyAlphaSize"},
    {68, "NoQueryNetIP"},
    {69, "NoSetNetIP"},
    {70, "NoSlaveRWSS"},
    {72, "NoSplitTallies"},
    {73, "NoAssignmentGroups"},
    {74, "NoConfigurableRWS32"},
    {75, "NoIFBSpecialLists"},
    {76, "NoSearchAndReplace"},
    {77, "NoKeyLabels"},
    {78, "NoPanelPartyLines"},
    {79, "NoVAC16Support"},
    {80, "NoClearTrunkPorts"},
    {81, "NoSnoopTally"},
    {82, "NoDoNotInterrupt"},
    {83, "NoVoxSupport"},
    {84, "NoFrontPanelConfig"},
    {85, "NoUPLTestForAnyTalkKey"},
    {86, "NoAuthenticationSupport"},
    {87, "NoLoginRequired"},
    {88, "NoSetStandbyIP"},
    {89, "NoRWSAndDMTDescriptions"},
    {90, "NoIOCardDescriptions"},
    {91, "NoSNMPSupport"},
    {92, "NoUPLPagingSystemMacros"},
    {93, "NotReserved"},
    {94, "NoConfigurableMFL32"},
    {95, "NoSlaveMFLS"},
    {96, "NotReserved3"},
    {97, "NoConfigureLoggingSupport"},
    {98, "NotReserved2"},
    {99, "NoPXB16Configuration"},
    {100, "NoPGMListenSource"},
};

// Bits whose feature is absent unless the settings or the intercom say otherwise.
constexpr int kAbsentByDefault[] = {4,  12, 20, 33, 43, 45, 46, 51, 52, 59, 61, 62, 64, 65, 68,
                                    69, 70, 78, 80, 84, 86, 87, 88, 91, 93, 95, 96, 97, 98};

} // namespace

// Places the names by bit number, not by their position in kNames: the entry after bit 70 is for
// bit 72, so m_names[71] stays empty. A bit above 100 would land outside the array, so
// kCapabilityCount must grow together with the name table.
CCapabilityStrings::CCapabilityStrings()
{
    for (const auto& [bit, name] : kNames)
        m_names[size_t(bit)] = name;
}

const std::string& CCapabilityStrings::GetAt(int bit) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    if (bit < 0 || bit >= kCapabilityCount)
        return none;
    return m_names[size_t(bit)];
}

const CCapabilityStrings& CCapabilityStrings::Instance()
{
    // Built at the first call and constant from then on, so a reference to a name stays good for
    // the rest of the run.
    static const CCapabilityStrings names;
    return names;
}

// A bit inside the table counts as present unless it is listed as absent. Bit 63 is not listed and
// answers true, while bit 64 is listed and answers false. Bit 71 has no name but still answers
// true.
bool IsCapabilityPresentByDefault(int bit)
{
    if (bit < 0 || bit >= kCapabilityCount)
        return false;
    for (int absent : kAbsentByDefault)
        if (absent == bit)
            return false;
    return true;
}
