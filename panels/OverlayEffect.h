#pragma once

#include <QGraphicsEffect>

class VideoWindow;

// Lets the video show through a panel as through a hardware overlay: the panel
// and its controls are drawn as usual, then every pixel in the video window's
// colour key is replaced by what the overlay shows at that point of the screen.
// Set on the widget `target` that holds all of a panel's content. GUI thread only.
class OverlayEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `video` must outlive the effect; `target` is the widget the effect is set on.
    OverlayEffect(QWidget *target, VideoWindow &video);

protected:
    void draw(QPainter *painter) override;

private:
    QWidget *m_target;
    VideoWindow &m_video;
};
