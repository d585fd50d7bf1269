#pragma once
// "Intercom Resizing Test Results": waits up to 8 seconds for the intercom's
// answer to the resize test and shows what memory the proposed size needs
// and has. It sends nothing itself.

#include <functional>
#include <optional>

#include "setup/SizeTestModel.h"
#include "ui/gui/ZunDialog.h"

class QLabel;
class QTimer;

class CDlgIcomSizeTest : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2240;

    // What the dialog reads of the link driver: the answered mark of the
    // size-test slot and its stored result.
    struct Source {
        std::function<bool()> answered;
        std::function<std::optional<SizeTestResult>()> result;
    };

    explicit CDlgIcomSizeTest(Source source, QWidget* parent = nullptr, int tickMs = CSizeTestModel::kTickMs);

    const CSizeTestModel& Model() const { return m_model; }
    QString StatusText() const;
    QString FieldText(int index) const; // 0..5: RAM required, available, usage, FLASH ...

protected:
    void OnInitDialog() override;

private:
    void OnTick();
    void ShowTexts();

    Source m_source;
    CSizeTestModel m_model;
    QTimer* m_timer;
    QLabel* m_fields[6];
    QLabel* m_status;
};
