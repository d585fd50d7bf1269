// The keypanel view's dialogs: the gains dialog of the shown port, preset
// from the key the operator is on, and the configuration sheet of the port.

#include "icom/Intercom.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/PortGainRules.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "keypanel/gui/DlgVol.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"

void CKeypanelView::OpenGainsDialog()
{
    if (!CIntercom::Current().HasCapability(KpCapability::Volumes))
        return;
    CKeyAssnEdit* key = FocusedKeyEdit();
    if (key && key->setupPage >= 0 && key->setupPage != kNoSetupPage) {
        const KeyAssn firstTalk = m_doc.GetPortKeyAssn(key->port, 1, key->setupPage, key->key, 0);
        PortGainRules::PresetFromKey(PortGainRules::RememberedGainChoice(), key->Assignment(), key->talk == 0,
                                     firstTalk);
    }
    CDlgVol dialog(m_doc, m_port, this);
    // The key keeps a highlight while the dialog works on what it names.
    if (key)
        key->SetSelected(true);
    dialog.DoModal();
    if (key) {
        key->SetSelected(false);
        key->setFocus();
    }
}

void CKeypanelView::OpenConfigurationSheet()
{
    CAssnEdit::EndPickMode();
    RunKeypanelConfigSheet(m_doc, m_port, this);
    // The panel types may ask for another form of the view.
    m_host->RecreateView();
}
