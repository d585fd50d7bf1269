#pragma once
// A private settings file for the profile helpers, a current intercom profile
// named "Studio", and the program-wide description, gain table and alpha
// preferences put back as they were after each test.

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "platform/Profile.h"

class SetupFixture : public ::testing::Test {
protected:
    SetupFixture()
        : m_registry(m_dir.File("settings.reg")),
          m_intercomName(CurrentIntercomName()),
          m_current(CIntercom::Current()),
          m_table(CXptGainTable::Current()),
          m_prefs(CurrentAlphaPreferences())
    {
        SetProfileRegistry(&m_registry);
        SetCurrentIntercom("Studio");
    }
    ~SetupFixture() override
    {
        SetProfileRegistry(nullptr);
        SetCurrentIntercom(m_intercomName);
        CIntercom::Current() = m_current;
        CXptGainTable::Current() = m_table;
        CurrentAlphaPreferences() = m_prefs;
    }

    Registry& Reg() { return m_registry; }
    const std::string& FilePath() const { return m_registry.FilePath(); }
    // Full settings path of a section of the "Studio" profile.
    static std::string Path(const std::string& section)
    {
        return std::string(kProfileRoot) + "\\Intercoms\\Studio\\" + section;
    }
    void SetInt(const std::string& section, const char* name, int32_t value)
    {
        m_registry.SetInt(Path(section), name, value);
    }
    void SetString(const std::string& section, const char* name, const char* text)
    {
        m_registry.SetString(Path(section), name, text);
    }

private:
    TempDir m_dir;
    Registry m_registry;
    std::string m_intercomName;
    CIntercom m_current;
    CXptGainTable m_table;
    AlphaPreferences m_prefs;
};

// Checks that the layout of a description stays inside its tables and is
// consistent with itself, whatever the description holds.
inline void ExpectLayoutWithinBounds(const CIntercom& icom)
{
    EXPECT_GE(icom.FrameCount(), 1);
    EXPECT_LE(icom.FrameCount(), kMaxFrames);
    EXPECT_LE(icom.reservedSlotCount, kMaxSlots);
    EXPECT_LE(int(icom.reservedSlotsPerFrame), int(icom.SlotsPerFrame()));
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        EXPECT_LE(icom.slotChannels[size_t(slot)], kChannelsPerSlot);
        for (int c = 0; c < icom.slotChannels[size_t(slot)]; ++c) {
            const uint16_t port = icom.slotChannelPort[size_t(slot)][size_t(c)];
            ASSERT_LT(port, kMaxPorts);
            EXPECT_EQ(icom.portSlot[port], slot);
            EXPECT_EQ(icom.portChannel[port], c);
        }
    }
    for (int kind = -1; kind <= 80; ++kind)
        icom.GetMaxCount(kind);
    for (int slot : {0, 1, 17, 135, 1000})
        EXPECT_GE(icom.SlotInFrame(slot) + icom.FrameOfSlot(slot), 0);
    for (int port : {-1, 0, 13, 1023, 1024, 5000})
        EXPECT_GE(icom.ChannelOfPort(port), 0);
}
