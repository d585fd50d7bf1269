/*
 * Holds the keypanel view's messages, captions and menu texts in one table with two ways out. The
 * registration object is given the table while static objects are constructed, and KeypanelString
 * looks a number up in this table alone. The page chooser uses that lookup for its position names.
 * Several texts are patterns rather than finished sentences, so their markers have to be filled in
 * before they are shown.
 */
#include "keypanel/KeypanelStrings.h"

#include "ui/UiStrings.h"

namespace {

// The rows are not in numeric order, so a lookup cannot rely on sorting. %1 and %2 stand for
// values to be filled in, for instance "Talk Levels %1 and %2" with 1 and 2, and must survive a
// change of wording. Neighbouring literals without a comma join into one text, so the blank at the
// end of the first part is needed.
const StringEntry kKeypanelStrings[] = {
    {KpStr::TalkKeyInvalid, "The alpha entered is not a valid talk key assignment."},
    {KpStr::NotSystemAlpha, "The text entered is not a valid system alpha."},
    {KpStr::MultipleDropsDenied, "One or more multiple drops was denied."},
    {KpStr::AcNotOnKeyOne, "The AC function is not a valid assignment for key number one."},
    {KpStr::DimNeedsPortOnLevelOne, "The DIM function is only valid on talk level 2 and when used with a "
                                    "point-to-point assignment on talk level 1."},
    {KpStr::AcOnlyLevelOne, "The AC function is only a valid assignment for talk level 1."},
    {KpStr::DimNeedsPortOrListOnLevelOne, "The DIM function is only valid on talk level 2 and when used with a "
                                          "point-to-point or special list assignment on talk level 1."},
    {KpStr::PplTalkOnly, "The PPL and PPLI functions are only valid on talk keys."},
    {KpStr::InsertRestricted, "A restricted assignment is preventing the completion of this operation."},
    {KpStr::ShiftRightLoses, "Shift right will lose right-most key assignment. Continue?"},
    {KpStr::ShiftLeftLoses, "Shift left will lose left-most key assignment. Continue?"},
    {KpStr::ErrorCaption, "Error"},
    {KpStr::WarningCaption, "Warning"},
    {KpStr::PositionMain, "Main"},
    {KpStr::PositionExp1, "Exp1"},
    {KpStr::PositionExp2, "Exp2"},
    {KpStr::PositionExp3, "Exp3"},
    {KpStr::ModeKey, "Mode"},
    {KpStr::CwwKey, "CWW"},
    {KpStr::HeadsetKey, "Hdst"},
    {KpStr::SpeakerKey, "Spkr"},
    {KpStr::ViewTitle, "Keypanels / Ports"},
    {KpStr::TalkKeys, "Talk Keys"},
    {KpStr::TalkKeysLevel, "Talk Keys (Level %1)"},
    {KpStr::TalkKeysLevels, "Talk Keys (Levels %1 and %2)"},
    {KpStr::ListenKeys, "Listen Keys"},
    {KpStr::ListenKeysLevel, "Listen Keys (Level %1)"},
    {KpStr::LatchBoxCaption, "D"},
    {KpStr::RestrictBoxCaption, "R"},
    {KpStr::KeyLabels, "Key Labels"},
    {KpStr::CancelPort, "Please confirm that you wish to cancel any changes to this port that have not been sent "
                        "to the intercom."},
    {KpStr::CancelAllPorts, "Cancel changes to &ALL Ports"},
    {KpStr::AllByPanelType, "Do you want to view all ports by Panel Type?"},
    {KpStr::AllBySetupPage, "Do you want to view all ports by Setup Page?"},
    {KpStr::ViewByPanelType, "View by Panel Type\tCtrl+Tab"},
    {KpStr::ViewBySetupPage, "View by Setup Page\tCtrl+Tab"},
    {KpStr::TalkLevel, "Talk Level %1"},
    {KpStr::TalkLevelPair, "Talk Levels %1 and %2"},
    {KpStr::ListenLevel, "Listen Level %1"},
    {KpStr::PortOutOfRange, "Please enter an integer between %1 and %2."},
    {KpStr::KeyStateMayMisbehave,
     "This command may not work as expected due to the physical design of this port's keypanel."},
};
// Has to stay below the table it names; its constructor runs without a call from elsewhere.
const StringTableRegistration kKeypanelStringsAtStartUp(kKeypanelStrings);

} // namespace

const char* KeypanelString(int id)
{
    return TableText(kKeypanelStrings, id);
}
