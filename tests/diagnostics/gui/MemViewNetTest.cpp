// The memory view against the intercom emulator over a pseudo-terminal: the
// request the operator's entry sends, the dump of the reply, scrolling,
// Escape and bad entries.

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "../../shell/gui/FrameNetFixture.h"
#include "ScriptedPrompt.h"
#include "diagnostics/MemoryDump.h"
#include "diagnostics/gui/MemView.h"
#include "gui/Screenshot.h"
#include "ui/gui/ScrollEdit.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The frame online with the emulator; the emulator answers memory requests
// with bytes 0, 1, 2 ... (as many as asked for, or replyLength when set)
// and records every request.
struct MemRig : FrameNetRig {
    explicit MemRig(const EmuHelloConfig& hello = {}) : FrameNetRig(hello)
    {
        emu.SetHandler(39, [this](EmuSetupStore&, const EmuFrame& request) {
            std::lock_guard guard(lock);
            requests.push_back(request.data);
            const size_t asked = request.data.size() == 8 ? request.data[7] : 0;
            const size_t length = replyLength >= 0 ? size_t(replyLength) : asked;
            Bytes reply(length);
            for (size_t i = 0; i < length; ++i)
                reply[i] = uint8_t(i);
            return EmuAnswer{reply};
        });
    }
    bool Up()
    {
        CurrentMemViewChoice() = MemViewChoice();
        return Start() && Online();
    }
    CMemView* OpenMemView()
    {
        frame->OnCommand(32848);
        return qobject_cast<CMemView*>(frame->ActiveView());
    }
    // The link has sent what the view asked for, so the view may ask again.
    bool Settled()
    {
        return PumpUntil([&] { return !frame->AreItemsRequested(); });
    }
    // Waits for a request with these 8 bytes.
    bool Requested(const Bytes& bytes)
    {
        return PumpUntil([&] {
            std::lock_guard guard(lock);
            return std::find(requests.begin(), requests.end(), bytes) != requests.end();
        });
    }
    void Choose(QComboBox* combo, int data)
    {
        const int index = combo->findData(data);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QApplication::processEvents();
    }
    void Type(CMemView& view, const char* text, Qt::Key end = Qt::Key_Return)
    {
        CZunEdit* edit = view.AddressEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, end);
        QApplication::processEvents();
    }
    // The edit holds the dump's lines (CR LF in the text become its line breaks).
    static QStringList Lines(CScrollEdit* edit) { return edit->toPlainText().split(QLatin1Char('\n')); }

    std::mutex lock;
    std::vector<Bytes> requests;
    std::atomic<int> replyLength{-1};
};

TEST(MemoryViewNet, WordAddressedCardCountsWords)
{
    ScriptedPrompt prompt;
    // An intercom with four card slots per frame: its I/O cards (other
    // than network audio cards) count 32-bit words. The family comes with
    // the intercom's hello.
    EmuHelloConfig hello;
    hello.numFrames = 1;
    hello.numCardSlots = 4;
    MemRig rig(hello);
    ASSERT_TRUE(rig.Up());
    ASSERT_EQ(CIntercom::Current().isDalvex, 1);
    CMemView* view = rig.OpenMemView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(rig.Settled());
    rig.Choose(view->TypeCombo(), int(kMemIOCard));
    EXPECT_EQ(view->AddressUnit(), 4);
    ASSERT_TRUE(rig.Settled());
    rig.Type(*view, "40");
    // Base 0x100 bytes; the link sends the word address 0x40 and 240 bytes.
    ASSERT_TRUE(rig.Requested({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xF0}));
    // The dump of the address typed, not the one shown before it.
    ASSERT_TRUE(rig.PumpUntil([&] {
        return MemRig::Lines(view->AddressColumn()).value(0) == QStringLiteral("0040") &&
               view->HexEdit()->toPlainText().startsWith(QStringLiteral("00 01"));
    }));
    const QStringList addresses = MemRig::Lines(view->AddressColumn());
    ASSERT_EQ(addresses.size(), 16);
    EXPECT_EQ(addresses[0], QStringLiteral("0040"));
    EXPECT_EQ(addresses[1], QStringLiteral("0044")) << "a line of 16 bytes is 4 words";
    EXPECT_EQ(view->AddressEdit()->text(), QStringLiteral("40"));
    // 240 bytes: the last line shows "--" and blanks.
    EXPECT_EQ(MemRig::Lines(view->HexEdit())[15],
              QStringLiteral("-- -- -- -- -- -- -- --  -- -- -- -- -- -- -- --"));
    EXPECT_EQ(MemRig::Lines(view->HexEdit())[14].left(23), QStringLiteral("E0 E1 E2 E3 E4 E5 E6 E7"));
    SaveScreenshot(*rig.frame, QStringLiteral("diagnostics_memory_view_words"));
}

TEST(MemoryViewNet, ByteAddressesScrollEscapeAndBadText)
{
    ScriptedPrompt prompt;
    MemRig rig;
    ASSERT_TRUE(rig.Up());
    CMemView* view = rig.OpenMemView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->AddressEdit()->text(), QStringLiteral("0000")) << "the first display shows four digits";
    EXPECT_EQ(view->MemType(), kMemMasterController);
    EXPECT_EQ(view->AddressUnit(), 1);
    ASSERT_TRUE(rig.Settled());
    rig.Type(*view, "100");
    // The master controller, instance 0: 255 bytes from 0x100.
    ASSERT_TRUE(rig.Requested({0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF}));
    // The dump of the address typed, not the one shown before it.
    ASSERT_TRUE(rig.PumpUntil([&] {
        return MemRig::Lines(view->AddressColumn()).value(0) == QStringLiteral("0100") &&
               view->HexEdit()->toPlainText().startsWith(QStringLiteral("00 01"));
    }));
    EXPECT_EQ(MemRig::Lines(view->AddressColumn())[1], QStringLiteral("0110"));
    const QString last = MemRig::Lines(view->HexEdit())[15];
    EXPECT_TRUE(last.endsWith(QStringLiteral("FE --"))) << last.toStdString();
    EXPECT_TRUE(MemRig::Lines(view->CharsEdit())[15].endsWith(QLatin1Char(' ')));

    // Page Down: the next 256 bytes; the entry keeps the committed address.
    ASSERT_TRUE(rig.Settled());
    view->HexEdit()->setFocus();
    QTest::keyClick(view->HexEdit(), Qt::Key_PageDown);
    ASSERT_TRUE(rig.Requested({0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0xFF}));
    EXPECT_EQ(view->AddressEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(CurrentMemViewChoice().base, 0x200u);
    EXPECT_EQ(CurrentMemViewChoice().address, 0x100u);

    // Escape after typing puts the committed address back ("%lx").
    ASSERT_TRUE(rig.Settled());
    CZunEdit* edit = view->AddressEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ABC"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("100"));

    // Text that is not a hexadecimal number: the message, the address back.
    rig.Type(*view, "12G4");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Please enter an integer.");
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    EXPECT_EQ(CurrentMemViewChoice().address, 0x100u);
}

// Each dump edit is as wide as its longest line in its own font, at every
// font size of the View menu: the last byte of a line shows whole.
TEST(MemoryViewNet, EveryDumpLineFitsItsEdit)
{
    constexpr int kFontSizeCommands[] = {32908, 32907, 32906, 32905}; // Small .. Extra Large
    ScriptedPrompt prompt;
    MemRig rig;
    ASSERT_TRUE(rig.Up());
    ASSERT_NE(rig.OpenMemView(), nullptr);
    rig.frame->resize(1400, 900);
    rig.frame->show();
    for (int command : kFontSizeCommands) {
        SCOPED_TRACE(command);
        rig.frame->OnCommand(command);
        auto* view = qobject_cast<CMemView*>(rig.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(rig.PumpUntil([&] { return view->HexEdit()->toPlainText().startsWith(QStringLiteral("00 01")); }));
        const std::pair<const char*, CScrollEdit*> edits[] = {
            {"addresses", view->AddressColumn()}, {"hex", view->HexEdit()}, {"characters", view->CharsEdit()}};
        for (const auto& [name, edit] : edits) {
            const QFontMetricsF metrics(edit->font());
            const qreal room = edit->viewport()->width() - 2 * edit->document()->documentMargin();
            qreal longest = 0;
            for (const QString& line : MemRig::Lines(edit))
                longest = std::max(longest, metrics.horizontalAdvance(line));
            EXPECT_GE(room, longest + edit->cursorWidth()) << name << ": " << MemRig::Lines(edit).value(0).toStdString();
        }
    }
}

// A reply shorter than the request: the bytes it did not carry show "--",
// never the bytes of an earlier reply.
TEST(MemoryViewNet, ShortReplyShowsMissingBytes)
{
    ScriptedPrompt prompt;
    MemRig rig;
    ASSERT_TRUE(rig.Up());
    CMemView* view = rig.OpenMemView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.m_deviceMemoryLength == 255; }));
    ASSERT_TRUE(rig.Settled());
    rig.replyLength = 20;
    rig.Type(*view, "10");
    ASSERT_TRUE(rig.Requested({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0xFF}));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.m_deviceMemoryLength == 20; }));
    ASSERT_TRUE(rig.PumpUntil([&] { return MemRig::Lines(view->HexEdit())[2].startsWith(QStringLiteral("--")); }));
    EXPECT_EQ(MemRig::Lines(view->HexEdit())[1], QStringLiteral("10 11 12 13 -- -- -- --  -- -- -- -- -- -- -- --"));
    EXPECT_EQ(MemRig::Lines(view->CharsEdit())[1].trimmed(), QStringLiteral("...."));
}

} // namespace
