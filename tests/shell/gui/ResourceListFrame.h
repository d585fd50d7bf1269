#pragma once
// A frame in FILE mode on a small intercom with its own settings, for the
// tests of the resource list views and their edit dialogs: opening a view by
// its command, reading its cells and markers, selecting a row, and running
// an act inside the dialog that Enter on a row opens.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "FrameIds.h"
#include "FramePump.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunListCtrl.h"

namespace ResourceListTest {

struct Frame {
    // shape sets up the intercom description before the document is made.
    explicit Frame(const std::function<void(CIntercom&)>& shape)
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CurrentPreferences() = AppPreferences();
        shape(CIntercom::Current());
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1000, 560);
        frame->show();
        Pump();
    }
    ~Frame()
    {
        frame.reset();
        QGuiApplication::clipboard()->clear();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = saved;
        SetProfileRegistry(nullptr);
    }
    template <class View>
    View* Open(int command)
    {
        frame->OnCommand(command);
        Pump();
        return qobject_cast<View*>(frame->ActiveView());
    }

    Registry registry;
    CIntercom saved = CIntercom::Current();
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

// The shape of an intercom of ports that keeps the per-port tables: IFB
// listen destinations (capability 44) and programmed listen sources (100).
inline std::function<void(CIntercom&)> PortTablesShape(int ports)
{
    return [ports](CIntercom& icom) {
        icom.SetPortCount(ports);
        icom.SetCapability(44, true);
        icom.SetCapability(100, true);
    };
}

inline std::vector<std::string> Titles(CZunListCtrl& list)
{
    std::vector<std::string> titles;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        titles.push_back(list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    return titles;
}

inline void SelectItem(CZunListCtrl& list, int item)
{
    list.ClearSelection();
    const int row = list.FindRowByKey(item - 1);
    ASSERT_GE(row, 0);
    list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

// Selects exactly the rows of items (none for an empty list).
inline void SelectItems(CZunListCtrl& list, std::initializer_list<int> items)
{
    list.ClearSelection();
    for (int item : items)
        list.selectionModel()->select(list.model()->index(list.FindRowByKey(item - 1), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Opens the dialog on item's row with Enter and runs act in it; a dialog
// still open afterwards is cancelled.
template <class Dialog>
void InDialog(CZunListCtrl& list, int item, const std::function<void(Dialog&)>& act)
{
    SelectItem(list, item);
    bool ran = false;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<Dialog*>(window);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        act(*dialog);
        ran = true;
        if (dialog->isVisible())
            dialog->reject();
    }));
    QTest::keyClick(&list, Qt::Key_Return);
    Pump();
    EXPECT_TRUE(ran);
}

inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// ONLINE rigs: shows the frame, makes it active and presses the view's key;
// true once a view of the asked class is the active one.
template <class View, class Rig>
bool OpenByKey(Rig& rig, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    rig.frame->resize(1000, 560);
    rig.frame->show();
    rig.frame->activateWindow();
    if (!QTest::qWaitForWindowActive(rig.frame.get()))
        return false;
    QTest::keyClick(rig.frame.get(), key, modifiers);
    return rig.PumpUntil([&] { return qobject_cast<View*>(rig.frame->ActiveView()) != nullptr; });
}

// Whether one of the writes the emulator took has code and ends with tail
// (the last record of a run).
template <class Writes>
bool WroteEnding(const Writes& writes, int code, const std::vector<uint8_t>& tail)
{
    return std::any_of(writes.begin(), writes.end(), [&](const auto& w) {
        return w.code == code && w.data.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), w.data.end() - std::ptrdiff_t(tail.size()));
    });
}

} // namespace ResourceListTest
