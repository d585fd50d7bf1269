/*
 * Holds the English texts of the level views in one table and hands it to the string registry at
 * start-up, so that code elsewhere can ask for a text by its id. The one function here fetches
 * such a text and fills in its placeholder.
 */
#include "resources/GainViewStrings.h"

#include "platform/TextFormat.h"
#include "ui/UiStrings.h"

namespace {

// Neighbouring literals are joined without a separator, so the blank at the end of a broken-off
// piece is needed: without it "that" and "have" would run together. An ampersand marks the next
// letter as the keyboard mnemonic of a control, and \n breaks a line within a message. %1 and %2
// are places for values filled in later, so a reworded text has to keep them.
const StringEntry kGainViewStrings[] = {
    {GvStr::XptTitle, "Crosspoint Status"},
    {GvStr::XptGainsTitle, "Crosspoint Gains"},
    {GvStr::PLGainsTitle, "Party Line Gains"},
    {GvStr::TrimTitle, "Input/Output Gains"},
    {GvStr::VoxTitle, "Vox Settings"},
    {GvStr::XptCancel, "Please confirm that you wish to cancel any changes to this port's force/inhibit data that "
                       "have not been sent to the intercom."},
    {GvStr::XptCancelAll, "Cancel changes to &ALL Force/Inhibit data"},
    {GvStr::XptGainCancel, "Please confirm that you wish to cancel any changes to this port's crosspoint gains that "
                           "have not been sent to the intercom."},
    {GvStr::XptGainCancelAll, "Cancel changes to &ALL Crosspoint Gains"},
    {GvStr::PLGainCancel, "Please confirm that you wish to cancel any changes to this port's party line gains that "
                          "have not been sent to the intercom."},
    {GvStr::PLGainCancelAll, "Cancel changes to &ALL Party Line Gains"},
    {GvStr::TrimCancel, "Please confirm that you wish to cancel any changes to the selected port's input and output "
                        "gains that have not been sent to the intercom."},
    {GvStr::TrimCancelAll, "Cancel changes to &ALL Input/Output Gains"},
    {GvStr::VoxCancel, "Please confirm that you wish to cancel any changes to the vox setting for this port that "
                       "have not been sent to the intercom."},
    {GvStr::VoxCancelAll, "Cancel changes to vox settings for &ALL Ports"},
    {GvStr::UndoPaste, "Undo Paste"},
    {GvStr::TrimRealTime1, "Warning: You have enabled real-time changes to the input/output gains,\nbut there are "
                           "changes that have not yet been sent to the intercom."},
    {GvStr::AbortChanges, "Do you wish to abort these changes?"},
    {GvStr::TrimRealTime2, "Choose YES to abort all changes to the input/output gains.\nChoose NO to leave the "
                           "changes (but don't send them).\nChoose CANCEL to disable real-time changes."},
    {GvStr::Mute, "Mute"},
    {GvStr::PrintTalking, "Is Talking To..."},
    {GvStr::PrintListening, "Is Listening To..."},
    {GvStr::PLHeading, "PL"},
    {GvStr::StatusInspecting, "Inspection Status: Inspecting..."},
    {GvStr::StatusDone, "Inspection Status: Done"},
    {GvStr::StatusFailed, "Inspection Status: Failed"},
    {GvStr::StatusBlank, "Inspection Status:"},
    {GvStr::InspectDetails, "Crosspoint Details: Input %1 - Output %2"},
    {GvStr::VoxRealTime1, "Warning: You have enabled real-time changes to vox settings,\nbut there are changes that "
                          "have not yet been sent to the intercom."},
    {GvStr::VoxRealTime2, "Choose YES to abort all changes to the vox settings.\nChoose NO to leave the changes (but "
                          "don't send them).\nChoose CANCEL to disable real-time changes."},
    {GvStr::VoxNotSupported, "Vox is not supported on port %1\n\nSave changes anyway?"},
};
// The constructor runs during static initialisation, and both this object and the table it
// receives last until the program ends. A text must not be looked up from another static
// initialiser, since the order between source files is not fixed.
const StringTableRegistration kGainViewStringsAtStartUp(kGainViewStrings);

} // namespace

// The port number takes the place of %1: port 12 gives "Vox is not supported on port 12", followed
// by the question whether to save anyway. The port is not checked here.
std::string VoxNotSupportedQuestion(int port)
{
    return FormatText(StringText(GvStr::VoxNotSupported), {std::to_string(port)});
}
