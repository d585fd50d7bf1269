#pragma once
// A push button that shows a picture (the keypanel's picture keys). It
// reports press and release to the window that holds it (0x8514, 0x8515)
// and can be latched, which draws it sunken.

#include <QAbstractButton>
#include <QPixmap>

class CZunODButton : public QAbstractButton {
    Q_OBJECT
public:
    // bitmapId 0: the default picture for the button's size.
    explicit CZunODButton(QWidget* parent = nullptr, int controlId = 0, int bitmapId = 0);

    // Takes the picture of a bitmap resource; 0 chooses the default picture
    // by the button's size (the small one below 37 x 34 pixels).
    void SetBitmap(int bitmapId);
    int BitmapId() const { return m_bitmapId; }
    QSize PictureSize() const { return m_picture.size(); }
    bool IsLatched() const { return m_latched; }
    void SetLatched(bool latched);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPixmap m_picture;
    int m_requestedId = 0; // 0: follow the size
    int m_bitmapId = 0;
    bool m_latched = false;
};
