#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// A drawing surface with a current font and brush, as the player's drawing
// routines expect: callers set the font and the brush, then write texts and
// copy pictures. Texts are drawn without anti-aliasing so that the text cell's
// background stays exactly the brush colour. GUI thread only.
class Canvas {
public:
    struct Font {
        QString name = QStringLiteral("Tahoma");
        int pointSize = 8;
        QColor color = Qt::black;
        bool bold = false;
    };

    // `changed` is told the rectangle (inside the image) of every change.
    explicit Canvas(std::function<void(const QRect &)> changed = {});

    Font &font() { return m_font; }
    void setFont(const Font &font) { m_font = font; }
    // An invalid colour stands for "no colour": the text cell is left unfilled.
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor &color) { m_brushColor = color; }

    // Writes `text` with its top-left corner at (x, y) in the current font, the
    // text cell (advance width x font height) filled with the brush colour.
    // Points are taken at 96 dots per inch.
    void textOut(int x, int y, const QString &text);
    // Copies the part `sourceRect` of `source` stretched into `target`, as
    // StretchBlt does: pixels are copied, not blended, with nearest-pixel scaling.
    // `target` covers target.width() x target.height() pixels; empty rectangles
    // copy nothing.
    void copyRect(const QRect &target, const QImage &source, const QRect &sourceRect);
    void fillRect(const QRect &rect, const QColor &color);

    // The pixels (RGB32); resizing discards the content (filled black).
    const QImage &image() const { return m_image; }
    void resize(QSize size);

private:
    void notify(const QRect &rect);

    QImage m_image;
    Font m_font;
    QColor m_brushColor;
    std::function<void(const QRect &)> m_changed;
};
