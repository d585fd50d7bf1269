#pragma once
// The six pages of the network audio card status sheet: the card and
// channel choice, then connection, VOIP, network, error and pass-through
// statistics. A statistics page shows empty fields until its status pages
// have had a reply.

#include <string>
#include <vector>

#include "diagnostics/gui/LUMOStatSheet.h"

class CZunComboBoxEx;
class CZunStatic;
class QFormLayout;

// A page of labelled value fields.
class CLUMOFieldsPage : public CLUMOPropertyPage {
    Q_OBJECT
public:
    using CLUMOPropertyPage::CLUMOPropertyPage;
    CZunStatic* Field(int controlId) const;
    QString FieldText(int controlId) const;

protected:
    CZunStatic* AddField(QFormLayout* form, int controlId, const char* label);
    // The fields in the order they were added; missing texts leave them empty.
    void SetTexts(const std::vector<std::string>& texts);
    // The card's records when a card and channel are shown and every page of
    // the mask has had a reply; the status record is locked meanwhile.
    template <class F> void ShowWhenValid(unsigned pageMask, F&& format);

    std::vector<CZunStatic*> m_fields;
};

class CLUMOCardPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 477;
    static constexpr int kIdCard = 2470, kIdChannel = 2471;
    explicit CLUMOCardPage(CLUMOStatSheet& sheet);
    void OnInitDialog() override;
    void UpdateDisplay(bool resetRates) override;
    unsigned GetRequestPages() override { return 63; }
    CZunComboBoxEx* CardCombo() const { return m_card; }
    CZunComboBoxEx* ChannelCombo() const { return m_channel; }

private:
    void FillCardCombo();
    void FillChannelCombo();
    void SyncCard();
    void SyncChannel();

    CZunComboBoxEx* m_card;
    CZunComboBoxEx* m_channel;
};

class CLUMOConnectPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 478;
    explicit CLUMOConnectPage(CLUMOStatSheet& sheet);
    void UpdateDisplay(bool resetRates) override;
    unsigned GetRequestPages() override { return 17; }
};

class CLUMOVOIPPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 479;
    explicit CLUMOVOIPPage(CLUMOStatSheet& sheet);
    void UpdateDisplay(bool resetRates) override;
    unsigned GetRequestPages() override { return 2; }
};

class CLUMONetworkPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 480;
    explicit CLUMONetworkPage(CLUMOStatSheet& sheet);
    void UpdateDisplay(bool resetRates) override;
    // Pages 2 and 4 on the first poll (page 4 brings the rate in use that
    // the bandwidths need), then page 2.
    unsigned GetRequestPages() override;
    void RequestClear() override;
    bool OnSetActive() override;

private:
    void ResetRates();
    bool m_firstPoll = true;
};

class CLUMOErrorPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 481;
    explicit CLUMOErrorPage(CLUMOStatSheet& sheet);
    void UpdateDisplay(bool resetRates) override;
    unsigned GetRequestPages() override { return 8; }
};

class CLUMOSerialPage : public CLUMOFieldsPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 496;
    explicit CLUMOSerialPage(CLUMOStatSheet& sheet);
    void UpdateDisplay(bool resetRates) override;
    unsigned GetRequestPages() override { return 32; }
};
