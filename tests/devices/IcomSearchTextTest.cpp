/*
 * Checks how an intercom's answer to a search becomes display texts and whether that intercom may
 * be chosen. Both take the same CIcomSearchResult, and the shown type text does not settle the
 * choice: types 0 and 77 read alike, yet only 77 may be chosen. Each detail text ends in one added
 * blank, even when its value is empty.
 */
#include <gtest/gtest.h>

#include "devices/IcomSearchText.h"

namespace {
CIcomSearchResult SearchAnswer(int type, bool active, uint32_t partner)
{
    CIcomSearchResult r;
    r.m_nDeviceType = type;
    r.m_bActive = active;
    r.m_nAvailable = 65535;
    r.m_nTotal = 12;
    r.m_nAddress = 0xC0A80A05;
    r.m_nPartnerAddress = partner;
    r.m_strName = "STU1";
    r.m_strDescription = "Studio";
    return r;
}
} // namespace

// Which answers may be chosen, and the texts shown for them.
TEST(IcomSearchText, DetailsAndChoice)
{
    struct Case {
        const char* name;
        CIcomSearchResult result;
        const char* type;
        const char* status;
        const char* partner;
        // Needs an active intercom whose type is neither 0 nor 1.
        bool choosable;
    };
    const Case cases[] = {
        {"active dalvex", SearchAnswer(2, true, 0xC0A80A06), "Dalvex Intercom ", "Active ", "192.168.10.6 ", true},
        {"active nvq, no partner", SearchAnswer(3, true, 0), "NVQ-e System Controller ", "Active ", " ", true},
        {"standby", SearchAnswer(2, false, 0), "Dalvex Intercom ", "Standby ", " ", false},
        {"active type 1", SearchAnswer(1, true, 0), "QR-2000 ", "Active ", " ", false},
        {"active type 0", SearchAnswer(0, true, 0), "Unknown device type ", "Active ", " ", false},
        {"active unknown type", SearchAnswer(77, true, 0), "Unknown device type ", "Active ", " ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IcomSearchDetails d = IcomSearchDetailTexts(c.result);
        EXPECT_EQ(d.name, "STU1 ");
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.address, "192.168.10.5 ");
        EXPECT_EQ(d.partner, c.partner);
        // The available count is shown as received, even above the total of 12.
        EXPECT_EQ(d.connections, "65535/12 Available ");
        EXPECT_EQ(d.description, "Studio ");
        EXPECT_EQ(IsChoosableIcom(c.result), c.choosable);
    }
    // The peer's name and description lose their control characters.
    CIcomSearchResult odd = SearchAnswer(2, true, 0);
    odd.m_strName = "ST\nU1";
    // Tab, escape and 0x7f each become one blank while the printable [1m stays; the second blank
    // at the end is the one added to each text.
    odd.m_strDescription = "Stu\tdio\x1b[1m\x7f";
    const IcomSearchDetails d = IcomSearchDetailTexts(odd);
    EXPECT_EQ(d.name, "ST U1 ");
    EXPECT_EQ(d.description, "Stu dio [1m  ");
}
