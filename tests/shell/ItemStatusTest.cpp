/*
 * Checks the texts that the status bar shows for a selected item: matrix, kind, number or alpha,
 * and the prompt. A fixture gives the test a new document and a reset global intercom.
 * Descriptions, alphas and comments are stored first, and then a table of items is turned into
 * texts by BuildItemStatusTexts.
 */
#include <gtest/gtest.h>

#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "resources/UPLStatement.h"
#include "icom/Intercom.h"
#include "shell/ItemStatus.h"

namespace {

class ItemStatus : public ::testing::Test {
protected:
    // The copy is taken in the initializer list, before the body resets the shared intercom.
    ItemStatus() : m_saved(CIntercom::Current())
    {
        CIntercom::Current() = CIntercom();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
    }
    // Puts the shared intercom back, so that tests run later in the same program see it unchanged.
    ~ItemStatus() override { CIntercom::Current() = m_saved; }

    ItemStatusTexts Texts(KeyAssn item, bool helpRestricted = false)
    {
        return BuildItemStatusTexts(&doc, CIntercom::Current(), item, helpRestricted);
    }

    CIntercom m_saved;
    CMEROeditDoc doc;
};

TEST_F(ItemStatus, PanesByItem)
{
    CSystemDesc* description = doc.FindDescObject(7, 0);
    ASSERT_NE(description, nullptr);
    // Eighteen characters; the pane shows them filled up to 24 with blanks.
    description->SetText("Studio A presenter");
    doc.FindAlphaObject(6, 2, 0, 0)->SetText("TALK", 4, 0, 1);
    CUPLStatement* statement = doc.m_uplStatements.Get(3);
    ASSERT_NE(statement, nullptr);
    // Replaces nine characters by nine, which keeps the length of the comment.
    statement->comment.replace(0, 9, "Mute all ");
    // Stored texts in the text code page show as its characters.
    doc.FindDescObject(8, 0)->SetText("Caf\xE9 desk \xE9");
    doc.FindAlphaObject(6, 3, 0, 0)->SetText("\xC9T\xC9", 4, 0, 1);
    // The literal is split because the b would otherwise be read as part of the hex escape.
    doc.m_uplStatements.Get(5)->comment.replace(0, 5, "\xDC" "ber ");

    struct Case {
        const char* name;
        KeyAssn item;
        bool helpRestricted;
        ItemStatusTexts expected;
    };
    // An item is kind, number and matrix: {0, 7, 3} is port 7 of matrix 3. It keeps the prompt
    // although the local port 7 has a description.
    const Case cases[] = {
        {"local port without description", {0, 5, 0}, false, {"LOCL", "PP", "005", "For Help, press F1"}},
        {"help restricted", {0, 5, 0}, true, {"LOCL", "PP", "005", ""}},
        {"described port", {0, 7, 0}, false, {"LOCL", "PP", "007", "Studio A presenter      "}},
        {"port of a trunked matrix keeps the prompt", {0, 7, 3}, false, {"MX03", "PP", "007", "For Help, press F1"}},
        {"special function by its alpha", {6, 2, 0}, false, {"LOCL", "SF", "TALK", "For Help, press F1"}},
        {"description in the code page", {0, 8, 0}, false,
         {"LOCL", "PP", "008", "Caf\u00e9 desk \u00e9" + std::string(13, ' ')}},
        {"alpha in the code page", {6, 3, 0}, false, {"LOCL", "SF", "\u00c9T\u00c9 ", "For Help, press F1"}},
        {"comment in the code page", {42, 5, 0}, false,
         {"LOCL", "UPL", "005", "\u00dcber" + std::string(28, ' ')}},
        {"no number from 1024 on", {2, 1024, 0}, false, {"LOCL", "IFB", "", "For Help, press F1"}},
        {"UPL statement by its comment", {42, 3, 0}, false,
         {"LOCL", "UPL", "003", statement->comment}},
        {"UPL statement without a comment", {42, 4, 0}, false, {"LOCL", "UPL", "004", "For Help, press F1"}},
        {"cleared", {0xFFFF, 0xFFFF, 255}, false, {"", "", "", "For Help, press F1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemStatusTexts t = Texts(c.item, c.helpRestricted);
        // Compared pane by pane, so a failure names the pane that is wrong.
        EXPECT_EQ(t.matrix, c.expected.matrix);
        EXPECT_EQ(t.kind, c.expected.kind);
        EXPECT_EQ(t.item, c.expected.item);
        EXPECT_EQ(t.prompt, c.expected.prompt);
    }
}

} // namespace
