#pragma once

#include <QGraphicsEffect>
#include <QImage>

class VideoWindow;

// Lets the video show through a panel as through a hardware overlay: the panel
// and its controls are drawn as usual, except that every pixel in the video
// window's colour key is left out, so whatever the window shows beneath the
// panel (the live picture) stays visible there. Set on the widget that holds
// all of a panel's content. GUI thread only.
class OverlayEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `video` must outlive the effect.
    OverlayEffect(QObject *parent, VideoWindow &video);

protected:
    void draw(QPainter *painter) override;

private:
    VideoWindow &m_video;
    // The last content with its key pixels cleared, drawn again for as long as the
    // content and the key stay the same (each new picture beneath repaints the panel).
    qint64 m_contentKey = 0;
    QRgb m_keyRgb = 0;
    QImage m_cleared;
};
