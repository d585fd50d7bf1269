// The character rules of the program's edits hold on every path text comes
// in: what typing refuses, a paste by key or menu and a drop refuse too,
// whole, and the field stays as it was.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "ControlTestSupport.h"
#include "EditInputPaths.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/DateTimeEdit.h"
#include "ui/gui/NumEdit.h"

namespace {

using edit_paths::Path;

// Alpha and Description are the same class with its restriction on and off; the other two are a
// number field and a date field.
enum class Field { Alpha, Description, Password, Date };

std::unique_ptr<QLineEdit> MakeField(Field field, QWidget* parent)
{
    switch (field) {
    case Field::Alpha: return std::make_unique<CAlphaEdit>(parent, 1501);
    case Field::Description: {
        auto edit = std::make_unique<CAlphaEdit>(parent, 1022);
        edit->SetRestricted(false);
        return edit;
    }
    case Field::Password: return std::make_unique<CNumEdit>(parent, 3001);
    case Field::Date: return std::make_unique<CDateTimeEdit>(parent, 1502, true);
    }
    // Not reached for the listed values; it gives the function a result on every path.
    return nullptr;
}

// typedKept is the part that typing leaves behind before the first refused character. It is empty
// when that character comes first, and is not used when the text is taken.
struct Case {
    Field field;
    QString text;
    bool taken;
    QString typedKept; // typing refuses character by character
};

TEST(EditInputPaths, EveryPathFollowsTheFieldsCharacterRules)
{
    const Case cases[] = {
        {Field::Alpha, QStringLiteral("ABC"), true, {}},
        {Field::Alpha, QStringLiteral("{|}~"), false, {}},
        {Field::Alpha, QStringLiteral("\u00e9"), false, {}},
        {Field::Alpha, QStringLiteral("A\u00e9"), false, QStringLiteral("A")}, // a paste is refused whole
        {Field::Description, QStringLiteral("ABC"), true, {}},
        {Field::Description, QStringLiteral("{|}~"), true, {}},
        {Field::Description, QStringLiteral("\u00e9\u20ac"), true, {}},
        {Field::Description, QStringLiteral("\u0416"), false, {}}, // not in the text code page
        {Field::Password, QStringLiteral("123"), true, {}},
        {Field::Password, QStringLiteral("12ab"), false, QStringLiteral("12")},
        {Field::Date, QStringLiteral("24/"), true, {}},
        {Field::Date, QStringLiteral("24:"), false, QStringLiteral("24")},
    };
    QDialog owner;
    auto* layout = new QVBoxLayout(&owner);
    owner.show();
    // Key presses and focus need an active window, so the test waits for it before entering
    // anything.
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    for (const Case& c : cases)
        for (Path path : edit_paths::AllPaths()) {
            SCOPED_TRACE(edit_paths::Name(path) + " of \"" + c.text.toStdString() + "\" into field " +
                         std::to_string(int(c.field)));
            // The owner is the Qt parent too, but the pointer deletes the field at the end of each
            // round, which also removes it from the owner. Each pair of case and path thus gets a
            // new field.
            std::unique_ptr<QLineEdit> edit = MakeField(c.field, &owner);
            layout->addWidget(edit.get());
            edit->show();
            // The starting text must suit the field's own rules, hence a digit for the number and
            // date fields. It is not empty, so a refusal that cleared the field would show.
            const QString before = c.field == Field::Password || c.field == Field::Date ? QStringLiteral("9")
                                                                                          : QStringLiteral("X");
            edit->setText(before);
            // Created after the starting text is set, so only beeps from the entry itself are
            // counted.
            controltest::BeepCounter beeps;
            edit_paths::Enter(*edit, path, c.text);
            QCoreApplication::processEvents();
            // Only typing can leave part of a refused text; the other paths must leave the field
            // at its starting text.
            const QString refused = path == Path::Typing ? before + c.typedKept : before;
            EXPECT_EQ(edit->text(), c.taken ? before + c.text : refused);
            EXPECT_EQ(beeps.beeps > 0, !c.taken) << "a refusal beeps";
        }
}

TEST(EditInputPaths, LockedFieldTakesNothingFromAnyPath)
{
    QDialog owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* edit = new CAlphaEdit(&owner, 1501);
    layout->addWidget(edit);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    // Set before locking, so the field has text that a path could wrongly replace or extend.
    edit->setText(QStringLiteral("KEEP"));
    edit->SetLocked(true);
    for (Path path : edit_paths::AllPaths()) {
        if (path == Path::ContextPaste)
            continue; // a locked field shows no menu at all
        SCOPED_TRACE(edit_paths::Name(path));
        // The unlocked Alpha field takes "ABC" in the test above, so here only the lock can keep
        // it out. One field serves all paths, as none may change it.
        edit_paths::Enter(*edit, path, QStringLiteral("ABC"));
        EXPECT_EQ(edit->text(), QStringLiteral("KEEP"));
    }
}

} // namespace
