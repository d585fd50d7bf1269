#pragma once
// The progress bar of every progress dialog: a bar filled from the left in
// its colour with the percentage centred across it, drawn in inverse colours
// over the filled and the empty part. It never moves back, stops at 100 %
// and ignores a total of 0 (ui/ControlRules.h CProgressMeter); Clear starts
// again.
//
// Dialogs keep the bar as a member; Create makes its window as a child of
// the dialog, and the bar deletes that window itself unless the dialog did.

#include <cstdint>

#include <QFrame>
#include <QPointer>

#include "ui/ControlRules.h"

class CProgress;

// The bar's window.
class CProgressWindow : public QFrame {
    Q_OBJECT
public:
    CProgressWindow(CProgress& bar, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CProgress& m_bar;
};

class CProgress {
public:
    CProgress() = default;
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Places the bar in parent at (x, y) with the given size and shows it;
    // false when it was created already.
    bool Create(int y, ColorRef barColor, QWidget* parent, int x, int width, int height, ColorRef backgroundColor);
    void SetPos(uint64_t position, uint64_t total);
    void Clear();
    // Blocks instead of a continuous bar: count blocks of the width divided
    // by segmentsPerWidth; a count of 0 returns to the continuous bar.
    void SetSegments(int count, int segmentsPerWidth);

    int Percent() const { return m_meter.Percent(); }
    int FilledWidth() const { return m_meter.FilledWidth(); }
    bool IsCreated() const { return m_meter.IsCreated() && m_window; }
    QWidget* Window() const { return m_window; }
    // The percentage shows when asked to and, with auto-text, only on a bar
    // at least one text line high.
    bool IsTextShown() const;
    QString PercentText() const;

private:
    friend class CProgressWindow;
    void Paint(QPainter& painter);
    void Resized();

    QPointer<CProgressWindow> m_window;
    CProgressMeter m_meter;
    ColorRef m_barColor = 0;
    ColorRef m_backColor = 0;
    bool m_showText = false;
    bool m_autoText = false;
    bool m_continuous = true;
    int m_segments = 0;
    int m_segmentsPerWidth = 0;
};
