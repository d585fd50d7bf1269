/*
 * Builds the intercom configuration dialog: a page of resource figures, a page of options and,
 * where the environment asks for it, a list of capabilities. The first two pages share one
 * CConfigSheetModel: user input is copied into it, and each page's Display redraws the controls
 * from it. Apply and Test first let the active page's OnKillActive check its figures and refuse,
 * then collect the fields of both pages and hand over to the model. Capability toggles bypass the
 * model and go to the intercom at once. The model must be loaded before the pages are created,
 * because their constructors already draw from it.
 */
#include "setup/gui/ConfigSheet.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "icom/Intercom.h"
#include "setup/gui/SizingWizard.h"
#include "ui/gui/ZunDialog.h"

namespace {

// The page index active when the sheet last closed, kept for the run.
int g_lastActivePage = 0;

void ShowError(const SheetError& error)
{
    ShowMessage(error.text, PromptButtons::Ok, PromptIcon::Error);
}

// Blank or unreadable text counts as 0, so an emptied field reaches the model as a zero figure and
// not as an error; range checks are left to the models' Validate.
uint32_t EditValue(const QLineEdit* edit)
{
    bool ok = false;
    const uint32_t v = edit->text().trimmed().toUInt(&ok);
    return ok ? v : 0;
}

// Writes only a differing text, because setText moves the cursor to the end and drops the
// selection and undo history even when the text stays the same. A text such as "007" differs from
// "7" and is therefore normalized.
void SetEdit(QLineEdit* edit, uint32_t value)
{
    const QString text = QString::number(value);
    if (edit->text() != text)
        edit->setText(text);
}

// A changed control shows its label in bold.
void MarkChanged(QWidget* widget, bool changed)
{
    QFont font = widget->font();
    if (font.bold() != changed) {
        font.setBold(changed);
        widget->setFont(font);
    }
}

} // namespace

// ---------------------------------------------------------------------------

CResourcePage::CResourcePage(CConfigSheetModel& model, CIntercom& icom, const ConfigSheetEnv& env)
    : CZunPropertyPage(kPageId, tr("Resources")), m_model(model), m_icom(icom), m_env(env)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Intercom Type:"), this));
    m_type = new QLabel(this);
    m_type->setTextFormat(Qt::PlainText);
    top->addWidget(m_type, 1);
    m_wizard = new QPushButton(tr("Intercom Sizing Wizard"), this);
    SetControlId(m_wizard, kIdWizard);
    top->addWidget(m_wizard);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    m_framesCaption = new QLabel(tr("Number of Ports in..."), this);
    const auto& rows = ResourceRows();
    // Frames, ports, the caption and the frame rows on the left; the
    // resources on the right.
    grid->addWidget(m_framesCaption, 2, 0, 1, 3);
    // Rows before kRowFrame1 keep their number as grid row; the eight frame rows move one down to
    // leave room for the caption. The remaining rows start again at grid row 0 in column 3, so r =
    // kRowFrame1 + 8 lands at the top right.
    for (int r = 0; r < kResourceRowCount; ++r) {
        const bool left = r < kRowFrame1 + 8;
        const int at = left ? (r < kRowFrame1 ? r : r + 1) : r - (kRowFrame1 + 8);
        const int column = left ? 0 : 3;
        m_labels[size_t(r)] = new QLabel(tr(rows[size_t(r)].label), this);
        m_edits[size_t(r)] = new QLineEdit(this);
        m_edits[size_t(r)]->setMaxLength(4);
        m_edits[size_t(r)]->setValidator(new QIntValidator(0, 9999, m_edits[size_t(r)]));
        m_edits[size_t(r)]->setMaximumWidth(60);
        SetControlId(m_edits[size_t(r)], kIdFirstRow + r);
        grid->addWidget(m_labels[size_t(r)], at, column);
        grid->addWidget(m_edits[size_t(r)], at, column + 1);
        // Only the eight frame rows have a range label, stored from 0, so r = kRowFrame1 + 3 uses
        // m_ranges[3].
        if (r >= kRowFrame1 && left) {
            m_ranges[size_t(r - kRowFrame1)] = new QLabel(this);
            grid->addWidget(m_ranges[size_t(r - kRowFrame1)], at, 2);
        }
        // Runs for each keystroke of the user; setText does not emit textEdited. Frames and ports
        // are never taken from the keyboard: the edit is undone from the model and the user is
        // pointed to the wizard. Other rows go straight into the model, and only their label is
        // refreshed, so the text being typed is not rewritten.
        connect(m_edits[size_t(r)], &QLineEdit::textEdited, this, [this, r] {
            if (m_showing)
                return;
            if (r == kRowFrames || r == kRowPorts) {
                RestoreSizing();
                return;
            }
            m_model.resources.rows[size_t(r)] = EditValue(m_edits[size_t(r)]);
            MarkChanged(m_labels[size_t(r)], m_model.resources.RowChanged(r, m_icom));
        });
        // Emitted on Enter or when the field loses focus. Valid figures are redrawn, which also
        // updates whatever the view derives from them; invalid ones stay as typed without a
        // message here, since OnKillActive reports them.
        connect(m_edits[size_t(r)], &QLineEdit::editingFinished, this, [this] {
            SheetError error;
            if (DoDataExchange(true) && m_model.resources.Validate(m_icom, &error))
                Display();
        });
    }
    layout->addLayout(grid);

    m_alphaGroup = new QGroupBox(tr("Alpha Size"), this);
    auto* alphaRow = new QHBoxLayout(m_alphaGroup);
    // The order of the ids, the texts and the m_alpha buttons must agree, as the handler below
    // computes the size from the position: 0, 1 and 2 give 4, 6 and 8 characters.
    const int alphaIds[] = {2223, 1750, 1751};
    const char* alphaTexts[] = {"4 characters", "6 characters", "8 characters"};
    for (int i = 0; i < 3; ++i) {
        m_alpha[size_t(i)] = new QRadioButton(tr(alphaTexts[i]), m_alphaGroup);
        SetControlId(m_alpha[size_t(i)], alphaIds[i]);
        alphaRow->addWidget(m_alpha[size_t(i)]);
        connect(m_alpha[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            m_model.resources.alphaSize = 4 + 2 * i;
        });
    }
    layout->addWidget(m_alphaGroup);

    auto* boxRow = new QHBoxLayout;
    // The order of these boxes is also that of the value, enabled and shown arrays in Display and
    // of the index passed to BoxChanged. A new box has to be added in all of these places.
    const int boxIds[] = {1037, 1038, 1614, 1615};
    const char* boxTexts[] = {"Enable Test Audio", "Use Redundant Audio", "High Density", "KLC Wiring"};
    for (int i = 0; i < 4; ++i) {
        m_boxes[size_t(i)] = new QCheckBox(tr(boxTexts[i]), this);
        SetControlId(m_boxes[size_t(i)], boxIds[i]);
        boxRow->addWidget(m_boxes[size_t(i)]);
        // The audio and density choices change only through the wizard.
        connect(m_boxes[size_t(i)], &QCheckBox::clicked, this, [this] { RestoreSizing(); });
    }
    layout->addLayout(boxRow);

    m_reset = new QPushButton(tr("&Reset to Defaults"), this);
    SetControlId(m_reset, kIdReset);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(m_reset);
    layout->addLayout(resetRow);
    layout->addStretch(1);

    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_model.resources.LoadFromIntercom(m_icom, m_env, false);
        Display();
    });
    connect(m_wizard, &QPushButton::clicked, this, &CResourcePage::OnWizard);
    // Held in a function member so that OnWizard does not depend on the dialog itself. The state
    // takes over the wizard's record only when the dialog ends with the Finish id; any other
    // ending returns false and OnWizard leaves the model's figures alone.
    runWizard = [this](WizardState& state) {
        CConfigurationWizard wizard(state, WizardEnv::From(m_icom, m_env.IsFile()), this);
        if (wizard.DoModal() != CZunPropertySheet::kIdWizardFinish)
            return false;
        state = wizard.Model().State();
        return true;
    };
    // Must stay last: Display touches every control created above.
    Display();
}

// By the time a click or edit is signalled, the control already shows the new value. Display puts
// the model's value back before the message opens, so the user does not see the refused value
// behind it. setChecked emits no clicked signal, so redrawing the boxes does not lead back here.
void CResourcePage::RestoreSizing()
{
    Display();
    ShowMessage(ConfigSheetText::kUseWizard, PromptButtons::Ok, PromptIcon::Information);
}

// The wizard works on a copy of the sizing figures made after the sizing request. TakeWizardResult
// moves that copy back into the page model; the redraw then shows the new frames and ports, which
// this page's own fields refuse to change.
void CResourcePage::OnWizard()
{
    m_model.RequestSizingParameters();
    WizardState state = m_model.resources.MakeWizardState();
    if (!runWizard || !runWizard(state))
        return;
    m_model.resources.TakeWizardResult(state, m_icom, m_env);
    Display();
}

void CResourcePage::LoadPageValues(bool reload)
{
    m_model.resources.LoadFromIntercom(m_icom, m_env, reload);
    Display();
}

void CResourcePage::StorePageValues(bool apply)
{
    m_model.resources.ApplyToIntercom(m_icom, m_env, apply);
}

// With true, copies the fields into the model; with false, redraws them from it. It does not
// validate, and the result is true in both directions, so callers that need a check must call
// Validate themselves.
bool CResourcePage::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        Display();
        return true;
    }
    // Frames and ports are skipped because the model, not the field, holds their valid value. The
    // alpha size is not read here either: its buttons store it as soon as they are clicked.
    for (int r = 0; r < kResourceRowCount; ++r)
        if (r != kRowFrames && r != kRowPorts)
            m_model.resources.rows[size_t(r)] = EditValue(m_edits[size_t(r)]);
    return true;
}

// Copies the fields first, so that a figure still being typed is checked too. On failure the
// message is shown, the focus goes to the offending row and false keeps the page active; a
// negative row means that the error belongs to no single field.
bool CResourcePage::OnKillActive()
{
    DoDataExchange(true);
    SheetError error;
    if (!m_model.resources.Validate(m_icom, &error)) {
        ShowError(error);
        if (error.row >= 0)
            m_edits[size_t(error.row)]->setFocus();
        return false;
    }
    Display();
    return true;
}

// Redraws the whole page from the model and the view computed from it. m_showing is raised for the
// duration so that the edit handler ignores anything set here, and must be lowered again at the
// end, or typed figures would no longer reach the model.
void CResourcePage::Display()
{
    m_showing = true;
    CResourcePageModel& page = m_model.resources;
    const ResourcePageView v = page.View(m_icom, m_env);
    m_type->setText(QString::fromStdString(v.typeText));
    for (int r = 0; r < kResourceRowCount; ++r) {
        SetEdit(m_edits[size_t(r)], page.rows[size_t(r)]);
        m_edits[size_t(r)]->setEnabled(v.rowEnabled[size_t(r)]);
        m_edits[size_t(r)]->setReadOnly(v.readOnly);
        m_edits[size_t(r)]->setVisible(v.rowShown[size_t(r)]);
        m_labels[size_t(r)]->setVisible(v.rowShown[size_t(r)]);
        MarkChanged(m_labels[size_t(r)], page.RowChanged(r, m_icom));
    }
    for (int f = 0; f < 8; ++f) {
        m_ranges[size_t(f)]->setText(QString::fromStdString(v.frameRangeText[size_t(f)]));
        m_ranges[size_t(f)]->setVisible(v.rowShown[size_t(kRowFrame1 + f)]);
    }
    m_framesCaption->setVisible(v.framesCaptionShown);
    m_alphaGroup->setVisible(v.alphaGroupShown);
    m_alphaGroup->setEnabled(v.alphaGroupEnabled);
    // The index is compared with i + 1, so 1 selects the 4-character button and 3 the 8-character
    // one.
    const int alphaIndex = CIntercom::AlphaSizeIndex(page.alphaSize);
    for (int i = 0; i < 3; ++i)
        m_alpha[size_t(i)]->setChecked(alphaIndex == i + 1);
    // These three arrays follow the box order of the constructor. Read-only overrides the enabled
    // flags below, while visibility is independent of it. An enabled box is still no free choice:
    // a click on it goes to RestoreSizing.
    const bool values[] = {page.testAudio, page.redundantAudio, page.highDensity, page.klcWiring};
    const bool enabled[] = {v.testAudioEnabled, v.redundantEnabled, v.highDensityEnabled, v.klcWiringShown};
    const bool shown[] = {true, true, v.highDensityShown, v.klcWiringShown};
    for (int i = 0; i < 4; ++i) {
        m_boxes[size_t(i)]->setChecked(values[i]);
        m_boxes[size_t(i)]->setEnabled(enabled[i] && !v.readOnly);
        m_boxes[size_t(i)]->setVisible(shown[i]);
        MarkChanged(m_boxes[size_t(i)], page.BoxChanged(i, m_icom));
    }
    m_reset->setEnabled(v.resetEnabled);
    m_wizard->setEnabled(v.wizardEnabled);
    m_showing = false;
}

// ---------------------------------------------------------------------------

COptionPage::COptionPage(CConfigSheetModel& model, CIntercom& icom, const ConfigSheetEnv& env)
    : CZunPropertyPage(kPageId, tr("Options")), m_model(model), m_icom(icom), m_env(env)
{
    auto* layout = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[] = {"Talk levels:", "Listen levels:", "Setup pages per port:", "Physical panels per port:",
                            "Keys per setup page:", "Maximum IFB priority:", "Panels with key labels:",
                            "Key labels per panel:"};
    // Digits allowed per field, in label order: the panels with key labels may have four, up to
    // 9999, the others three, up to 999. The label order is repeated in DoDataExchange and Display
    // and must stay the same in all of them.
    const int lengths[] = {3, 3, 3, 3, 3, 3, 4, 3};
    for (int i = 0; i < 8; ++i) {
        m_edits[size_t(i)] = new QLineEdit(this);
        m_edits[size_t(i)]->setMaxLength(lengths[i]);
        m_edits[size_t(i)]->setValidator(new QIntValidator(0, 9999, m_edits[size_t(i)]));
        m_edits[size_t(i)]->setMaximumWidth(60);
        SetControlId(m_edits[size_t(i)], 1870 + i);
        m_labels[size_t(i)] = new QLabel(tr(labels[i]), this);
        grid->addWidget(m_labels[size_t(i)], i, 0);
        grid->addWidget(m_edits[size_t(i)], i, 1);
        // Takes over all eight figures on each keystroke but refreshes only the bold marks. A full
        // Display would write the model's value back while the user types, turning a field just
        // emptied into 0.
        connect(m_edits[size_t(i)], &QLineEdit::textEdited, this, [this] {
            DoDataExchange(true);
            ShowChangedMarks();
        });
    }
    grid->setRowStretch(8, 1);
    layout->addLayout(grid);
    auto* right = new QVBoxLayout;
    // Some of these ids also occur on the Resources page, 1037 and 1614 among them, so an id
    // identifies a control only within its own page.
    const int boxIds[] = {1036, 1037, 1038, 1614, 1615, 1616, 1617, 1618, 1619, 1620};
    for (int i = 0; i < kOptionBoxCount; ++i) {
        m_boxes[size_t(i)] = new QCheckBox(tr(COptionPageModel::BoxTexts()[size_t(i)]), this);
        SetControlId(m_boxes[size_t(i)], boxIds[i]);
        right->addWidget(m_boxes[size_t(i)]);
        // The click is handed to the model, which also gets the intercom, and the whole page is
        // redrawn afterwards. What the boxes finally show is therefore the model's decision and
        // not the state the click left behind.
        connect(m_boxes[size_t(i)], &QCheckBox::clicked, this, [this, i](bool checked) {
            m_model.options.ClickBox(i, checked, m_icom);
            Display();
        });
    }
    m_reset = new QPushButton(tr("&Reset to Defaults"), this);
    SetControlId(m_reset, 2211);
    right->addStretch(1);
    right->addWidget(m_reset, 0, Qt::AlignRight);
    layout->addLayout(right, 1);
    // Resets the model's options only; the intercom is not passed along, so the description stays
    // as it is until the values are applied.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_model.options.ResetToDefaults();
        Display();
    });
    Display();
}

void COptionPage::LoadPageValues(bool reload)
{
    m_model.options.LoadFromIntercom(m_icom, reload);
    Display();
}

void COptionPage::StorePageValues(bool apply) { m_model.options.ApplyToIntercom(m_icom, apply); }

// Same contract as on the Resources page: true copies the fields into the model, false redraws,
// and nothing is validated. All eight figures are read, as none of them is reserved for the
// wizard.
bool COptionPage::DoDataExchange(bool saveAndValidate)
{
    COptionPageModel& o = m_model.options;
    // Pointers in label order, so that field i of the page lands in the matching model member.
    uint32_t* fields[] = {&o.talkLevels, &o.listenLevels, &o.pagesPerPort, &o.panelsPerPort,
                          &o.keysPerPage, &o.maxIFBPriority, &o.portsWithKeyLabels, &o.keyLabelsPerPort};
    if (saveAndValidate) {
        for (int i = 0; i < 8; ++i)
            *fields[i] = EditValue(m_edits[size_t(i)]);
    } else {
        Display();
    }
    return true;
}

// The options are checked against the ports figure in the Resources model, not the one in the
// intercom description, so both pages are judged by what the sheet currently holds. A failure
// shows the message, focuses the row if one is named and refuses to leave the page.
bool COptionPage::OnKillActive()
{
    DoDataExchange(true);
    SheetError error;
    if (!m_model.options.Validate(m_model.resources.rows[kRowPorts], &error)) {
        ShowError(error);
        if (error.row >= 0)
            m_edits[size_t(error.row)]->setFocus();
        return false;
    }
    return true;
}

// Needs no guard like m_showing, because the edit and box handlers listen to textEdited and
// clicked, which changes made by the program do not emit.
void COptionPage::Display()
{
    const COptionPageModel& o = m_model.options;
    const OptionPageView v = o.View(m_icom, IsOptionPageLocked(m_icom, m_env), m_env.configRestricted);
    const uint32_t values[] = {o.talkLevels, o.listenLevels, o.pagesPerPort, o.panelsPerPort,
                               o.keysPerPage, o.maxIFBPriority, o.portsWithKeyLabels, o.keyLabelsPerPort};
    // The last two fields share one flag: the number of panels with key labels and the labels per
    // panel are enabled or disabled together.
    const bool enabled[] = {v.talkEnabled, v.listenEnabled, v.pagesEnabled, v.panelsEnabled,
                            v.keysEnabled, v.priorityEnabled, v.keyLabelsEnabled, v.keyLabelsEnabled};
    for (int i = 0; i < 8; ++i) {
        SetEdit(m_edits[size_t(i)], values[i]);
        m_edits[size_t(i)]->setEnabled(enabled[i]);
        m_edits[size_t(i)]->setReadOnly(v.readOnly);
    }
    for (int i = 0; i < kOptionBoxCount; ++i) {
        m_boxes[size_t(i)]->setChecked(o.boxes[size_t(i)]);
        m_boxes[size_t(i)]->setEnabled(v.boxEnabled[size_t(i)] && !v.readOnly);
    }
    m_reset->setEnabled(v.resetEnabled);
    ShowChangedMarks();
}

// Called after each typed character as well as from Display, so it touches only fonts and no
// values.
void COptionPage::ShowChangedMarks()
{
    // As on the Resources page: a figure or box that differs from the
    // description is marked.
    const COptionPageModel::ChangedMarks marks = m_model.options.Marks(m_icom);
    for (size_t i = 0; i < m_labels.size(); ++i)
        MarkChanged(m_labels[i], marks.figures[i]);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        MarkChanged(m_boxes[i], marks.boxes[i]);
}

// ---------------------------------------------------------------------------

CCapabilityPage::CCapabilityPage(CIntercom& icom, const ConfigSheetEnv& env, std::function<void()> rebuildMenu)
    : CZunPropertyPage(kPageId, tr("Capabilities")), m_icom(icom), m_env(env), m_rebuildMenu(std::move(rebuildMenu))
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    SetControlId(m_list, kIdList);
    m_list->setHorizontalHeaderLabels({tr("Description"), tr("State")});
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_list);
    // The signal carries no modifier keys, so the Ctrl state is read from the application while
    // the click is handled.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        ClickRow(row, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    FillList();
}

// Entry i of m_rows describes table row i, which ClickRow relies on to find the capability bit;
// the table must therefore not be sorted on its own. The table takes ownership of the items passed
// to setItem.
void CCapabilityPage::FillList()
{
    m_rows = CapabilityRows(m_icom);
    m_list->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const CapabilityRow& row = m_rows[size_t(i)];
        auto* description = new QTableWidgetItem(QString::fromStdString(row.description));
        auto* state = new QTableWidgetItem(row.present ? tr("Yes") : tr("No"));
        state->setForeground(row.present ? QColor(0, 128, 0) : QColor(160, 0, 0));
        // Comes after the green or red color so that gray replaces it when the configuration is
        // restricted.
        if (m_env.configRestricted) {
            description->setForeground(Qt::gray);
            state->setForeground(Qt::gray);
        }
        m_list->setItem(i, 0, description);
        m_list->setItem(i, 1, state);
    }
}

// A plain click only selects the row; Ctrl+click toggles the capability. The change goes directly
// to the intercom and does not wait for the sheet's Apply, so closing the sheet by other means
// does not take it back.
void CCapabilityPage::ClickRow(int row, bool ctrl)
{
    if (!ctrl || row < 0 || row >= int(m_rows.size()))
        return;
    // In VIEW a Ctrl+click changes nothing either.
    if (!ToggleCapability(m_icom, m_rows[size_t(row)].bit, !m_env.MayChange()))
        return;
    // The menu is rebuilt only after a successful toggle; the hook may be empty.
    if (m_rebuildMenu)
        m_rebuildMenu();
    // The state is read back from the intercom instead of being inverted here, so the row shows
    // what is actually set.
    m_rows[size_t(row)].present = m_icom.HasCapability(m_rows[size_t(row)].bit);
    m_list->item(row, 1)->setText(m_rows[size_t(row)].present ? tr("Yes") : tr("No"));
    m_list->item(row, 1)->setForeground(m_rows[size_t(row)].present ? QColor(0, 128, 0) : QColor(160, 0, 0));
}

// ---------------------------------------------------------------------------

CConfigurationSheet::CConfigurationSheet(CIntercom& icom, const ConfigSheetEnv& env, const ConfigSheetHooks& hooks,
                                         QWidget* parent)
    : CZunPropertySheet(kSheetId, tr("Intercom Configuration"), parent),
      m_icom(icom),
      m_env(env),
      m_model(icom, env, hooks)
{
    // Has to precede the pages, whose constructors display the model's figures.
    m_model.Load(false);
    m_model.RequestSizingParameters();
    // Both pages get the same model, which lets the Options page validate against the ports figure
    // of the Resources page.
    m_resources = new CResourcePage(m_model, icom, env);
    m_options = new COptionPage(m_model, icom, env);
    AddPage(m_resources);
    AddPage(m_options);
    if (env.showCapabilities) {
        m_capabilities = new CCapabilityPage(icom, env, hooks.rebuildMenu);
        AddPage(m_capabilities);
    }
    // OK shows "Apply" and the apply button "Test"; both are the sheet's own.
    QPushButton* apply = Button(kIdOk);
    QPushButton* test = Button(kIdApplyNow);
    // Drops every connection made from the button's signals. This must happen before the new ones
    // are made; otherwise the base sheet's own handling would run in addition to the handlers
    // below.
    apply->disconnect();
    test->disconnect();
    apply->setText(tr("&Apply"));
    test->setText(tr("&Test"));
    connect(apply, &QPushButton::clicked, this, &CConfigurationSheet::OnApplyButton);
    connect(test, &QPushButton::clicked, this, &CConfigurationSheet::OnTestButton);
    // The pages never mark themselves modified: the Test button follows
    // only the rules of the ONLINE resize.
    apply->setEnabled(IsApplyButtonEnabled(icom, env));
    test->setEnabled(IsTestButtonEnabled(icom, env));
    // The capability page may have been there last time and be absent now: a remembered index 2
    // with two pages becomes min(2, 1) = 1.
    SetActivePage(std::min(g_lastActivePage, GetPageCount() - 1));
    // QDialog emits finished for each way of ending through done, accept or reject, so the page is
    // remembered after a cancel as well.
    connect(this, &QDialog::finished, this, [this] { g_lastActivePage = GetActiveIndex(); });
}

// The active page may refuse first, with its own message. Then the fields of both pages are
// copied, so that the model is complete whichever page is in front. If the model's Apply returns
// false, the sheet stays open with the figures as entered.
void CConfigurationSheet::OnApplyButton()
{
    CZunPropertyPage* page = GetActivePage();
    if (page && !page->OnKillActive())
        return;
    m_resources->DoDataExchange(true);
    m_options->DoDataExchange(true);
    if (!m_model.Apply())
        return;
    done(kIdOk);
}

// Goes through the same steps as Apply but leaves the sheet open. The model's Test is evaluated
// before runSizeTest is looked at, so it runs even when no size test is installed; the size test
// itself follows only when Test succeeds.
void CConfigurationSheet::OnTestButton()
{
    CZunPropertyPage* page = GetActivePage();
    if (page && !page->OnKillActive())
        return;
    m_resources->DoDataExchange(true);
    m_options->DoDataExchange(true);
    if (m_model.Test() && runSizeTest)
        runSizeTest();
    // Redraws the options from the model whether or not the test ran, since Test may have left
    // figures that differ from the fields.
    m_options->DoDataExchange(false);
}
