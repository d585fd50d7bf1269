// The menus of the status, version, link and trunk inspection views, told
// by an owner: the page, the selected rows and the detail box decide the
// items, with the LUMO cards of the document and the download preferences.

#include <gtest/gtest.h>

#include "AlphaFrameRig.h"
#include "ContextMenuTestSupport.h"
#include "diagnostics/LUMOCard.h"
#include "resources/gui/DiagViewMenus.h"

namespace {

// Stands in for a view, with its answers held in plain fields that a test sets before it builds a
// menu. The current row is the first selected one, or -1 when nothing is selected, so the two
// answers cannot disagree. It only refers to the document, which must outlive it.
struct DiagOwner : DiagMenuOwner {
    explicit DiagOwner(const CMEROeditDoc& d) : doc(d) {}
    const CMEROeditDoc& Document() const override { return doc; }
    int CurrentRowKey() const override { return rows.empty() ? -1 : rows.front(); }
    int CurrentPage() const override { return page; }
    std::vector<int> SelectedRowKeys() const override { return rows; }
    bool IsDetailBoxTicked() const override { return ticked; }

    const CMEROeditDoc& doc;
    int page = 2;
    std::vector<int> rows;
    bool ticked = false;
};

// Returns -1 for a missing item, which stays distinct from the id 0 that an information line
// carries.
int IdOf(const CContextMenu& menu, const std::string& text)
{
    const ContextMenuItem* item = FindMenuItem(menu.Items(), text);
    return item ? item->id : -1;
}

using Items = std::vector<std::string>;

// An intercom of 16 ports whose first card may be a LUMO card.
struct DiagMenus : ::testing::Test {
    DiagMenus()
        : rig(16, [](CIntercom& icom) {
              icom.SetCapability(63, true);
              icom.SetCapability(65, true);
          })
    {
    }

    // Makes the card of a port a LUMO card and sets the port's channel.
    void SetLUMOChannel(int port, int settingA, int settingB)
    {
        const CIntercom& icom = CIntercom::Current();
        // portSlot counts from 0 while the card table and GetLUMOCardConfig are addressed from 1,
        // so a port in slot 0 uses entry 1.
        const int slot = icom.portSlot[size_t(port)] + 1;
        rig.doc.m_cardTable[size_t(slot)].cardType = 5;
        rig.doc.m_cardTable[size_t(slot)].channels = LUMOCardConfig::kChannels;
        LUMOCardConfig* config = rig.doc.GetLUMOCardConfig(slot, 1);
        // Inside a helper this ASSERT leaves only the helper. The test goes on, but is marked as
        // failed.
        ASSERT_NE(config, nullptr);
        // The channel is the port's place on its own card. Both settings are written at that
        // index, so several ports of one card can be set one after another without overwriting
        // each other.
        const int channel = icom.ChannelOfPort(port);
        config->deviceType[size_t(channel)] = uint8_t(settingA);
        config->deviceChannel[size_t(channel)] = uint8_t(settingB);
    }

    // The items of a menu built for a page, its selected rows and box 1958.
    template <class Menu>
    std::vector<std::string> Built(int page, const std::vector<int>& rows, bool ticked)
    {
        // The three values stay in the shared owner after the call, so a menu that a test builds
        // by hand afterwards sees the page, rows and tick of the last call.
        owner.page = page;
        owner.rows = rows;
        owner.ticked = ticked;
        Menu menu(owner);
        menu.BuildMenu();
        return MenuTexts(menu.Items());
    }

    // The rig must stay above the owner: members are initialised in the order they are declared,
    // and the owner takes a reference to the rig's document.
    AlphaFrameRig rig;
    DiagOwner owner{rig.doc};
};

// The page is left at its default of 2, where row keys are ports counted from 0.
TEST_F(DiagMenus, StatusMenuOfOnePortNamesItsCardPlace)
{
    const CIntercom& icom = CIntercom::Current();
    owner.rows = {9};
    CStatusViewMenu menu(owner);
    menu.BuildMenu();
    EXPECT_EQ(MenuTexts(menu.Items()), (Items{"&Info", "-", "&Clear errors...", "&Download firmware..."}));
    const int slot = icom.portSlot[9];
    // The expected lines are worked out from the intercom's own layout, each with 1 added because
    // the menu counts from 1 and the intercom from 0.
    EXPECT_EQ(MenuTexts(FindMenuItem(menu.Items(), "&Info")->children),
              (Items{"Panel ID:\t" + std::to_string(icom.ChannelOfPort(9) + 1),
                     "Frame:\t" + std::to_string(icom.FrameOfSlot(slot) + 1),
                     "Slot:\t" + std::to_string(icom.SlotInFrame(slot) + 1)}));
    EXPECT_EQ(IdOf(menu, "&Clear errors..."), DiagMenuCmd::kClearErrors);
    EXPECT_EQ(IdOf(menu, "&Download firmware..."), DiagMenuCmd::kDownloadFirmware);
}

TEST_F(DiagMenus, StatusMenuOffersLUMODownloadOnlyForOneKindOfChannel)
{
    // Setting A tells the kinds apart: 1 for LUMO-1 and 2 for LUMO-IO. Ports 0 and 3 are alike, 1
    // and 4 differ only in setting B, and port 2 is a LUMO-1 channel whose setting B is not 0.
    SetLUMOChannel(0, 1, 0);
    SetLUMOChannel(1, 2, 0);
    SetLUMOChannel(2, 1, 3);
    SetLUMOChannel(3, 1, 0);
    SetLUMOChannel(4, 2, 5);
    struct Case {
        std::vector<int> rows;
        std::string item; // empty: no LUMO download item
    };
    const Case cases[] = {
        {{0, 3}, "Download LUMO-1..."},
        {{1, 4}, "Download LUMO-IO..."}, // setting B does not matter for LUMO-IO
        {{0, 1}, ""},                    // settings A differ
        {{0, 2}, ""},                    // a LUMO-1 channel with setting B
        {{0, 9}, ""},                    // port 9 is not on a LUMO card
    };
    for (const Case& c : cases) {
        owner.rows = c.rows;
        CStatusViewMenu menu(owner);
        menu.BuildMenu();
        const ContextMenuItem* lumo1 = FindMenuItem(menu.Items(), "Download LUMO-1...");
        const ContextMenuItem* lumoIO = FindMenuItem(menu.Items(), "Download LUMO-IO...");
        SCOPED_TRACE(::testing::PrintToString(c.rows));
        // Both items are compared in every case, so a named item must appear without the other,
        // and an empty name means that neither may appear.
        EXPECT_EQ(lumo1 != nullptr, c.item == "Download LUMO-1...");
        EXPECT_EQ(lumoIO != nullptr, c.item == "Download LUMO-IO...");
        if (lumo1) {
            EXPECT_EQ(lumo1->id, DiagMenuCmd::kDownloadLUMO1);
        }
        if (lumoIO) {
            EXPECT_EQ(lumoIO->id, DiagMenuCmd::kDownloadLUMOIO);
        }
    }
}

TEST_F(DiagMenus, StatusMenuCardPageAndPagesWithoutDownloads)
{
    SetLUMOChannel(0, 1, 0);
    // On page 1 the rows are cards, not ports, and the row key is the slot counted from 0. The
    // next key is a card that was not made a LUMO card.
    const int lumoRow = CIntercom::Current().portSlot[0];
    const int otherRow = lumoRow + 1;
    struct Case {
        int page;
        std::vector<int> rows;
        bool ticked;
        Items items;
    };
    // On page 1 a single other card in the selection is enough to remove the firmware download and
    // the LUMO dialogs, while an empty selection keeps the download but has no LUMO dialogs.
    const Case cases[] = {
        {1, {lumoRow}, false,
         {"&Clear errors...", "&Download firmware...", "-", "LUMO Configuration", "LUMO Connection Status"}},
        {1, {otherRow}, false, {"&Clear errors..."}}, // a card that is not a LUMO card takes no firmware here
        {1, {lumoRow, otherRow}, false, {"&Clear errors..."}},
        {1, {}, false, {"&Clear errors...", "&Download firmware..."}},
        {3, {lumoRow}, false, {"&Clear errors..."}},
        {5, {}, false, {"&Clear errors..."}},
        {8, {}, false, {"&Clear errors..."}},
        {9, {}, false, {"&Clear errors..."}},
        {10, {}, false, {"&Clear errors..."}},
        {12, {}, false, {"&Clear errors..."}},
        {4, {}, true, {"&Clear errors...", "&Download firmware..."}}, // the box counts on page 2 only
        {2, {}, true, {"&Clear errors...", "&Download firmware...", "-", "Remove \"Trunk Port\" status"}},
    };
    // The trunk port item needs this capability as well as page 2 and the ticked box, so it is on
    // for the whole table.
    CIntercom::Current().SetCapability(80, true);
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        EXPECT_EQ(Built<CStatusViewMenu>(c.page, c.rows, c.ticked), c.items);
    }
    // The owner still holds the last case of the table: page 2, no rows, box ticked. That is the
    // state in which the trunk port item is offered.
    CStatusViewMenu menu(owner);
    menu.BuildMenu();
    EXPECT_EQ(IdOf(menu, "Remove \"Trunk Port\" status"), DiagMenuCmd::kRemoveTrunkPort);

    // Without capability 80 the box offers nothing; the LUMO dialogs go to the frame.
    CIntercom::Current().SetCapability(80, false);
    // Nothing in the owner has changed since the menu before, so capability 80 alone accounts for
    // the missing item.
    CStatusViewMenu without(owner);
    without.BuildMenu();
    EXPECT_EQ(FindMenuItem(without.Items(), "Remove \"Trunk Port\" status"), nullptr);
    owner.page = 1;
    owner.rows = {lumoRow};
    CStatusViewMenu card(owner);
    card.BuildMenu();
    EXPECT_EQ(IdOf(card, "LUMO Configuration"), DiagMenuCmd::kLUMOConfiguration);
    EXPECT_EQ(IdOf(card, "LUMO Connection Status"), DiagMenuCmd::kLUMOConnectionStatus);
}

TEST_F(DiagMenus, VersionMenuGroupsAndPreferences)
{
    // Ports 0 and 1 both become LUMO-IO channels, so selecting the two together is a selection of
    // one kind.
    SetLUMOChannel(0, 2, 0);
    SetLUMOChannel(1, 2, 0);
    const int lumoRow = CIntercom::Current().portSlot[0];
    AdvancedPreferences& prefs = CurrentPreferences().advanced;
    struct Case {
        int page;
        std::vector<int> rows;
        bool ticked, allowDownload, allowIO;
        Items items;
    };
    // On page 2 the box chooses which download is meant. Ports 0 and 1 with the box ticked ask for
    // LUMO-IO, which needs its own preference; unticked they get the ordinary firmware download. A
    // separator appears only between two groups that both have items: on page 1 without the
    // download preference, the LUMO dialogs stand alone with no line above them.
    const Case cases[] = {
        {2, {0, 1}, true, true, false, {}}, // LUMO-IO channels without the LUMO-IO preference
        {2, {0, 1}, true, true, true, {"Download LUMO-IO..."}},
        {2, {0, 1}, false, true, false, {"&Download firmware..."}},
        {2, {0}, true, true, false, {"&Info"}}, // one port: its information, no separator before nothing
        {2, {0}, false, true, false, {"&Info", "-", "&Download firmware..."}},
        {1, {lumoRow}, false, true, false,
         {"&Download firmware...", "-", "LUMO Configuration", "LUMO Connection Status"}},
        {1, {lumoRow}, false, false, false, {"LUMO Configuration", "LUMO Connection Status"}},
        {3, {}, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " rows " + ::testing::PrintToString(c.rows));
        // Both preferences are set on every pass before the menu is built, so no case depends on
        // the one before it.
        prefs.AllowFirmwareDownload = c.allowDownload;
        prefs.AllowLUMOIODownload = c.allowIO;
        EXPECT_EQ(Built<CVersionViewMenu>(c.page, c.rows, c.ticked), c.items);
    }
}

TEST_F(DiagMenus, LinkMenuIsEmptyWithoutTheDownloadPreference)
{
    // Built while the download preference is still on, to show that this one item is all the menu
    // ever holds here.
    CKLBViewMenu allowed(owner);
    allowed.BuildMenu();
    EXPECT_EQ(MenuTexts(allowed.Items()), (Items{"&Download firmware..."}));
    EXPECT_EQ(IdOf(allowed, "&Download firmware..."), DiagMenuCmd::kDownloadFirmware);
    CurrentPreferences().advanced.AllowFirmwareDownload = false;
    CKLBViewMenu refused(owner);
    refused.BuildMenu();
    // With its only item refused the menu is empty, and an empty menu must also report that it has
    // no popup to show.
    EXPECT_TRUE(refused.IsEmpty());
    EXPECT_FALSE(refused.HasPopup());
}

TEST_F(DiagMenus, TrunkMenusNameThePortAndOpenItsViews)
{
    // Alphas are addressed by port number from 1 and rows by key from 0, so port 5 here and row
    // key 4 below are the same port.
    rig.SetAlpha(0, 5, 0, "CAM5");
    owner.rows = {4};
    CTrunkInspectViewMenu list(owner);
    list.BuildMenu();
    EXPECT_EQ(MenuTexts(list.Items()), (Items{"&Info", "-", "Go to &Keypanel", "Go to &Crosspoint view"}));
    // These are the ids that the navigation table gives to port rows of a list.
    EXPECT_EQ(IdOf(list, "Go to &Keypanel"), 20027);
    EXPECT_EQ(IdOf(list, "Go to &Crosspoint view"), 20030);
    const std::vector<std::string> lines = MenuTexts(FindMenuItem(list.Items(), "&Info")->children);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("CAM5"), std::string::npos) << lines.front();

    CTrunkPortMenu port(rig.doc);
    // This menu takes its port from an assignment instead of a selected row, and the port number
    // in it counts from 1: the 5 is the port named CAM5 above.
    port.assignment = KeyAssn{0, 5, 0};
    port.BuildMenu();
    EXPECT_EQ(MenuTexts(port.Items()), (Items{"&Info", "-", "Go to &Keypanel", "Go to &Crosspoint view"}));
    // The texts equal those of the list's menu but the commands are the trunk port's own, so
    // comparing texts alone would not tell the two menus apart.
    EXPECT_EQ(IdOf(port, "Go to &Keypanel"), DiagMenuCmd::kTrunkPortKeypanel);
    EXPECT_EQ(IdOf(port, "Go to &Crosspoint view"), DiagMenuCmd::kTrunkPortXptView);
    const std::vector<std::string> portLines = MenuTexts(FindMenuItem(port.Items(), "&Info")->children);
    ASSERT_EQ(portLines.size(), 2u) << "a local port has its description line";
    EXPECT_NE(portLines.front().find("CAM5"), std::string::npos);

    // A port of another matrix has no description line.
    CTrunkPortMenu remote(rig.doc);
    // Only the last value differs from the assignment above, 2 instead of 0, and that is what
    // makes the port belong to another matrix.
    remote.assignment = KeyAssn{0, 5, 2};
    remote.BuildMenu();
    EXPECT_EQ(FindMenuItem(remote.Items(), "&Info")->children.size(), 1u);
}

} // namespace
