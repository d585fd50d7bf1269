#pragma once
// The intercom-wide keypanel texts the operator edits in small dialogs: the
// two keypanel menu passwords, the DALVEX front panel password and the two
// screen saver lines. Each dialog changes the document only on OK, as one
// undo group, and is read-only for a user without its right.

#include <array>
#include <string>

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunEdit;
class ListViewFrame;

class CDlgKeypanelOption : public CZunDialog {
    Q_OBJECT
public:
    // The edits of the dialog (one or two), in their order.
    int EditCount() const { return m_count; }
    CZunEdit* Edit(int index) const { return m_edits[size_t(index)]; }

protected:
    struct Field {
        int controlId;
        const char* caption;
    };
    CDlgKeypanelOption(uint16_t templateId, const char* title, CMEROeditDoc& doc, ListViewFrame& frame,
                       QWidget* parent);
    // What OK records: undo items 1..items of the kind, under the title.
    struct Undo {
        int kind;
        int items;
        const char* title;
    };
    // Builds the edit of each field (the derived dialog creates the edit);
    // right is the one that makes the edits writable.
    void BuildFields(std::initializer_list<Field> fields, int maxLength, const char* right, Undo undo);

    void OnInitDialog() override;
    void accept() override;
    // Escape in a number field closes the dialog as Cancel does.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The text an edit starts with and whether it shows as changed.
    virtual std::string StoredText(int index) const = 0;
    virtual bool IsStoredChanged(int index) const = 0;
    // Stores the edit's text when it differs from the stored one.
    virtual void Store(int index, const std::string& text) = 0;
    virtual CZunEdit* CreateEdit(int controlId) = 0;

    CMEROeditDoc& m_doc;

private:
    ListViewFrame& m_frame;
    std::array<CZunEdit*, 2> m_edits{};
    // What each edit showed when the dialog opened; an edit still showing
    // it leaves the stored bytes as they are.
    std::array<QString, 2> m_shown{};
    int m_count = 0;
    const char* m_right = "";
    Undo m_undo{};
};

// "Keypanel Passwords": the menu access and service menu passwords, digits only.
class CDlgKPPasswords : public CDlgKeypanelOption {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 343;
    CDlgKPPasswords(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent = nullptr);

protected:
    std::string StoredText(int index) const override;
    bool IsStoredChanged(int index) const override;
    void Store(int index, const std::string& text) override;
    CZunEdit* CreateEdit(int controlId) override;
};

// "Dalvex Passwords": the front panel configuration password, letters and digits.
class CDlgDalvexPassword : public CDlgKeypanelOption {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 500;
    CDlgDalvexPassword(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent = nullptr);

protected:
    std::string StoredText(int index) const override;
    bool IsStoredChanged(int index) const override;
    void Store(int index, const std::string& text) override;
    CZunEdit* CreateEdit(int controlId) override;
};

// "Keypanel Screen Saver": two lines of 40 printable characters.
class CDlgKPScreenSaver : public CDlgKeypanelOption {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 342;
    CDlgKPScreenSaver(CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent = nullptr);

protected:
    std::string StoredText(int index) const override;
    bool IsStoredChanged(int index) const override;
    void Store(int index, const std::string& text) override;
    CZunEdit* CreateEdit(int controlId) override;
};

// Runs the dialog of the frame command (screen saver 32936, menu passwords
// 32940, DALVEX password 33028) on the document; nothing for another id.
void RunKeypanelOptionDialog(int commandId, CMEROeditDoc& doc, ListViewFrame& frame, QWidget* parent);
