/*
 * Looks up the transfer windows' texts by string number and builds the result line of a key
 * assignment clear or replace. FindTransferText searches the table, TransferStatusText adds a
 * fallback for unknown numbers, and ModifyAssnsResultText picks a text through it and fills in the
 * counts.
 */
#include "comm/TransferResultTexts.h"

#include "platform/TextFormat.h"

namespace {
struct Entry {
    int id;
    const char* text;
};

// The failure texts keep their two blanks after the colon; the unexpected
// response ends in a line break. These are the program's own strings.
constexpr Entry kTexts[] = {
    {4785, "Initializing..."},
    {4372, "Sending"},
    {4336, "Activating..."},
    {4786, "Aborting..."},
    {4787, "Operation completed"},
    {4788, "Do&ne"},
    {4334, "Aborted by user."},
    {5328, "In Progress..."},
    {5329, "Finishing..."},
    {4781, "&Cancel"},
    {4695, "OK"},
    {4789, "FAILED:  exclusive control denied"},
    {4790, "FAILED:  unexpected response\n"},
    {4791, "FAILED:  EEPROM failure"},
    {4792, "FAILED:  MC not ready for new download"},
    {4794, "FAILED:  reason unknown"},
    {4915, "FAILED: lost communication with the intercom"},
    {4842, "Send Progress"},
    {4602, "The changes are being sent to the intercom.\nWhere extensive changes have been made in large intercom "
           "systems,\nthis process could take as long as several minutes."},
    {4342, "Type"},
    {5126, "Trying again in %1 seconds..."},
    {5443, "Trying again in %1 seconds..."},
    {4912, "%1 key assignments on %2 panels were cleared."},
    {4913, "No key assignments were cleared."},
    {5326, "%1 key assignments on %2 panels were replaced."},
    {5327, "No key assignments were replaced."},
    {0x10000, "Some changes were not sent; they are still pending."},
};
} // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* FindTransferText(int id)
{
    for (const auto& e : kTexts)
        if (e.id == id)
            return e.text;
    return nullptr;
}

std::string TransferStatusText(int id)
{
    const char* text = FindTransferText(id);
    // The fallback entry must stay in the table: without it a null pointer would go into
    // std::string.
    return text ? text : FindTransferText(TransferText::kReasonUnknown);
}

std::string ModifyAssnsResultText(ModifyAssnsKind kind, bool stopped, uint32_t assignments, uint32_t panels)
{
    const bool clear = kind == ModifyAssnsKind::Clear;
    // A stopped transfer gets the no-result text even when its count is above zero.
    if (stopped || assignments == 0)
        return TransferStatusText(clear ? TransferText::kClearNoResult : TransferText::kReplaceNoResult);
    // The order matters: assignments fill %1 and panels %2, as in "12 key assignments on 3 panels
    // were cleared."
    return FormatText(TransferStatusText(clear ? TransferText::kClearResult : TransferText::kReplaceResult),
                      {std::to_string(assignments), std::to_string(panels)});
}
