/*
 * Drives a main frame and its document through the undo and redo stacks, then through the menu and
 * the capability reset, which both work on the current intercom's capability bits. The fixture
 * replaces two pieces of shared state, the profile registry and the current intercom, and puts the
 * intercom back at the end. In the edit tests a record is pushed while the document still holds
 * the old text, so undo has something to return to. The results are read back from the document,
 * the frame's prompts and counts, its actions, and the update hints that reach a recording
 * observer.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <string>

#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/gui/MainFrame.h"
#include "ui/UndoObject.h"

class UndoHintRecorder : public DocumentObserver {
public:
    void OnUpdate(DocumentObserver*, int hint, int object) override { hints.push_back({hint, object}); }
    std::vector<std::pair<int, int>> hints;
};

// Members are destroyed in reverse order: the recorder and the frame go before the document they
// are tied to, and the registry goes last. Keep that order when adding members.
class FrameUndo : public ::testing::Test {
protected:
    // The intercom is saved in the initializer list, before the body overwrites it. The document
    // and the frame are also constructed before the body runs, so their constructors do not yet
    // see the test registry.
    FrameUndo() : m_savedIcom(CIntercom::Current())
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame.SetDocument(&doc);
        // Undo takes effect here only with both view and server state off, so every test starts
        // from this mode.
        frame.Mode().appMode = kAppModeFile;
        frame.Mode().view = false;
        doc.AddObserver(&recorder);
    }
    ~FrameUndo() override
    {
        // The body runs while all members are still alive, so the observer is detached and the
        // registry pointer cleared before either object disappears.
        doc.RemoveObserver(&recorder);
        CIntercom::Current() = m_savedIcom;
        SetProfileRegistry(nullptr);
    }

    std::string AlphaOf(int number) const
    {
        return doc.FindAlphaObject(ItemKind::PartyLine, number, 0, 0)->GetText(4, 0).RawBytes();
    }
    // One edit as a view makes it: the record first, then the change.
    void EditAlpha(int number, const std::string& text)
    {
        frame.PushUndo(1, ItemKind::PartyLine, number);
        doc.FindAlphaObject(ItemKind::PartyLine, number, 0, 0)->SetText(text, 4, 0, 1);
    }
    // Gives each line its own four-character text: 1 becomes E101 and 21 becomes E121.
    static std::string Edited(int i) { return "E" + std::to_string(100 + i); }

    Registry registry;
    CIntercom m_savedIcom;
    CMEROeditDoc doc;
    CMainFrame frame;
    UndoHintRecorder recorder;
};

TEST_F(FrameUndo, TwentyOneEditsKeepTwentyUndos)
{
    // Indexed directly by line number, 1 to 21; slot 0 stays unused.
    std::vector<std::string> original(22);
    for (int i = 1; i <= 21; ++i) {
        original[size_t(i)] = AlphaOf(i);
        EditAlpha(i, Edited(i));
    }
    EXPECT_EQ(frame.UndoCount(), 20);
    // One undo more than there are records: the last call finds an empty stack and must change
    // nothing, leaving 0 undos and 20 redos.
    for (int i = 0; i < 21; ++i)
        frame.Undo();
    EXPECT_EQ(frame.UndoCount(), 0);
    EXPECT_EQ(frame.RedoCount(), 20);
    EXPECT_EQ(AlphaOf(1), Edited(1)) << "the oldest edit fell off the stack";
    for (int i = 2; i <= 21; ++i)
        EXPECT_EQ(AlphaOf(i), original[size_t(i)]) << i;

    // Redo takes the last undone change again; a new edit ends every redo.
    frame.Redo();
    EXPECT_EQ(AlphaOf(2), Edited(2));
    EXPECT_EQ(frame.UndoCount(), 1);
    EXPECT_EQ(frame.RedoCount(), 19);
    EditAlpha(5, "NEW5");
    EXPECT_EQ(frame.RedoCount(), 0);
    EXPECT_EQ(frame.UndoPrompt(true), "Nothing to Redo");
    frame.ClearUndo();
    EXPECT_EQ(frame.UndoPrompt(false), "Nothing to Undo");
}

TEST_F(FrameUndo, NothingHappensInViewOrServerState)
{
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server);
        EditAlpha(3, "VVVV");
        // Exactly one of the two flags is on in each pass, so each must block undo by itself.
        frame.Mode().view = !server;
        frame.Mode().server = server;
        frame.Undo();
        EXPECT_EQ(AlphaOf(3), "VVVV");
        EXPECT_EQ(frame.UndoCount(), 1);
        frame.Mode().view = frame.Mode().server = false;
        frame.ClearUndo();
    }
}

TEST_F(FrameUndo, GroupsSwapTheirDescriptionPrefix)
{
    const std::string before1 = AlphaOf(1), before2 = AlphaOf(2);
    // Two objects under one record: a single undo or redo must move both lines, and the prompt
    // comes from the group's own description.
    auto group = std::make_unique<CUndoObList>();
    group->description = "Undo Paste Special";
    for (int i : {1, 2}) {
        CAlphaSpec spec;
        spec.kind = ItemKind::PartyLine;
        spec.number = i;
        group->AddTail(std::make_unique<CUndoObject>(doc, spec, nullptr, frame.GetUndoFrame()));
    }
    frame.PushUndoRecord(std::move(group));
    doc.FindAlphaObject(ItemKind::PartyLine, 1, 0, 0)->SetText("PST1", 4, 0, 1);
    doc.FindAlphaObject(ItemKind::PartyLine, 2, 0, 0)->SetText("PST2", 4, 0, 1);
    EXPECT_EQ(frame.UndoPrompt(false), "Undo Paste Special");

    frame.Undo();
    EXPECT_EQ(AlphaOf(1), before1);
    EXPECT_EQ(AlphaOf(2), before2);
    EXPECT_EQ(frame.UndoPrompt(true), "Redo Paste Special");
    ASSERT_NE(frame.Action(57644), nullptr);
    EXPECT_EQ(frame.Action(57644)->statusTip(), QStringLiteral("Redo Paste Special"));

    frame.Redo();
    EXPECT_EQ(AlphaOf(1), "PST1");
    EXPECT_EQ(AlphaOf(2), "PST2");
    EXPECT_EQ(frame.UndoPrompt(false), "Undo Paste Special");
}

TEST_F(FrameUndo, PromptsAndViewHintsBySpecifierClass)
{
    struct Case {
        const char* name;
        int specClass;
        std::string undoPrompt;
        int hintObject;
    };
    const std::string kind = doc.GetItemKindName(ItemKind::PartyLine);
    const Case cases[] = {
        {"alpha", 1, "Undo changes made to " + kind + " Alpha #4", 0},
        {"object", 0, "Undo changes made to " + kind + " #4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.PushUndo(c.specClass, ItemKind::PartyLine, 4);
        EXPECT_EQ(frame.UndoPrompt(false), c.undoPrompt);
        // Drops earlier notifications, so the last hint checked below comes from the undo.
        recorder.hints.clear();
        frame.Undo();
        ASSERT_FALSE(recorder.hints.empty());
        EXPECT_EQ(recorder.hints.back(), (std::pair<int, int>{1, c.hintObject}));
        // "Undo changes made to " is 21 characters long, so the rest, such as the kind name and "
        // #4", must reappear unchanged after the redo wording.
        EXPECT_EQ(frame.UndoPrompt(true), "Redo changes made to " + c.undoPrompt.substr(21));
        frame.ClearUndo();
    }
}

TEST_F(FrameUndo, MenuFollowsCapabilities)
{
    struct Case {
        const char* name;
        std::vector<int> bits;
        std::vector<int> shown;
        std::vector<int> gone;
        QString linksText;
    };
    const Case cases[] = {
        {"authentication and KLC links", {86, 46, 93}, {33030, 33039, 33036, 32935}, {32982, 32809}, "KL&C Links"},
        {"KLB links, no authentication", {46}, {32935}, {33030, 33039, 33036}, "KL&B Links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom& icom = CIntercom::Current();
        // The cases share one intercom, so bits left by the previous case are cleared first.
        for (int b = 0; b < icom.capabilities.GetSize(); ++b)
            icom.SetCapability(b, false);
        for (int b : c.bits)
            icom.SetCapability(b, true);
        frame.RebuildMenu();
        for (int id : c.shown)
            EXPECT_NE(frame.Action(id), nullptr) << id;
        for (int id : c.gone)
            EXPECT_EQ(frame.Action(id), nullptr) << id;
        ASSERT_NE(frame.Action(32935), nullptr);
        EXPECT_EQ(frame.Action(32935)->text(), c.linksText);
    }
    // A drop-down menu loses the same commands and its stray separators.
    QMenu dropDown;
    // Zero stands for a separator. The last case left only bit 46 on, so 33030 goes, and bit 20
    // takes 32886; both separators then have nothing to divide, and one action remains.
    for (int id : {32862, 0, 33030, 0, 32886}) {
        QAction* a = id ? dropDown.addAction(QString::number(id)) : dropDown.addSeparator();
        if (id)
            a->setData(id);
    }
    CIntercom::Current().SetCapability(20, true); // removes 32886 too
    frame.TrimMenu(&dropDown);
    ASSERT_EQ(dropDown.actions().size(), 1);
    EXPECT_EQ(dropDown.actions()[0]->data().toInt(), 32862);
}

TEST_F(FrameUndo, ResetCapabilitiesAsksAndKeepsTheFamilyBits)
{
    struct Case {
        const char* name;
        int answer;
        bool virn, dalvex;
        bool bit20, bit65, bit43;
    };
    const Case cases[] = {
        {"cancelled", AnswerCancel, false, false, true, true, true},
        {"MERO", AnswerOk, false, false, false, false, false},
        {"VIRN", AnswerOk, true, false, true, false, false},
        {"DALVEX", AnswerOk, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom& icom = CIntercom::Current();
        icom.isVirn = c.virn;
        icom.isDalvex = c.dalvex;
        // All three bits start on, so any found off afterwards was cleared by the command. Cancel
        // keeps all of them; after OK, 20 survives only for VIRN and 65 only for DALVEX.
        for (int b : {20, 43, 65})
            icom.SetCapability(b, true);
        icom.SetCapability(86, false);
        ScriptedPrompt prompt;
        // The answer has to be in place first, because the question is asked inside OnCommand.
        prompt.Answer(c.answer);
        frame.OnCommand(32882);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "You are about to reset Qorvix so that it will have full capabilities in FILE mode.");
        EXPECT_EQ(icom.HasCapability(20), c.bit20);
        EXPECT_EQ(icom.HasCapability(65), c.bit65);
        EXPECT_EQ(icom.HasCapability(43), c.bit43);
        EXPECT_EQ(frame.TakeConfigurationRecheck(), c.answer == AnswerOk);
    }
}
