#include <gtest/gtest.h>

#include <array>

#include "FakeRights.h"
#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "icom/Intercom.h"

namespace {

using Record = std::array<uint8_t, CPXB16::kRecordSize>;

} // namespace

TEST(PXB16, RecordLayout)
{
    const CIntercom icom;
    CPXB16 unit;
    unit.ethernet = 1;
    unit.address = 0x0A000005; // 10.0.0.5
    Record out;
    out.fill(0xEE);
    ASSERT_TRUE(unit.Encode(out, 0, 0, icom));
    EXPECT_EQ(out, (Record{0x01, 0x0A, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}));

    // Any non-zero flag byte counts as set and is written back as 1; the
    // reserved bytes are ignored.
    CPXB16 read;
    EXPECT_EQ(read.Decode(Record{0x12, 0xC0, 0xA8, 0x00, 0x07, 0xFF, 0xFF, 0xFF}, 0, ItemKind::PXB16, 1, 0, 0, icom),
              1);
    EXPECT_NE(read.ethernet, 0);
    EXPECT_EQ(read.address, 0xC0A80007u);
    EXPECT_EQ(read.IsModified(0), 0);
    ASSERT_TRUE(read.Encode(out, 0, 0, icom));
    EXPECT_EQ(out, (Record{0x01, 0xC0, 0xA8, 0x00, 0x07, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(read.Encode(std::span<uint8_t>(out).first(7), 0, 0, icom));
    EXPECT_EQ(read.Decode(std::span<const uint8_t>(out).first(7), 0, ItemKind::PXB16, 1, 0, 0, icom),
              kDecodeShortRecord);
}

TEST(PXB16, EditsNeedTheGPIORight)
{
    const CIntercom icom;
    const Record record{0x01, 0x0A, 0x00, 0x00, 0x05, 0, 0, 0};
    FakeRights rights;
    rights.Withhold("GPIO.Configuration");
    CPXB16 unit;
    EXPECT_EQ(unit.Decode(record, 0, ItemKind::PXB16, 1, 0, 1, icom), 0);
    EXPECT_EQ(unit.address, 0u);
    EXPECT_EQ(unit.ethernetChanged + unit.addressChanged, 0);
    EXPECT_EQ(unit.IsModified(0), 0);
    // A peek without the right reads the address but leaves the flag.
    EXPECT_EQ(unit.Decode(record, 0, ItemKind::PXB16, 1, 1, 0, icom), 1);
    EXPECT_EQ(unit.ethernet, 0);
    EXPECT_EQ(unit.address, 0x0A000005u);

    rights.Grant("GPIO.Configuration");
    CPXB16 edited;
    EXPECT_EQ(edited.Decode(record, 0, ItemKind::PXB16, 1, 0, 1, icom), 1);
    EXPECT_EQ(edited.ethernetChanged, 1);
    EXPECT_EQ(edited.addressChanged, 1);
    EXPECT_NE(edited.IsModified(0), 0);
    edited.ClearChanges();
    EXPECT_EQ(edited.ethernetChanged + edited.addressChanged, 0);
    EXPECT_EQ(edited.IsModified(0), 0);
}

TEST(PXB16, RestrictedWhileNoUserIsLoaded)
{
    // Restrictions in force without a loaded user lock the units even though
    // no right is refused by name.
    const CIntercom icom;
    FakeRights rights;
    rights.loaded = false;
    CPXB16 unit;
    unit.address = 0x0A000001;
    const std::array<uint8_t, CPXB16::kRecordSize> record{1, 0x0A, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(unit.Decode(record, 0, ItemKind::PXB16, 1, 0, 1, icom), 0);
    EXPECT_EQ(unit.address, 0x0A000001u);
    EXPECT_EQ(unit.ethernetChanged + unit.addressChanged, 0);
    // A peek leaves the flag alone but takes the address.
    EXPECT_EQ(unit.Decode(record, 0, ItemKind::PXB16, 1, 1, 0, icom), 1);
    EXPECT_EQ(unit.ethernet, 0);
    EXPECT_EQ(unit.address, 0x0A000009u);
}
