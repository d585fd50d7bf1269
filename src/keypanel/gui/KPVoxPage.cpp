// The Vox page of the keypanel configuration sheet: the port's voice-operated
// switch, its threshold and hold time stepped by up-down controls.

#include <QGridLayout>
#include <QLabel>

#include "icom/ItemKind.h"
#include "keypanel/KeypanelConfigStrings.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "resources/GainViewRules.h"
#include "resources/GainViewStrings.h"
#include "resources/VoxSettings.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunSpinner.h"
#include "ui/gui/ZunStatic.h"

namespace {

constexpr int kIconVox = 10;
constexpr int kCellSize = 20;

} // namespace

// Construction only builds and wires the controls. The values they show arrive later, when
// OnInitDialog calls LoadPageValues.
CKPVoxPage::CKPVoxPage(CMEROeditDoc& doc, int port) : CKPConfigPage(kTemplateId, KpCfgStr::VoxCaption, 2, doc, port)
{
    auto* layout = new QGridLayout(this);
    m_enableCell = new CZBMSingle(this, kIdEnableCell);
    m_enableCell->resize(kCellSize, kCellSize);
    m_enableCell->SetupGrid(kIconVox, true);
    m_enable = new CZunCheckBox(QStringLiteral(" &Enable VOX"), this, kIdEnable);
    layout->addWidget(m_enableCell, 0, 0);
    layout->addWidget(m_enable, 0, 1, 1, 3);
    // Builds one caption, value and spinner row, and hands the two new controls back through the
    // reference parameters so that the members can be set in one call.
    const auto valueRow = [&](int row, const char* caption, int textId, int spinId, CZunStatic*& text,
                              CZunSpinner*& spin) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        text = new CZunStatic(QString(), this, textId);
        // Half as wide again as the sample text, so a sample 60 pixels wide gives 90. Multiplying
        // before dividing leaves the integer rounding to the last step.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("-126.0 dB")) * 3 / 2);
        spin = new CZunSpinner(this, spinId);
        // The buddy makes the caption's & mnemonic move the focus to the spinner, since a QLabel
        // takes no input itself.
        label->setBuddy(spin);
        layout->addWidget(label, row, 1);
        layout->addWidget(text, row, 2);
        layout->addWidget(spin, row, 3);
    };
    valueRow(1, "&Vox Threshold: ", kIdThreshold, kIdThresholdSpin, m_thresholdText, m_thresholdSpin);
    valueRow(2, "&Hold Time: ", kIdHoldTime, kIdHoldSpin, m_holdText, m_holdSpin);
    m_viaUpl = new CZunCheckBox(QStringLiteral(" Enabled via UPL statement"), this, kIdViaUpl);
    m_viaUpl->setEnabled(false); // shows what a logic statement does
    layout->addWidget(m_viaUpl, 3, 1, 1, 3);
    layout->setRowStretch(4, 1);

    // Qt emits clicked for a user's press but not for setChecked, so this handler stands for user
    // input only.
    connect(m_enable, &QAbstractButton::clicked, this, [this] {
        if (IsViewOrServerState() || Locked()) {
            // The box has already flipped when clicked arrives, so a refused click is undone by
            // writing m_enabled back to it.
            DoDataExchange(false);
            return;
        }
        m_enabled = m_enable->GetCheck();
        // Must come before LoadPageValues, which copies the document's values over the members
        // while m_dirty is clear and would lose the click.
        MarkDirty();
        LoadPageValues(false);
    });
    connect(m_thresholdSpin, &CZunSpinner::command, this,
            [this] { StepThreshold(m_thresholdSpin->IsUpperActive() ? 1 : -1); });
    connect(m_holdSpin, &CZunSpinner::command, this, [this] { StepHoldTime(m_holdSpin->IsUpperActive() ? 1 : -1); });
}

bool CKPVoxPage::Locked() const { return IsLockedBy("KP.Vox.Settings"); }

void CKPVoxPage::OnInitDialog()
{
    // Cleared before the load below, so that LoadPageValues takes the document's values instead of
    // keeping the members.
    m_dirty = false;
    // The values are read in the normal text colour: a label starts red,
    // which in this program means off or bad.
    const ColorRef normal = CurrentSystemColors().windowText;
    m_thresholdText->SetForeColor(normal);
    m_holdText->SetForeColor(normal);
    const bool locked = Locked();
    // StepValue tests this flag on the text, so the steppers obey the lock as it stood here, while
    // the enable box's handler asks Locked() at each click.
    m_thresholdText->SetLocked(locked);
    m_holdText->SetLocked(locked);
    m_enable->SetReadOnly(locked);
    LoadPageValues(false);
    CZunPropertyPage::OnInitDialog();
}

void CKPVoxPage::ShowThreshold()
{
    m_thresholdText->setText(QString::fromStdString(GainViewRules::FormatVoxThreshold(m_threshold)));
}

void CKPVoxPage::ShowHoldTime()
{
    m_holdText->setText(QString::fromStdString(GainViewRules::FormatVoxHold(m_holdTime)));
}

// A step outside VIEW and SERVER state, while the value is not locked.
void CKPVoxPage::StepValue(int& value, int delta, int (*clamp)(int), CZunStatic& text)
{
    if (IsViewOrServerState() || text.IsLocked())
        return;
    // Clamping follows the addition. If the clamp gives back the old value, the text is still
    // highlighted and the page marked, but StorePageValues finds no difference in that field and
    // leaves it alone.
    value = clamp(value + delta);
    ShowThreshold();
    ShowHoldTime();
    text.SetHighlighted(true);
    MarkDirty();
}

void CKPVoxPage::StepThreshold(int delta)
{
    StepValue(m_threshold, delta, GainViewRules::ClampVoxThreshold, *m_thresholdText);
}

void CKPVoxPage::StepHoldTime(int delta) { StepValue(m_holdTime, delta, GainViewRules::ClampVoxHold, *m_holdText); }

// Serves both as load and as redraw: a clean page copies the port's record into the members, while
// an edited page, or a port without a record, shows the members as they are.
void CKPVoxPage::LoadPageValues(bool)
{
    const CVoxSettings* vox = m_doc.m_voxSettings.Get(m_port);
    if (!m_dirty && vox) {
        m_enabled = vox->enabled != 0;
        m_threshold = vox->threshold;
        m_holdTime = vox->holdTime;
        m_enable->SetModified(vox->enabledChanged != 0);
        m_thresholdText->SetHighlighted(vox->thresholdChanged != 0);
        m_holdText->SetHighlighted(vox->holdTimeChanged != 0);
    }
    ShowThreshold();
    ShowHoldTime();
    // Read from the document on every call, even with edits pending, because the page never stores
    // it.
    m_viaUpl->SetCheck(m_doc.IsPortVoxLogicEnabled(m_port) != 0);
    DoDataExchange(false);
    m_enableCell->SetCell(0, 0, m_enabled ? m_enableCell->onIcon : m_enableCell->offIcon);
    m_enableCell->update();
}

// False writes m_enabled to the box, true reads it back. Threshold and hold time need no exchange,
// as the steppers change their members directly. The result is false only when the user does not
// answer Yes to the question.
bool CKPVoxPage::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_enable->SetCheck(m_enabled);
        return true;
    }
    m_enabled = m_enable->GetCheck();
    // ONLINE the card says whether the port can switch by voice at all.
    if (m_validating && m_dirty && m_enabled && CurrentListViewFrame().AppMode() == kAppModeOnline &&
        !m_doc.IsPortCardFlag4(m_port)) {
        const std::string question = VoxNotSupportedQuestion(m_port);
        return ShowMessageBoxEx(this, std::string_view(question), MsgBox::kYesNo | MsgBox::kIconQuestion) ==
               MsgBox::kIdYes;
    }
    return true;
}

// Writes only the fields that differ from the record and sets the changed flag of each, which
// LoadPageValues later shows as highlighting.
void CKPVoxPage::StorePageValues(bool)
{
    CVoxSettings* vox = m_doc.m_voxSettings.Get(m_port);
    if (m_dirty && m_undo && vox) {
        // Called ahead of the first write, while the record still holds its old values.
        AddUndo(ItemKind::VoxSettings);
        // Both sides are reduced to on or off, so a stored 2 matches a ticked box and is not
        // rewritten as 1.
        if ((vox->enabled != 0) != (m_enabled != 0)) {
            vox->enabled = m_enabled ? 1 : 0;
            vox->enabledChanged = 1;
            vox->SetModified();
        }
        if (vox->threshold != m_threshold) {
            // The cast keeps one byte, so the value must lie within 0 to 255: 256 would be stored
            // as 0.
            vox->threshold = uint8_t(m_threshold);
            vox->thresholdChanged = 1;
            vox->SetModified();
        }
        if (vox->holdTime != m_holdTime) {
            vox->holdTime = uint8_t(m_holdTime);
            vox->holdTimeChanged = 1;
            vox->SetModified();
        }
    }
    // Cleared even when nothing was stored, so the next LoadPageValues reads the port's record
    // again if there is one.
    m_dirty = false;
}
