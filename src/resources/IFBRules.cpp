/*
 * Supplies the IFB texts and shows an output port's gain as text or as a list cell. Both forms
 * take the zero point from TrimZeroPoint, which asks the preferences on every call, so they agree
 * and follow a changed preference at the next call.
 */
#include "resources/IFBRules.h"

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "resources/GainViewRules.h"
#include "ui/UiStrings.h"

namespace {

const StringEntry kIFBStrings[] = {
    {IFBStr::kTitle, "IFBs"},
    {IFBStr::kCancelOne,
     "Please confirm that you wish to cancel any changes to the selected IFB that have not been sent to the intercom."},
    {IFBStr::kCancelAll, "Cancel changes to &ALL IFBs"},
    {IFBStr::kIncomplete, "The information for this IFB is incomplete.  Do you still want to save this data?"},
    {IFBStr::kGain, "Gain"},
    {IFBStr::kDim, "DIM"},
    {IFBStr::kBadInput, "That is not a valid input number, please try again."},
    {IFBStr::kListen, "Listen"},
    {IFBStr::kTone, "Tone"},
    {IFBStr::kEnabled, "Enabled"},
    {IFBStr::kYes, "Yes"},
    {IFBStr::kNo, "No"},
    {IFBStr::kLocal, "LC"},
    {IFBStr::kTrunk, "TK"},
    {IFBStr::kProgram, "QV"},
    {IFBStr::kMute, "Mute"},
};
// Must stay below the table, since objects of one file are constructed in the order of their
// definitions. Numbers 4689 to 4691 are also in the ISO table with the same texts; change both
// together.
const StringTableRegistration kIFBStringsAtStartUp(kIFBStrings);

int TrimZeroPoint(const CIntercom& icom)
{
    return CurrentPreferences().advanced.ShowAbsoluteTrims ? GainViewRules::NominalTrimUnity(icom)
                                                            : icom.unityOutputTrim;
}

} // namespace

namespace IFBRules {

bool SingleScrollBox(const CIntercom& icom) { return icom.isVirn && !icom.HasCapability(kCapTrunkInspect); }

std::string OutputGainText(int trimOut)
{
    return GainViewRules::FormatTrimDb(trimOut, TrimZeroPoint(CIntercom::Current()));
}

std::string OutputGainCell(int trimOut) { return GainViewRules::TrimCell(trimOut, TrimZeroPoint(CIntercom::Current())); }

} // namespace IFBRules
