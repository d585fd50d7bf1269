#pragma once
// The about box and the welcome dialog: the program's picture, version,
// build date and legal notice. Both hide a picture swap behind three right
// double-clicks on OK with Z, U and N held.

#include <QLabel>
#include <QSet>

#include "shell/SplashRules.h"
#include "ui/gui/ZunDialog.h"

class CZunButton;
class QCheckBox;
class QToolButton;

// Keys held down while a dialog is open (the swap asks for Z, U and N).
class HeldKeys : public QObject {
public:
    explicit HeldKeys(QObject* parent);
    bool AreHeld(std::initializer_list<int> keys) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> m_held;
};

// The picture button and its swap, shared by both dialogs.
class CPictureSwapDialog : public CZunDialog {
    Q_OBJECT
public:
    static constexpr int kIdPicture = 1771;
    static constexpr int kPictureBitmap = 83;
    static constexpr int kSwappedBitmap = 84;

    CPictureSwapDialog(uint16_t templateId, QWidget* parent);
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    CZunButton* OkButton() const { return m_ok; }
    QToolButton* Picture() const { return m_picture; }
    int ShownBitmap() const { return m_bitmap; }
    int PressCount() const { return m_swap.Count(); }
    HeldKeys& Keys() { return *m_keys; }

protected:
    void SetPicture(int bitmapId);

    CZunButton* m_ok;
    QToolButton* m_picture;

private:
    HeldKeys* m_keys;
    PictureSwapCounter m_swap;
    int m_bitmap = 0;
};

class CAboutDlg : public CPictureSwapDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 163;
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The text of static 2891 .. 2897.
    QString FieldText(int controlId) const;

protected:
    void OnInitDialog() override;

private:
    std::map<int, QLabel*> m_fields;
};

class CWelcomeDlg : public CPictureSwapDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 320;
    static constexpr int kIdDontShowAgain = 1036;
    explicit CWelcomeDlg(QWidget* parent = nullptr);
    QCheckBox* DontShowAgain() const { return m_dontShow; }
    QString FieldText(int controlId) const;

protected:
    void OnInitDialog() override;

private:
    std::map<int, QLabel*> m_fields;
    QCheckBox* m_dontShow;
};

// The "Resource DLL" line of the about box (the application sets it when it
// loads a translation).
void SetResourceLibraryText(const QString& text);
const QString& ResourceLibraryTextShown();

// The welcome dialog as the frame runs it: shown modally; ticked "Don't
// show this screen again" writes "N" to "ShowWelcome" of the user's
// "startup" group; a clear box leaves the value alone.
void RunWelcomeDialog(QWidget* parent);
