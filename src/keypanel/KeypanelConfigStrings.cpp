/*
 * Keeps the keypanel's dialog and sheet texts in one constant table that serves two routes: a
 * registration object receives the whole table at start-up, and a lookup function searches it
 * directly by number.
 */
#include "keypanel/KeypanelConfigStrings.h"

#include "ui/UiStrings.h"

namespace {

// The two port titles and the undo text end in a blank, so text joined after them needs no
// separator.
const StringEntry kKeypanelConfigStrings[] = {
    {KpCfgStr::GainSetupTitle, "Gain Setup For Output Port "},
    {KpCfgStr::GainResetTitle, "Gain Reset for Output Port "},
    {KpCfgStr::SetupPageN, "Setup Page %1"},
    {KpCfgStr::NoSetupPage, "No Setup Page"},
    {KpCfgStr::InvalidListenPort, "That is not a valid port number, please try again."},
    {KpCfgStr::UndoChangesMadeTo, "Undo changes made to "},
    {KpCfgStr::AdvancedCaption, "Advanced"},
    {KpCfgStr::SetupCaption, "Setup"},
    {KpCfgStr::SheetCaption, "Keypanel / Port Configuration"},
    {KpCfgStr::Apply, "Apply"},
    {KpCfgStr::InvalidPageMap, "Invalid configuration: Each page must map to a unique physical panel\n"
                               "and the main panel must have a setup page assigned."},
    {KpCfgStr::Cancel, "&Cancel"},
    {KpCfgStr::Help, "&Help"},
    {KpCfgStr::VoxCaption, "Vox"},
};
const StringTableRegistration kKeypanelConfigStringsAtStartUp(kKeypanelConfigStrings);

} // namespace

const char* KeypanelConfigString(int id)
{
    return TableText(kKeypanelConfigStrings, id);
}
