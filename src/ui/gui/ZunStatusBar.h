#pragma once
// The main frame's status bar: panes with ids, styles and widths (sized to
// their text where asked), the pair of link lamps (transmit and receive,
// each off, active or in error) in pane 13, context help per pane, and the
// connected-users list on a double click of the users pane.

#include <cstdint>
#include <span>
#include <vector>

#include <QStatusBar>
#include <QStringList>

// Pane styles.
namespace PaneStyle {
constexpr uint32_t NoBorders = 0x00000100;
constexpr uint32_t PopOut = 0x00000200;
constexpr uint32_t Disabled = 0x04000000; // no text is drawn
constexpr uint32_t Stretch = 0x08000000;  // takes the room the others leave
} // namespace PaneStyle

class CZunStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kLampPane = 13;
    static constexpr int kUsersPaneId = 18;
    static constexpr int kPaneBorder = 2; // text inset inside a pane's frame
    static constexpr int kPaneGap = 2;    // between panes
    static constexpr int kMargin = 2;     // around all panes

    explicit CZunStatusBar(QWidget* parent = nullptr);

    // One pane per id, no style, width 0.
    void SetIndicators(std::span<const int> ids);
    int GetCount() const { return int(m_panes.size()); }
    void SetPaneInfo(int index, int id, uint32_t style, int width);
    void GetPaneInfo(int index, int& id, uint32_t& style, int& width) const;
    int GetItemId(int index) const;
    int CommandToIndex(int id) const;
    bool SetPaneText(int index, const QString& text, bool redraw = true);
    QString GetPaneText(int index) const;
    // The pane's text as the pane shows it: cut with "…" where it has no
    // room for all of it.
    QString GetShownPaneText(int index) const;
    QRect GetItemRect(int index) const;

    virtual bool IsTransmitLamp() const { return m_transmit != 0; }
    virtual bool IsReceiveLamp() const { return m_receive != 0; }
    virtual bool IsTransmitErrorLamp() const { return m_transmitError != 0; }
    virtual bool IsReceiveErrorLamp() const { return m_receiveError != 0; }
    virtual void SetTransmitLamp(int value) { SetLamp(m_transmit, value); }
    virtual void SetReceiveLamp(int value) { SetLamp(m_receive, value); }
    virtual void SetTransmitErrorLamp(int value) { SetLamp(m_transmitError, value); }
    virtual void SetReceiveErrorLamp(int value) { SetLamp(m_receiveError, value); }
    // Stores and redraws the lamps only when the value differs.
    virtual void SetLamp(int& flag, int value);
    // Redraws the lamp pane.
    virtual void DrawLamps();
    // The cell of the lamp strip the pair starts at now.
    int LampCell() const;

    virtual void SetPaneWidthFromString(int index, int id, uint32_t style, int stringId);
    virtual void SetPaneWidthFromText(int index, int id, uint32_t style, const QString& text);
    // Wide enough for the widest of texts, measured in the font in use.
    void SetPaneWidthFromTexts(int index, int id, uint32_t style, const QStringList& texts);
    // A new text sizes the pane to it (growOnly: never narrower); answers
    // whether the text changed.
    virtual bool SetPaneTextAutoWidth(int index, const QString& text, bool growOnly);

    // The help id of the pane at point: pane id + 0x10000, or 0x50000.
    uint32_t HelpHitTest(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Pane {
        int id = 0;
        uint32_t style = 0;
        int width = 0;
        QString text;
        // The texts the pane was sized to fit: they are measured again in the
        // font in use, so a later font change never cuts the pane's text.
        QStringList fitTexts;
    };
    int PaneWidth(const Pane& pane) const;
    QString FittedText(const QString& text, const QRect& paneRect) const;
    std::vector<QRect> PaneRects() const;
    int PaneAt(const QPoint& point) const;
    int TextWidth(const QString& text) const;

    std::vector<Pane> m_panes;
    int m_transmit = 0;
    int m_receive = 0;
    int m_transmitError = 0;
    int m_receiveError = 0;
};
