// S: the picture on show saved as PNG into the user's pictures folder. The
// picture is taken on the GUI thread (a reference to it), converted and written
// on a worker thread; the result comes back as a centre notice.
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include "app/MainWindow.h"
#include "player/ScreenshotFile.h"
#include "widgets/ErrorGuard.h"

void MainWindow::takeScreenshot(const QString &folder) {
    std::function<QImage()> grab =
        m_currentFile.isEmpty() ? std::function<QImage()>() : m_graph->pictureGrab();
    if (!grab) {
        drawCentreNotice(QStringLiteral("No picture to save"));
        return;
    }
    const QString target = folder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : folder;
    RefTime at = m_position;
    m_graph->currentPosition(at);
    const QString fileName = screenshotFileName(m_currentFile, at);
    QPointer<MainWindow> window(this);
    QThreadPool::globalInstance()->start([grab = std::move(grab), target, fileName, window] {
        const QString path = writeScreenshot(grab(), target, fileName);
        QMetaObject::invokeMethod(
            window,
            [window, path] {
                guarded(window->errorBox(), [&] {
                    window->drawCentreNotice(
                        path.isEmpty()
                            ? QStringLiteral("Screenshot failed")
                            : QStringLiteral("Screenshot %1").arg(QFileInfo(path).fileName()));
                });
                emit window->screenshotDone(path);
            },
            Qt::QueuedConnection);
    });
}
