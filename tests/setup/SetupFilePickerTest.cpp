/*
 * Checks the text handling around the file picker: a filter string is split into names and
 * patterns, turned into the name list a dialog shows, and a chosen path gets an extension if it
 * lacks one. The functions are called directly with strings, so no dialog is opened.
 */
#include <gtest/gtest.h>

#include "setup/SetupFilePicker.h"

TEST(SetupFilePicker, FilterTextsBecomeNamesAndPatterns)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<PickerFilter> filters;
    };
    // Bars separate names from pattern lists and semicolons separate patterns. A missing end mark
    // is accepted, but a name without patterns yields no filter.
    const Case cases[] = {
        {"open",
         kOpenSetupFileFilter,
         {{"Qorvix files (*.mro;*.vrn)", {"*.mro", "*.vrn"}}, {"All files (*.*)", {"*.*"}}}},
        {"save", kSaveSetupFileFilter, {{"Qorvix files (*.mro)", {"*.mro"}}}},
        {"no end mark", "Logs|*.log", {{"Logs", {"*.log"}}}},
        {"name without patterns dropped", "Logs||", {}},
        {"empty", "", {}},
        {"blanks around patterns", "A| *.a ; *.b |", {{"A", {"*.a", "*.b"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsePickerFilter(c.text), c.filters);
    }
}

TEST(SetupFilePicker, DefaultExtensionOnlyWhenTheNameHasNone)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    };
    // A dot in a folder name or at the start of a file name doesn't count as an extension.
    const Case cases[] = {
        {"/tmp/studio", "mro", "/tmp/studio.mro"},  {"/tmp/studio.vrn", "mro", "/tmp/studio.vrn"},
        {"/tmp/a.b/studio", ".mro", "/tmp/a.b/studio.mro"}, {"/tmp/.hidden", "mro", "/tmp/.hidden.mro"},
        {"/tmp/", "mro", "/tmp/"},                  {"", "mro", ""},
        {"studio", "", "studio"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.result) << c.path;
}

TEST(SetupFilePicker, NameFiltersAsTheDialogListsThem)
{
    // A pattern list already in the name is replaced, not doubled, and *.* is shown as *.
    EXPECT_EQ(PickerNameFilters(kOpenSetupFileFilter),
              (std::vector<std::string>{"Qorvix files (*.mro *.vrn)", "All files (*)"}));
    EXPECT_EQ(PickerNameFilters("Logs|*.log||"), (std::vector<std::string>{"Logs (*.log)"}));
}
