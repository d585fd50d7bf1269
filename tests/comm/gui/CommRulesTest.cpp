// The decisions behind the communications and transfer windows, as tables.

#include <gtest/gtest.h>

#include "comm/CommSettingsRules.h"
#include "comm/TransferResultTexts.h"

namespace {

// The type text decides when it is not empty; the port text chooses the link only when the type is
// empty. Case does not matter in either. A port text of NET or USB names no serial port, so COM1
// is shown in its place.
TEST(CommSettingsRules, StoredTextsChooseTheLink)
{
    struct Case {
        const char* name;
        const char *type, *port, *partner, *toPartner;
        int mode;
        const char* shownPort;
        bool connectToPartner;
    };
    const Case cases[] = {
        {"empty type, port NET", "", "NET", "", "N", kCommModeNetwork, "COM1", false},
        {"empty type, port net in any case", "", "net", "", "N", kCommModeNetwork, "COM1", false},
        {"empty type, port USB", "", "USB", "", "N", kCommModeUsb, "COM1", false},
        {"empty type, serial port", "", "COM3", "", "N", kCommModeSerial, "COM3", false},
        {"empty type, NUL port", "", "nul", "", "N", kCommModeSerial, "NUL", false},
        {"type NUL makes the port NUL", "NUL", "COM2", "", "N", kCommModeSerial, "NUL", false},
        {"type NET keeps a real port", "NET", "COM2", "", "N", kCommModeNetwork, "COM2", false},
        {"type USB", "usb", "COM1", "", "N", kCommModeUsb, "COM1", false},
        {"type SERIAL", "SERIAL", "COM4", "", "N", kCommModeSerial, "COM4", false},
        {"a device path stays the port", "SERIAL", "/dev/ttyUSB0", "", "N", kCommModeSerial, "/dev/ttyUSB0", false},
        {"a pseudo-terminal stays the port", "", "/dev/pts/7", "", "N", kCommModeSerial, "/dev/pts/7", false},
        {"partner known and answered last", "NET", "COM1", "10.0.0.2", "Y", kCommModeNetwork, "COM1", true},
        {"no partner: flag cleared", "NET", "COM1", "", "Y", kCommModeNetwork, "COM1", false},
        {"forgotten partner: flag cleared", "NET", "COM1", "0.0.0.0", "Y", kCommModeNetwork, "COM1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = InterpretConnectionSettings(c.type, c.port, "19200", "10.0.0.1", c.partner, c.toPartner);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.comPort, c.shownPort);
        EXPECT_EQ(s.baudRate, 19200);
        EXPECT_EQ(s.connectToPartner, c.connectToPartner);
    }
}

// A NUL port matters only in serial mode, where it turns the stored type into NUL and asks for
// confirmation. With USB chosen the same port changes nothing.
TEST(CommSettingsRules, StoredConnectionType)
{
    struct Case {
        int mode;
        const char* port;
        const char* type;
        bool confirm;
    };
    const Case cases[] = {
        {kCommModeSerial, "COM1", "SERIAL", false}, {kCommModeSerial, "nul", "NUL", true},
        {kCommModeSerial, "/dev/pts/3", "SERIAL", false}, {kCommModeUsb, "NUL", "USB", false},
        {kCommModeNetwork, "COM1", "NET", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(ConnectionTypeText(c.mode, c.port), c.type);
        EXPECT_EQ(NeedsNulConfirmation(c.mode, c.port), c.confirm);
    }
}

TEST(CommSettingsRules, PortAndSpeedEntries)
{
    using E = std::vector<CommComboEntry>;
    // The stored port comes first in its own spelling, and the remaining ports of COM1 to COM4
    // follow in order. The comparison ignores case, so com3 replaces COM3 and the list keeps four
    // entries. A port outside the four, such as COM9 or a device path, makes a fifth.
    EXPECT_EQ(PortEntries("COM1"), (E{{"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}}));
    EXPECT_EQ(PortEntries("com3"), (E{{"com3", 3}, {"COM1", 1}, {"COM2", 2}, {"COM4", 4}}));
    EXPECT_EQ(PortEntries("/dev/pts/5"),
              (E{{"/dev/pts/5", 0}, {"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}}));
    EXPECT_EQ(PortEntries("COM9").size(), 5u);
    EXPECT_EQ(BaudEntryIndex(9600), 0);
    EXPECT_EQ(BaudEntryIndex(19200), 1);
    EXPECT_EQ(BaudEntryIndex(38400), 2);
    // A rate that is not offered gives -1, which selects nothing in a combo box.
    EXPECT_EQ(BaudEntryIndex(57600), -1);
    EXPECT_EQ(PartnerText(""), "n/a");
    EXPECT_EQ(PartnerText("0.0.0.0"), "n/a");
    EXPECT_EQ(PartnerText("10.1.1.2"), "10.1.1.2");
}

TEST(CommSettingsRules, AuxiliaryPorts)
{
    struct Case {
        const char* name;
        // The first number holds the protocols as bits, 1 for the first, 2 for the second and 3
        // for both. The second is the index of the rate, with -1 for none.
        AuxPortSetting before;
        int chosen;
        AuxPortSetting after;
    };
    // The two numbers are kept in step: no protocol goes with no rate. So disabling turns {3, 1}
    // into {0, -1}, and choosing rate 2 from {0, -1} must turn a protocol on, giving {1, 2}.
    const Case cases[] = {
        {"disabled clears both protocols", {3, 1}, -1, {0, -1}},
        {"a rate with no protocol turns the first on", {0, -1}, 2, {1, 2}},
        {"a rate keeps the chosen protocols", {2, 0}, 1, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseAuxBaud(c.before, c.chosen), c.after);
    }
    // A stored rate is not shown while both protocols are off, nor when its index lies outside the
    // list, as 7 does.
    EXPECT_EQ(AuxShownBaudIndex({0, 2}), -1);
    EXPECT_EQ(AuxShownBaudIndex({1, 2}), 2);
    EXPECT_EQ(AuxShownBaudIndex({1, 7}), -1);
    // Without a protocol the rates are ignored. With one, the third argument is the rate, and when
    // it is -1 the fourth takes its place: (false, true, -1, 0) gives {2, 0}.
    EXPECT_EQ(PendingAuxPort(false, false, 2, 2), (AuxPortSetting{0, -1}));
    EXPECT_EQ(PendingAuxPort(true, true, 1, 2), (AuxPortSetting{3, 1}));
    EXPECT_EQ(PendingAuxPort(false, true, -1, 0), (AuxPortSetting{2, 0}));
    // Available only when the first two conditions hold and neither of the last two does; each
    // line below breaks one of them.
    EXPECT_TRUE(IsAdvancedAvailable(true, true, false, false));
    EXPECT_FALSE(IsAdvancedAvailable(false, true, false, false));
    EXPECT_FALSE(IsAdvancedAvailable(true, false, false, false));
    EXPECT_FALSE(IsAdvancedAvailable(true, true, true, false));
    EXPECT_FALSE(IsAdvancedAvailable(true, true, false, true));
}

TEST(TransferResultTexts, StatusAndResults)
{
    EXPECT_EQ(TransferStatusText(4789), "FAILED:  exclusive control denied");
    // The line break at the end belongs to the text and is compared too.
    EXPECT_EQ(TransferStatusText(4790), "FAILED:  unexpected response\n");
    EXPECT_EQ(TransferStatusText(0), "FAILED:  reason unknown");
    EXPECT_EQ(TransferStatusText(123456), "FAILED:  reason unknown");
    EXPECT_EQ(TransferStatusText(4786), "Aborting...");

    struct Case {
        ModifyAssnsKind kind;
        bool stopped;
        // The counts must hold more than 16 bits, as the case of 70000 assignments shows.
        uint32_t assignments, panels;
        const char* text;
    };
    // A stopped transfer and a count of 0 assignments give the same sentence, whatever the number
    // of panels. There is no singular form, so one assignment reads "1 key assignments on 1
    // panels".
    const Case cases[] = {
        {ModifyAssnsKind::Clear, false, 12, 3, "12 key assignments on 3 panels were cleared."},
        {ModifyAssnsKind::Clear, false, 0, 3, "No key assignments were cleared."},
        {ModifyAssnsKind::Clear, true, 12, 3, "No key assignments were cleared."},
        {ModifyAssnsKind::Replace, false, 1, 1, "1 key assignments on 1 panels were replaced."},
        {ModifyAssnsKind::Replace, false, 70000, 1024, "70000 key assignments on 1024 panels were replaced."},
        {ModifyAssnsKind::Replace, true, 5, 2, "No key assignments were replaced."},
        {ModifyAssnsKind::Replace, false, 0, 0, "No key assignments were replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ModifyAssnsResultText(c.kind, c.stopped, c.assignments, c.panels), c.text);
    }
}

} // namespace
