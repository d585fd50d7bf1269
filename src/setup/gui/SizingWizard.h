/*
 * Each page is a view over the one CSizingWizardModel that the sheet owns, reached through the
 * CConfigurationWizard reference handed to the page when it is built. The common page class
 * supplies that access and the Back handling, while the concrete pages add their own controls and,
 * except for the last, their own Next step. StorePageValues is empty in the five pages, so calling
 * it writes nothing to the model. Page ids tie a model page to a sheet page.
 */
#pragma once
// The "Intercom Sizing Wizard": five pages that show and store the wizard
// record; CSizingWizardModel decides the route, the ranges and the lookup.

#include <array>

#include "setup/SizingWizardModel.h"
#include "ui/gui/ZunPropertySheet.h"
#include "ui/gui/ZunWizardPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CConfigurationWizard;

// Page ids of the wizard's pages.
namespace WizardPageId {
enum : uint16_t { Type = 2241, Size = 2242, Links = 2243, Density = 2244, Verify = 2245 };
}

class CSizingWizardPage : public CZunWizardPage {
    Q_OBJECT
public:
    CSizingWizardPage(CConfigurationWizard& wizard, uint16_t id, const QString& title);
    int OnWizardBack() override;
    bool CanGoBack() const override;

protected:
    CSizingWizardModel& Model();
    const CSizingWizardModel& Model() const;
    int Go();                 // the page id the model is on now
    // Bound once in the constructor and not owned, so the wizard must outlive its pages.
    CConfigurationWizard& m_wizard;
};

class CTypePage : public CSizingWizardPage {
    Q_OBJECT
public:
    explicit CTypePage(CConfigurationWizard& wizard);
    void LoadPageValues(bool) override;
    void StorePageValues(bool) override {}
    bool OnSetActive() override;
    int OnWizardNext() override;
    // The index is not checked: type must be 0 to 4, and a negative value would turn into a huge
    // index through the size_t cast.
    QRadioButton* Button(int type) const { return m_types[size_t(type)]; }

private:
    std::array<QRadioButton*, 5> m_types{};
};

class CFramePage : public CSizingWizardPage {
    Q_OBJECT
public:
    explicit CFramePage(CConfigurationWizard& wizard);
    void LoadPageValues(bool) override;
    void StorePageValues(bool) override {}
    bool OnSetActive() override;
    int OnWizardNext() override;

    // These pointers have no initialiser, so the constructor has to set them before anything reads
    // them.
    QRadioButton* byFrames;
    QRadioButton* byPorts;
    QLineEdit* frames;
    QLineEdit* ports;
    QCheckBox* exact;

private:
    void Enable();
};

class CLinkPage : public CSizingWizardPage {
    Q_OBJECT
public:
    explicit CLinkPage(CConfigurationWizard& wizard);
    void LoadPageValues(bool) override;
    void StorePageValues(bool) override {}
    bool OnSetActive() override;
    int OnWizardNext() override;

    QRadioButton* kla;
    QRadioButton* klb;
    QRadioButton* klc;
    QCheckBox* klcWiring;
    QCheckBox* redundant;
    QCheckBox* test;

private:
    void Show(bool klbChoice);
};

class CPortPage : public CSizingWizardPage {
    Q_OBJECT
public:
    explicit CPortPage(CConfigurationWizard& wizard);
    void LoadPageValues(bool) override;
    void StorePageValues(bool) override {}
    bool OnSetActive() override;
    int OnWizardNext() override;

    QRadioButton* high;
    QRadioButton* standard;
};

class CDonePage : public CSizingWizardPage {
    Q_OBJECT
public:
    explicit CDonePage(CConfigurationWizard& wizard);
    void LoadPageValues(bool) override;
    void StorePageValues(bool) override {}
    bool OnSetActive() override;
    QString Value(int row) const;

private:
    // Both arrays start as eight null pointers, so their valid indexes are 0 to 7.
    std::array<QLabel*, 8> m_labels{};
    std::array<QLabel*, 8> m_values{};
};

class CConfigurationWizard : public CZunPropertySheet {
    Q_OBJECT
public:
    static constexpr uint16_t kSheetId = 4626;

    CConfigurationWizard(const WizardState& state, const WizardEnv& env, QWidget* parent = nullptr);

    CSizingWizardModel& Model() { return m_model; }
    // Shows the page the model is on.
    void ShowModelPage();
    static uint16_t PageIdOf(WizardPage page);

private:
    // Held by value, so a reference obtained from Model() is good only as long as the sheet
    // exists.
    CSizingWizardModel m_model;
};
