// Duplicate alpha detection: the comparison of two alphas, the scan over a
// kind, the list lines and the check that drives the warning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NamingDocFixture.h"
#include "ScriptedPrompt.h"
#include "model/DocDuplicates.h"
#include "icom/ItemKind.h"
#include "model/SystemDesc.h"
#include "icom/Capabilities.h"

namespace {

// An alpha with its own texts per size (aliases as given, else the same).
CSystemAlpha MakeAlpha(const char* a4, const char* a6, const char* a8, const char* alias4 = nullptr)
{
    // The third argument of SetText picks the main texts (0) or the aliases (1). Only the size 4
    // alias can be given its own text; sizes 6 and 8 repeat the main ones, so MakeAlpha("ZZZZ",
    // "ZZZZZZ", "ZZZZZZZZ", "AB  ") has the aliases "AB  ", "ZZZZZZ" and "ZZZZZZZZ".
    CIntercom icom;
    CSystemAlpha alpha;
    alpha.SetText(a4, 4, 0, 0, icom);
    alpha.SetText(a6, 6, 0, 0, icom);
    alpha.SetText(a8, 8, 0, 0, icom);
    alpha.SetText(alias4 ? alias4 : a4, 4, 1, 0, icom);
    alpha.SetText(a6, 6, 1, 0, icom);
    alpha.SetText(a8, 8, 1, 0, icom);
    return alpha;
}

// The warning dialog as a test scripts it.
class ScriptedWarning : public DuplicateAlphaWarning {
public:
    // Construction installs this object as the current dialog and destruction puts the former one
    // back, so its scope decides which checks it answers. Nested instances have to end in reverse
    // order, or a pointer to a dead one would be restored.
    ScriptedWarning() { m_previous = SetDuplicateAlphaWarning(this); }
    ~ScriptedWarning() override { SetDuplicateAlphaWarning(m_previous); }

    int Show(const std::string& first, const std::vector<DuplicateAlphaEntry>& list,
             const std::string& text) override
    {
        ++shown;
        firstLine = first;
        entries = list;
        message = text;
        return answer;
    }

    // The value Show returns to the check. With 1 the save goes ahead and CheckDuplicateAlphas
    // returns 0; with 2 it is cancelled and the check returns 1.
    int answer = 1;
    int shown = 0;
    std::string firstLine;
    std::vector<DuplicateAlphaEntry> entries;
    std::string message;

private:
    DuplicateAlphaWarning* m_previous = nullptr;
};

} // namespace

TEST(DuplicateAlphaCompare, FlagsByVariantAndSetting)
{
    DuplicateAlphaSettings preferred;                 // size 4 only, no aliases
    DuplicateAlphaSettings allSizes;
    allSizes.allSizes = true;
    DuplicateAlphaSettings aliases;
    aliases.aliases = true;
    DuplicateAlphaSettings aliasesAllSizes = aliases;
    aliasesAllSizes.allAliasSizes = true;

    const CSystemAlpha base = MakeAlpha("AB  ", "ABCD  ", "ABCDEFGH");
    const CSystemAlpha sameIn4 = MakeAlpha("AB  ", "ABXX  ", "ABXXXXXX");
    const CSystemAlpha dotted = MakeAlpha("AB .", "ABCD  ", "ABCDEFGH");
    const CSystemAlpha otherAlias = MakeAlpha("ZZZZ", "ZZZZZZ", "ZZZZZZZZ", "AB  ");

    // The two reference members point at the locals above, so those must outlive the table. The
    // item field is the expected return value, describing the scanned alpha's conflicts;
    // accumulated describes the same conflicts from the checked alpha's side, which is why the two
    // differ when the variants differ.
    struct Case {
        const char* name;
        const CSystemAlpha& scanned;
        int checkedVariant, scanVariant;
        const DuplicateAlphaSettings& settings;
        uint16_t item, accumulated;
    };
    // Main sizes 4, 6 and 8 use bits 0x0001, 0x0002 and 0x0004, and a match in the size in use
    // alone gives 0x000F. Input alphas report 0x00F0, lookup alphas 0x8000, and aliases start at
    // 0x0100. So base against itself with aliases in every size gives 0x000F | 0x0700 = 0x070F.
    const Case cases[] = {
        {"differs in 8, equal in the size in use", sameIn4, 0, 0, preferred, 0x000F, 0x000F},
        {"all sizes: only size 4 equal", sameIn4, 0, 0, allSizes, 0x0001, 0x0001},
        {"all sizes: every size equal", base, 0, 0, allSizes, 0x0007, 0x0007},
        {"trailing characters count", dotted, 0, 0, preferred, 0, 0},
        {"scanned input alpha", base, 0, 1, preferred, 0x00F0, 0x000F},
        {"checked input alpha", base, 1, 0, preferred, 0x000F, 0x00F0},
        {"scanned lookup alpha", base, 0, 2, allSizes, 0x8000, 0x0007},
        {"checked lookup alpha", base, 2, 0, allSizes, 0x0007, 0x8000},
        {"aliases too", base, 0, 0, aliases, 0x010F, 0x010F},
        {"aliases in every size", base, 0, 0, aliasesAllSizes, 0x070F, 0x070F},
        {"only the alias matches", otherAlias, 0, 0, aliases, 0x0100, 0x0100},
        {"no aliases of input alphas", otherAlias, 1, 0, aliases, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that flags from one case cannot carry over into the next.
        uint16_t accumulated = 0;
        EXPECT_EQ(CompareAlphasForDuplicate(base, c.checkedVariant, c.scanned, c.scanVariant, c.settings, accumulated),
                  c.item);
        EXPECT_EQ(accumulated, c.accumulated);
    }
}

TEST(DuplicateAlphaCompare, SettingsFromPreferences)
{
    CIntercom icom;
    AlphaPreferences prefs;
    prefs.ShowAllSizes = true;
    prefs.EnableTrunkingSupport = true;
    DuplicateAlphaSettings s = DuplicateAlphaSettings::From(icom, prefs);
    // The preference alone does not turn on all sizes while the capabilities are unset, whereas
    // aliases follow trunking support without either capability.
    EXPECT_FALSE(s.allSizes);
    EXPECT_FALSE(s.allAliasSizes);
    EXPECT_TRUE(s.aliases);
    icom.SetCapability(Capability::AlphaSizeConfiguration, true);
    s = DuplicateAlphaSettings::From(icom, prefs);
    EXPECT_FALSE(s.allSizes);
    EXPECT_TRUE(s.allAliasSizes);
    icom.SetCapability(Capability::KeypanelMultipleAlphaSizes, true);
    EXPECT_TRUE(DuplicateAlphaSettings::From(icom, prefs).allSizes);
}

class DuplicateAlphas : public NamingDocFixture {};

TEST_F(DuplicateAlphas, ScanSkipsTheCheckedItemOnly)
{
    // IFB 3 and port 3 share both number and text, so a scan that skipped by number alone, without
    // comparing the kind, would miss the port.
    Rebuild();
    Name(ItemKind::IFB, 3, "ZZZZ");
    Name(ItemKind::Port, 3, "ZZZZ");
    const CSystemAlpha checked = AlphaOf(ItemKind::IFB, 3);

    uint16_t accumulated = 0;
    CBitArray found(8);
    std::vector<uint16_t> flags;
    // The last argument is the item number to start from, counted from 1. The IFB scan meets the
    // checked item itself and has to report nothing.
    EXPECT_EQ(doc.FindDuplicateAlphas(checked, ItemKind::IFB, 3, 0, accumulated, ItemKind::IFB, 0, &found, &flags, 1),
              0);
    EXPECT_EQ(found.GetCount(), 0);
    EXPECT_EQ(doc.FindDuplicateAlphas(checked, ItemKind::IFB, 3, 0, accumulated, ItemKind::Port, 0, &found, &flags, 1),
              1);
    // Results are indexed from zero: port 3 sets bit 2 and stores its flags in element 2, hence
    // the size check before that element is read.
    EXPECT_EQ(found.FindNextSet(0), 2);
    EXPECT_EQ(found.GetCount(), 1);
    ASSERT_GE(flags.size(), 3u);
    EXPECT_EQ(flags[2], DupFlag::MainAny);
    EXPECT_EQ(accumulated, DupFlag::MainAny);

    // Without a found set the first finding answers at once; from item 4 on
    // port 3 is not looked at.
    accumulated = 0;
    EXPECT_EQ(doc.FindDuplicateAlphas(checked, ItemKind::IFB, 3, 0, accumulated, ItemKind::Port, 0, nullptr, nullptr, 1),
              1);
    EXPECT_EQ(doc.FindDuplicateAlphas(checked, ItemKind::IFB, 3, 0, accumulated, ItemKind::Port, 0, nullptr, nullptr, 4),
              0);
}

TEST_F(DuplicateAlphas, NothingConflictsNoWarning)
{
    Rebuild();
    ScriptedWarning warning;
    const CSystemAlpha fresh = MakeAlpha("QQQQ", "QQQQQQ", "QQQQQQQQ");
    EXPECT_EQ(doc.CheckDuplicateAlphas(&fresh, nullptr, nullptr, nullptr, ItemKind::IFB, 2), 0);
    EXPECT_EQ(warning.shown, 0);
    // A port checked with its own alphas conflicts with none of its own sets.
    const CSystemAlpha port4 = AlphaOf(ItemKind::Port, 4);
    // Port 4's main alpha is passed for all three sets, so the passes for input and lookup alphas
    // must skip the port as well.
    EXPECT_EQ(doc.CheckDuplicateAlphas(&port4, &port4, &port4, nullptr, ItemKind::Port, 4), 0);
    EXPECT_EQ(warning.shown, 0);
}

TEST_F(DuplicateAlphas, WarningListsEachItemOnce)
{
    Rebuild();
    Name(ItemKind::Port, 5, "HOST");
    // The trailing 1 names the input alpha, giving port 5 two conflicts that have to end up in a
    // single entry.
    Name(ItemKind::Port, 5, "HOST", 1);
    Name(ItemKind::PartyLine, 2, "HOST");
    doc.FindDescObject(2, ItemKind::PartyLine)->SetText("Producers");
    ScriptedWarning warning;
    const CSystemAlpha checked = MakeAlpha("HOST", "HOST  ", "HOST    ");
    CSystemDesc description;
    description.SetText("New IFB");

    EXPECT_EQ(doc.CheckDuplicateAlphas(&checked, nullptr, nullptr, &description, ItemKind::IFB, 6), 0);
    ASSERT_EQ(warning.shown, 1);
    ASSERT_EQ(warning.entries.size(), 2u);
    // Port 5's main and input alphas both conflict: one line, flags merged.
    EXPECT_EQ(warning.entries[0].key, (5u << 16) | 0u);
    EXPECT_EQ(warning.entries[0].flags, DupFlag::MainAny | DupFlag::InputAny);
    EXPECT_EQ(warning.entries[0].line, "PP\t005\t\x02HOST\t" + std::string(24, ' '));
    EXPECT_EQ(warning.entries[1].key, (2u << 16) | 1u);
    // The \x02 marks the conflicting cell, and descriptions are padded to 24 characters:
    // "Producers" has 9, so 15 blanks follow.
    EXPECT_EQ(warning.entries[1].line, "PL\t002\t\x02HOST\tProducers" + std::string(15, ' '));
    EXPECT_EQ(warning.firstLine, "IFB\t006\t\x02HOST\tNew IFB" + std::string(17, ' '));
    EXPECT_EQ(warning.message,
              "This alpha conflicts with the following existing alphas.\nSelect Save Alpha to keep the changes made "
              "to this alpha,\nor select Cancel to abort the changes and re-edit the alpha.\n\nPress F1 for Help.");

    warning.answer = 2;
    EXPECT_EQ(doc.CheckDuplicateAlphas(&checked, nullptr, nullptr, &description, ItemKind::IFB, 6), 1);
}

TEST_F(DuplicateAlphas, PortPassesCheckEveryAlphaSet)
{
    Rebuild();
    Name(ItemKind::IFB, 1, "LKUP");
    Name(ItemKind::Port, 9, "INPT");
    ScriptedWarning warning;
    const CSystemAlpha mainAlpha = MakeAlpha("MAIN", "MAIN  ", "MAIN    ");
    const CSystemAlpha inputAlpha = MakeAlpha("INPT", "INPT  ", "INPT    ");
    const CSystemAlpha lookupAlpha = MakeAlpha("LKUP", "LKUP  ", "LKUP    ");
    EXPECT_EQ(doc.CheckDuplicateAlphas(&mainAlpha, &inputAlpha, &lookupAlpha, nullptr, ItemKind::Port, 3), 0);
    // The input text hits port 9's main alpha and the lookup text IFB 1's, so each set is compared
    // with main alphas of other items, not just with its own sort.
    ASSERT_EQ(warning.entries.size(), 2u);
    EXPECT_EQ(warning.entries[0].key, (9u << 16) | 0u);
    EXPECT_EQ(warning.entries[1].key, (1u << 16) | 2u);
    // The checked port gathers the input and lookup groups.
    Icom().SetCapability(Capability::InputAlphas, true);
    Icom().SetCapability(Capability::LookupAlphas, true);
    Icom().options |= IntercomOption::UseInputAlphas | IntercomOption::UseLookupAlphas;
    doc.CheckDuplicateAlphas(&mainAlpha, &inputAlpha, &lookupAlpha, nullptr, ItemKind::Port, 3);
    // MAIN carries no mark because nothing else has that text, and the line ends in an empty
    // description cell since none was passed.
    EXPECT_EQ(warning.firstLine, "PP\t003\tMAIN\t\x02INPT\t\x02LKUP\t");
}

TEST_F(DuplicateAlphas, WithoutTheDialogThePromptAsks)
{
    Rebuild();
    Name(ItemKind::ISO, 1, "ISO1");
    // No ScriptedWarning is alive here, so the check falls back to an OK/Cancel prompt, where
    // Cancel gives the same result of 1 as the dialog's answer 2.
    ScriptedPrompt prompt;
    prompt.Answer(AnswerCancel);
    const CSystemAlpha checked = MakeAlpha("ISO1", "ISO1  ", "ISO1    ");
    EXPECT_EQ(doc.CheckDuplicateAlphas(&checked, nullptr, nullptr, nullptr, ItemKind::IFB, 1), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
}

TEST_F(DuplicateAlphas, ListLineColumns)
{
    Rebuild();
    CIntercom& icom = Icom();
    const CSystemAlpha alpha = MakeAlpha("ABCD", "ABCDEF", "ABCDEFGH", "XY  ");
    CSystemDesc description;
    description.SetText("Desk");
    const std::string desc = "Desk" + std::string(20, ' ');

    DuplicateAlphaSettings s;
    std::string line;
    FormatAlphaLine(ItemKind::IFB, 7, &alpha, nullptr, nullptr, &description, DupFlag::MainAny, line, s, icom);
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
    // and A to D are hex digits. "\x02HOST" needs no split, as H is not one.
    EXPECT_EQ(line, "IFB\t007\t\x02" "ABCD\t" + desc);

    // Stored bytes show as the text code page's characters, a control byte
    // as "?" so it cannot shift a cell or pose as a mark.
    const CSystemAlpha accented = MakeAlpha("\xC9T\x02", "ABCDEF", "ABCDEFGH");
    CSystemDesc cafe;
    cafe.SetText("Caf\xE9 \x80");
    FormatAlphaLine(ItemKind::IFB, 7, &accented, nullptr, nullptr, &cafe, DupFlag::MainAny, line, s, icom);
    // Padding counts characters, not encoded bytes: the description shows 6 characters and gets 18
    // blanks to reach 24, though two of them take several bytes in UTF-8.
    EXPECT_EQ(line, "IFB\t007\t\x02\u00c9T? \tCaf\u00e9 \u20ac" + std::string(18, ' '));

    // Numbers above 1023 and items without alpha leave their columns empty.
    FormatAlphaLine(ItemKind::IFB, 2000, nullptr, nullptr, nullptr, nullptr, 0, line, s, icom);
    EXPECT_EQ(line, "IFB\t\t\t");

    s.allSizes = true;
    s.aliases = true;
    FormatAlphaLine(ItemKind::IFB, 7, &alpha, nullptr, nullptr, &description, DupFlag::Main6 | DupFlag::Alias4, line,
                    s, icom);
    // Each flag marks its own column: Main6 puts \x02 before the size 6 text, and Alias4 puts \x01
    // before the alias, leaving sizes 4 and 8 plain.
    EXPECT_EQ(line, "IFB\t007\tABCD\t\x02" "ABCDEF\tABCDEFGH\t\x01XY  \t" + desc);

    // Every size shown: three alias columns and no description.
    s.allAliasSizes = true;
    FormatAlphaLine(ItemKind::IFB, 7, &alpha, nullptr, nullptr, &description, DupFlag::Alias8, line, s, icom);
    // The description is passed but does not appear, and the line ends with the last alias,
    // without a closing tab.
    EXPECT_EQ(line, "IFB\t007\tABCD\tABCDEF\tABCDEFGH\tXY  \tABCDEF\t\x01" "ABCDEFGH");
}
