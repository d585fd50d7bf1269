/*
 * Walks the user through sizing an intercom, with the pages holding only widgets and one shared
 * model holding the state and the page order. On Next a page hands its widget values to the model,
 * which picks the page to follow; Go turns that into a page id for the sheet. Back moves the model
 * first in the same way. A page reloads its widgets from the model whenever it becomes active, so
 * edits not passed on by Next are lost.
 */
#include "setup/gui/SizingWizard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"

// ---------------------------------------------------------------------------

CSizingWizardPage::CSizingWizardPage(CConfigurationWizard& wizard, uint16_t id, const QString& title)
    : CZunWizardPage(id, title), m_wizard(wizard)
{
}

CSizingWizardModel& CSizingWizardPage::Model() { return m_wizard.Model(); }
const CSizingWizardModel& CSizingWizardPage::Model() const { return m_wizard.Model(); }

// The page the wizard starts on has nothing to go back to.
bool CSizingWizardPage::CanGoBack() const { return Model().CanGoBack(); }

// Must run after the model has moved, because it reports the model's current page and not a step
// from this one.
int CSizingWizardPage::Go() { return CConfigurationWizard::PageIdOf(Model().Page()); }

int CSizingWizardPage::OnWizardBack()
{
    // The model refuses when it has no earlier page, and the sheet then stays where it is.
    if (!Model().Back())
        return kBackStays;
    return Go();
}

// ---------------------------------------------------------------------------

CTypePage::CTypePage(CConfigurationWizard& wizard)
    : CSizingWizardPage(wizard, WizardPageId::Type, tr("Select Intercom Type"))
{
    auto* layout = new QVBoxLayout(this);
    // The position in this array is the type number: LoadPageValues compares it with the state's
    // type and OnWizardNext passes it to the model. Reordering the texts would change what a
    // choice means.
    const char* texts[] = {" Virn / Virn-II", " Dalvex", " MERO-RN", " MERO (single-frame)", " MERO (mutli-frame)"};
    for (int i = 0; i < 5; ++i) {
        m_types[size_t(i)] = new QRadioButton(tr(texts[i]), this);
        layout->addWidget(m_types[size_t(i)]);
    }
    layout->addStretch(1);
}

void CTypePage::LoadPageValues(bool)
{
    for (int i = 0; i < 5; ++i) {
        m_types[size_t(i)]->setEnabled(Model().TypeEnabled(i));
        // The buttons share a parent and so exclude each other: checking the matching one releases
        // the one checked before.
        m_types[size_t(i)]->setChecked(Model().State().type == i);
    }
}

bool CTypePage::OnSetActive()
{
    LoadPageValues(false);
    return true;
}

int CTypePage::OnWizardNext()
{
    // Starts from the model's type, so the type stays as it was when no button is checked.
    int type = Model().State().type;
    for (int i = 0; i < 5; ++i)
        if (m_types[size_t(i)]->isChecked())
            type = i;
    Model().NextFromType(type);
    return Go();
}

// ---------------------------------------------------------------------------

CFramePage::CFramePage(CConfigurationWizard& wizard)
    : CSizingWizardPage(wizard, WizardPageId::Size, tr("Select Intercom Size"))
{
    auto* layout = new QVBoxLayout(this);
    byFrames = new QRadioButton(tr(" The number of frames in the intercom:"), this);
    frames = new QLineEdit(this);
    byPorts = new QRadioButton(tr(" The minimum number of ports required:"), this);
    ports = new QLineEdit(this);
    exact = new QCheckBox(tr(" Configure exactly the number of ports specified"), this);
    // Four digits at most, matching the upper bound of 9999. An empty field is still possible and
    // reads as 0 in OnWizardNext.
    frames->setValidator(new QIntValidator(0, 9999, frames));
    ports->setValidator(new QIntValidator(0, 9999, ports));
    frames->setMaxLength(4);
    ports->setMaxLength(4);
    auto* form = new QFormLayout;
    form->addRow(byFrames, frames);
    form->addRow(byPorts, ports);
    layout->addLayout(form);
    layout->addWidget(exact);
    layout->addStretch(1);
    // A switch toggles both buttons, so Enable may run twice; it only derives states from the
    // buttons, and the second run changes nothing.
    connect(byFrames, &QRadioButton::toggled, this, [this] { Enable(); });
    connect(byPorts, &QRadioButton::toggled, this, [this] { Enable(); });
}

// Only the field of the checked choice can be edited, and it gets the focus. The exact box needs
// both the model's consent and the ports choice.
void CFramePage::Enable()
{
    const SizePageView v = Model().SizeView();
    byFrames->setEnabled(v.framesChoiceEnabled);
    frames->setEnabled(byFrames->isChecked());
    ports->setEnabled(byPorts->isChecked());
    exact->setEnabled(v.exactEnabled && byPorts->isChecked());
    (byFrames->isChecked() ? frames : ports)->setFocus();
}

void CFramePage::LoadPageValues(bool)
{
    const WizardState& s = Model().State();
    const SizePageView v = Model().SizeView();
    // A stored frames choice falls back to ports when the model does not offer frames: byFrames
    // true with framesChoiceEnabled false checks byPorts.
    const bool framesChosen = v.framesChoiceEnabled && s.byFrames;
    byFrames->setChecked(framesChosen);
    byPorts->setChecked(!framesChosen);
    frames->setText(QString::number(s.frames));
    ports->setText(QString::number(s.requestedPorts));
    exact->setChecked(!v.exactCleared && s.exactPorts);
    // Called directly because the toggled signals stay silent when the buttons already stand as
    // wanted, while the model's view may have changed.
    Enable();
}

bool CFramePage::OnSetActive()
{
    LoadPageValues(false);
    return true;
}

int CFramePage::OnWizardNext()
{
    const bool framesChosen = byFrames->isChecked();
    // Takes the figure from the chosen field only; the other field's text is ignored.
    const long figure = (framesChosen ? frames : ports)->text().toLong();
    std::string error;
    // On refusal the model supplies the error text, and kBackStays keeps this page open with the
    // entries as typed.
    if (!Model().NextFromSize(framesChosen, figure, exact->isChecked(), &error)) {
        ShowMessage(error, PromptButtons::Ok, PromptIcon::Error);
        return kBackStays;
    }
    return Go();
}

// ---------------------------------------------------------------------------

CLinkPage::CLinkPage(CConfigurationWizard& wizard)
    : CSizingWizardPage(wizard, WizardPageId::Links, tr("Select Frame Links"))
{
    auto* layout = new QVBoxLayout(this);
    kla = new QRadioButton(tr(" Single Bus Expander Cards (KLA)"), this);
    klb = new QRadioButton(tr(" Dual Bus Expander Cards (KLB)"), this);
    klc = new QRadioButton(tr(" Tri-Bus Expander Cards (KLC)"), this);
    klcWiring = new QCheckBox(tr(" Enable KLC-wiring mode"), this);
    redundant = new QCheckBox(tr(" Use Redundant Audio"), this);
    test = new QCheckBox(tr(" Enable Test Audio (recommended)"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{kla, klb, klc, klcWiring, redundant, test})
        layout->addWidget(w);
    layout->addStretch(1);
    // Uses clicked, not toggled: clicked comes only from the user, so the setChecked calls in Show
    // do not call Show again.
    connect(kla, &QRadioButton::clicked, this, [this] { Show(false); });
    connect(klb, &QRadioButton::clicked, this, [this] { Show(true); });
}

// Asks the model what the wanted choice allows and shows its answer, which decides the checked
// button. For example, klbChoice true with klbChosen false in the answer leaves kla checked.
void CLinkPage::Show(bool klbChoice)
{
    const LinkPageView v = Model().LinkView(klbChoice);
    kla->setEnabled(v.klaEnabled);
    klb->setEnabled(v.klbEnabled);
    klb->setChecked(v.klbChosen);
    kla->setChecked(!v.klbChosen);
    // KLC links are not offered by this wizard.
    klc->setEnabled(false);
    klc->setChecked(false);
    klcWiring->setEnabled(false);
    klcWiring->setChecked(false);
    redundant->setEnabled(v.redundantEnabled);
    test->setEnabled(v.testEnabled);
    // A tick must not survive in a box that can no longer be used, as OnWizardNext reads the boxes
    // whether enabled or not.
    if (!v.redundantEnabled)
        redundant->setChecked(false);
    // Test audio is dropped whenever klb is not the choice, whatever testEnabled says.
    if (!v.klbChosen)
        test->setChecked(false);
}

void CLinkPage::LoadPageValues(bool)
{
    const LinkPageView v = Model().LinkView();
    // The stored ticks go in before Show, which then clears those the link choice does not permit.
    // The other way round, a cleared tick would come back.
    redundant->setChecked(v.redundantChecked);
    test->setChecked(v.testChecked);
    Show(v.klbChosen);
}

bool CLinkPage::OnSetActive()
{
    LoadPageValues(false);
    return true;
}

int CLinkPage::OnWizardNext()
{
    Model().NextFromLinks(klb->isChecked(), redundant->isChecked(), test->isChecked());
    return Go();
}

// ---------------------------------------------------------------------------

CPortPage::CPortPage(CConfigurationWizard& wizard)
    : CSizingWizardPage(wizard, WizardPageId::Density, tr("Select Port Density"))
{
    auto* layout = new QVBoxLayout(this);
    high = new QRadioButton(
        tr(" \"High Density\" port allocation (allow for more than 128 ports in any frame)"), this);
    standard = new QRadioButton(tr(" Standard port allocation (no more than 128 ports in any frame)"), this);
    auto* more = new QPushButton(tr("More Info..."), this);
    layout->addWidget(high);
    layout->addWidget(standard);
    layout->addWidget(more, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // Only shows a text; neither the model nor the page changes.
    connect(more, &QPushButton::clicked, this, [] {
        ShowMessage(CSizingWizardModel::DensityInfoText(), PromptButtons::Ok, PromptIcon::Information);
    });
}

void CPortPage::LoadPageValues(bool)
{
    // Both buttons are set from one flag, so exactly one ends up checked.
    high->setChecked(Model().State().highDensity);
    standard->setChecked(!Model().State().highDensity);
}

bool CPortPage::OnSetActive()
{
    LoadPageValues(false);
    return true;
}

int CPortPage::OnWizardNext()
{
    Model().NextFromDensity(high->isChecked());
    return Go();
}

// ---------------------------------------------------------------------------

CDonePage::CDonePage(CConfigurationWizard& wizard)
    : CSizingWizardPage(wizard, WizardPageId::Verify, tr("Verify Intercom Configuration"))
{
    auto* form = new QFormLayout(this);
    // The labels and the texts in LoadPageValues are matched by position, so a new row must go
    // into both arrays at the same place and raise the counts of 8.
    const char* labels[] = {"Intercom Type: ", "Number of Frames: ", "Number of Ports: ", "Frame Links: ",
                            "Redundant Audio: ", "Test Audio: ", "High Density: ", "KLC Wiring: "};
    for (int i = 0; i < 8; ++i) {
        m_labels[size_t(i)] = new QLabel(tr(labels[i]), this);
        m_values[size_t(i)] = new QLabel(this);
        m_values[size_t(i)]->setTextFormat(Qt::PlainText);
        form->addRow(m_labels[size_t(i)], m_values[size_t(i)]);
    }
}

void CDonePage::LoadPageValues(bool)
{
    const VerifyView v = Model().Verify();
    const std::string* texts[] = {&v.type, &v.frames, &v.ports, &v.frameLinks,
                                  &v.redundantAudio, &v.testAudio, &v.highDensity, &v.klcWiring};
    for (int i = 0; i < 8; ++i) {
        m_values[size_t(i)]->setText(QString::fromStdString(*texts[i]));
        // The first three rows are always shown; a later one disappears, label and value together,
        // when its text is empty. An empty frameLinks at row 3 is hidden, an empty ports at row 2
        // is not.
        const bool shown = i < 3 || !texts[i]->empty();
        m_labels[size_t(i)]->setVisible(shown);
        m_values[size_t(i)]->setVisible(shown);
    }
}

bool CDonePage::OnSetActive()
{
    LoadPageValues(false);
    return true;
}

// Rows run from 0 to 7; any other number gives an empty string. A hidden row still answers with
// its text.
QString CDonePage::Value(int row) const
{
    return row >= 0 && row < 8 ? m_values[size_t(row)]->text() : QString();
}

// ---------------------------------------------------------------------------

CConfigurationWizard::CConfigurationWizard(const WizardState& state, const WizardEnv& env, QWidget* parent)
    : CZunPropertySheet(kSheetId, tr("Intercom Sizing Wizard"), parent, true), m_model(state, env)
{
    // The pages keep a reference to this wizard and reach the model through it; the model is
    // already built by the initializer list.
    AddPage(new CTypePage(*this));
    AddPage(new CFramePage(*this));
    AddPage(new CLinkPage(*this));
    AddPage(new CPortPage(*this));
    AddPage(new CDonePage(*this));
    // Opens on the page the model names, which need not be the first one added, so all pages must
    // be added before this.
    ShowModelPage();
}

uint16_t CConfigurationWizard::PageIdOf(WizardPage page)
{
    switch (page) {
    case WizardPage::Type: return WizardPageId::Type;
    case WizardPage::Size: return WizardPageId::Size;
    case WizardPage::Links: return WizardPageId::Links;
    case WizardPage::Density: return WizardPageId::Density;
    case WizardPage::Verify: return WizardPageId::Verify;
    }
    // Reached only by a value outside the listed pages; it falls back to the type page.
    return WizardPageId::Type;
}

void CConfigurationWizard::ShowModelPage()
{
    SetActivePage(FindPage(PageIdOf(m_model.Page())));
}
