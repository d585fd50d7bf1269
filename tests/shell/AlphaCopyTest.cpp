/*
 * Exercises copying alpha texts between the fields of party lines, from the numeric field codes up
 * to the finished undo step. The first two tests check the parts on their own: a code becomes a
 * field, and a pair of text sizes becomes a list of questions. The fixture tests then run the
 * whole copy on a small document, with a scripted prompt answering the questions. The current
 * intercom is shared by the whole process, so the fixture replaces it for each test and puts it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Intercom.h"
#include "shell/AlphaCopy.h"
#include "ui/UndoObject.h"

TEST(AlphaCopyFields, CodeTable)
{
    struct Case {
        int code;
        std::optional<AlphaField> field;
    };
    // The size passed in as the current one. It equals the size expected for codes 0, 2, 4, 6, 9
    // and 11.
    const int current = 6;
    const Case cases[] = {
        {0, AlphaField{6, 0, 0}},  {1, AlphaField{4, 0, 0}},  {2, AlphaField{6, 0, 0}}, {3, AlphaField{8, 0, 0}},
        {4, AlphaField{6, 1, 0}},  {5, AlphaField{4, 1, 0}},  {6, AlphaField{6, 1, 0}}, {7, AlphaField{8, 1, 0}},
        {8, AlphaField{4, 2, 0}},  {9, AlphaField{6, 0, 1}},  {10, AlphaField{4, 0, 1}},
        {11, AlphaField{6, 0, 1}}, {12, AlphaField{8, 0, 1}}, {13, std::nullopt},       {-1, std::nullopt},
        {-2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AlphaFieldOf(c.code, current), c.field);
    }
}

TEST(AlphaCopyFields, SizeQuestions)
{
    using Q = std::vector<std::string>;
    struct Case {
        int source, dest;
        Q questions;
    };
    // Sizes alone decide the questions, and their order counts: 16 into 6 asks about Unicode first
    // and about length second, while 16 into 8 asks only about Unicode.
    const Case cases[] = {
        {4, 4, {}},
        {4, 8, {kAlphaShorterText}},
        {4, 16, {kAlphaShorterText}},
        {8, 16, {}},
        {8, 4, {kAlphaLongerText}},
        {6, 4, {kAlphaLongerText}},
        {16, 8, {kAlphaUnicodeText}},
        {16, 6, {kAlphaUnicodeText, kAlphaLongerText}},
        {16, 16, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " into " << c.dest);
        const std::vector<const char*> asked = AlphaCopyQuestions(c.source, c.dest);
        EXPECT_EQ(Q(asked.begin(), asked.end()), c.questions);
    }
}

class AlphaCopyRun : public ::testing::Test {
protected:
    // The copy is taken in the initialiser list, before the body overwrites the current intercom.
    AlphaCopyRun() : m_saved(CIntercom::Current())
    {
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.numPartyLines = 4;
        EXPECT_EQ(doc.CreateDocumentData(1), 1);
        // Each text fills its field exactly, four characters in one and eight in the other, so a
        // later change in length comes from the copy.
        for (int pl = 1; pl <= 4; ++pl) {
            Alpha(pl).SetText("PL" + std::to_string(pl) + "X", 4, 0, 0);
            Alpha(pl).SetText("PLONG" + std::to_string(pl) + "XY", 8, 0, 0);
        }
    }
    ~AlphaCopyRun() override { CIntercom::Current() = m_saved; }

    CSystemAlpha& Alpha(int pl)
    {
        CSystemAlpha* alpha = doc.FindAlphaObject(ItemKind::PartyLine, pl, 0, 0);
        EXPECT_NE(alpha, nullptr);
        return *alpha;
    }
    // Takes the destination before the source, the reverse of AlphaCopyQuestions.
    AlphaCopyResult Run(std::vector<int> items, int dest, int source)
    {
        AlphaCopyRequest request;
        request.kind = ItemKind::PartyLine;
        request.items = std::move(items);
        request.destField = dest;
        request.sourceField = source;
        return RunAlphaCopy(doc, request, CIntercom::Current(), nullptr);
    }

    CIntercom m_saved;
    CMEROeditDoc doc;
    ScriptedPrompt prompt;
};

TEST_F(AlphaCopyRun, CopiesAsOneUndoStep)
{
    // 4-character alphas into 4-character aliases: no question.
    const std::string before = Alpha(2).GetText(4, 1).RawBytes();
    const std::string before3 = Alpha(3).GetText(4, 1).RawBytes();
    // Code 10 is the field {4, 0, 1} and code 1 is {4, 0, 0}, so both sizes are 4.
    AlphaCopyResult result = Run({1, 2, 9}, 10, 1);
    EXPECT_TRUE(prompt.asked.empty());
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.copied, 2) << "item 9 does not exist and is skipped";
    EXPECT_EQ(Alpha(1).GetText(4, 1), "PL1X");
    EXPECT_EQ(Alpha(2).GetText(4, 1), "PL2X");
    EXPECT_TRUE(Alpha(2).IsTextChanged(4, 1));
    EXPECT_EQ(Alpha(3).GetText(4, 1), before3) << "not selected";
    ASSERT_NE(result.undo, nullptr);
    EXPECT_EQ(result.undo->description, "Undo Alpha Transfer");
    ASSERT_EQ(result.undo->GetCount(), 2u);
    // The newest record first; undoing the step puts both back.
    EXPECT_EQ(result.undo->Records().front()->Spec()->number, 2);
    for (const auto& record : result.undo->Records())
        record->Restore(doc, nullptr, 0);
    EXPECT_EQ(Alpha(2).GetText(4, 1), before);
}

TEST_F(AlphaCopyRun, QuestionsDecide)
{
    struct Case {
        const char* name;
        int dest, source;
        std::vector<int> answers;
        size_t asked;
        bool ran;
    };
    // Code 3 holds 8 characters and codes 1 and 10 hold 4, so 1 into 3 raises the shorter question
    // and 3 into 10 the longer one. Codes 13 and 14 name no field.
    const Case cases[] = {
        {"default alphas ask nothing", 3, kDefaultAlphasField, {}, 0, true},
        {"shorter, No ends", 3, 1, {AnswerNo}, 1, false},
        {"shorter, Yes copies", 3, 1, {AnswerYes}, 1, true},
        {"longer, No ends", 10, 3, {AnswerNo}, 1, false},
        {"bad destination ends at once", 13, 1, {}, 0, false},
        {"bad source ends at once", 3, 14, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.asked.clear();
        for (int a : c.answers)
            prompt.Answer(a);
        // Read again for each row, because the document is not reset and earlier rows may have
        // changed this text.
        const std::string before = Alpha(1).GetText(8, 0).RawBytes();
        AlphaCopyResult result = Run({1}, c.dest, c.source);
        EXPECT_EQ(prompt.asked.size(), c.asked);
        EXPECT_EQ(result.ran, c.ran);
        if (!c.ran) {
            EXPECT_EQ(result.undo, nullptr);
            EXPECT_EQ(Alpha(1).GetText(8, 0), before) << "nothing changed";
        }
        if (c.asked) {
            EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNo);
        }
    }
    // The last copy from defaults and from the 4-character alpha left "PL1X" padded.
    EXPECT_EQ(Alpha(1).GetText(8, 0), "PL1X    ");
}

TEST_F(AlphaCopyRun, DefaultAlphasComeFromTheDocument)
{
    CSystemAlpha deflt;
    doc.MakeDefaultAlpha(0, ItemKind::PartyLine, 0, 3, deflt);
    AlphaCopyResult result = Run({3}, 1, kDefaultAlphasField);
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(Alpha(3).GetText(4, 0), deflt.GetText(4, 0));
    // Shows that the fixture's text was really replaced; the comparison above would also hold if
    // the default happened to equal it.
    EXPECT_NE(Alpha(3).GetText(4, 0), "PL3X");
}
