#pragma once
// The image test's version bar: the bottom 50 pixels of the test window at its full width,
// without a background of its own, so the video shows through. It shows one text (at most 255
// characters) in "宋体" 30 pt, white with a dark shadow, at (10, 5); setting the text repaints it.

#include <QWidget>

namespace vx::video {

class CImageTestShowVersionDlg final : public QWidget {
public:
    static constexpr int Height = 50;
    static constexpr int MaxChars = 255;

    explicit CImageTestShowVersionDlg(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Over the bottom of the parent at its full width.
    void placeOverParent();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace vx::video
