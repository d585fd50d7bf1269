/*
 * Finds user-visible texts by number in a process-wide list of tables. The list begins with the
 * framework's own table and grows by registration; FindString goes through it in order and the
 * first match wins. One mutex guards the list, not the texts, which are handed out as pointers
 * into the registered arrays.
 */
#include "ui/UiStrings.h"

#include <mutex>

namespace {

const StringEntry kUiStrings[] = {
    {UiStr::StringNotKnown, "String Resource Not Known"},
    {UiStr::Ignore, "&Ignore"},
    {UiStr::Retry, "&Retry"},
    {UiStr::Continue, "&Continue"},
    {UiStr::DontAskAgain, "&Don't ask me this again"},
    {UiStr::DontTellAgain, "&Don't tell me this again"},
    {UiStr::YesToAll, "&Yes to All"},
    {UiStr::NoToAll, "&No to All"},
    {UiStr::Alpha, "Alpha"},
    {UiStr::Description, "Description"},
    {UiStr::ForPort, "for Port"},
    {UiStr::Yes, "Yes"},
    {UiStr::No, "No"},
    {UiStr::Ok, "OK"},
    {UiStr::Close, "Close"},
    {UiStr::UnknownObject, "Unknown Object"},
    {UiStr::Cancel, "&Cancel"},
    {UiStr::Abort, "&Abort"},
    {UiStr::Help, "&Help"},
    {UiStr::BoxCaption, "Qorvix"},
    {UiStr::RetryCountdown, "Will 'Retry' in %1 seconds..\n"},
};

struct Tables {
    std::mutex lock; // guards list
    std::vector<std::span<const StringEntry>> list{std::span<const StringEntry>(kUiStrings)};
};

Tables& AllTables()
{
    // Built on first use, so a registration object in another source file can add its table before
    // main, whatever the order of static initialization.
    static Tables tables;
    return tables;
}

} // namespace

const char* FindString(int id)
{
    Tables& tables = AllTables();
    std::lock_guard guard(tables.lock);
    for (const auto& table : tables.list)
        for (const StringEntry& entry : table)
            if (entry.id == id)
                return entry.text;
    return nullptr;
}

std::string StringText(int id, const char* fallback)
{
    // The fallback must not be null when the number is missing, as a std::string is made from it.
    const char* text = FindString(id);
    return text ? text : fallback;
}

const char* TableText(std::span<const StringEntry> table, int id)
{
    for (const StringEntry& entry : table)
        if (entry.id == id)
            return entry.text;
    return "";
}

void RegisterStringTable(std::span<const StringEntry> table)
{
    Tables& tables = AllTables();
    std::lock_guard guard(tables.lock);
    // Tables are compared by address and length, not by content, so an equal copy elsewhere counts
    // as new.
    for (const auto& known : tables.list)
        if (known.data() == table.data() && known.size() == table.size())
            return;
    tables.list.push_back(table);
}

std::vector<std::span<const StringEntry>> RegisteredStringTables()
{
    Tables& tables = AllTables();
    std::lock_guard guard(tables.lock);
    // The caller gets a copy of the list and can walk it without the lock; later registrations do
    // not appear in it.
    return tables.list;
}
