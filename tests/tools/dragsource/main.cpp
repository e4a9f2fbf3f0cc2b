// A drag source for end-to-end tests, standing in for a file manager: a small window
// that starts a real drag (XDND on X11) of the files and URLs it was given, as a
// text/uri-list, when the mouse button is pressed in it.
//
//   qims_dragsource [--actions copy|move|copy,move] PATH-OR-URL...
//
// Paths become file: URLs (percent-encoded); arguments with a scheme are taken as
// they are. It prints one line per event on standard output, so a test can wait for
// each step instead of sleeping: "ready" once the window is shown, "dragging" when the
// drag starts, "action N" whenever the target's answer changes (Qt::DropAction: 0 no
// drop, 1 copy, 2 move), and "done N" with the action the drag ended with.
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

void say(const QByteArray &line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DragSource : public QWidget {
public:
    DragSource(QByteArray uriList, Qt::DropActions actions)
        : m_uriList(std::move(uriList)), m_actions(actions) {
        setWindowTitle(QStringLiteral("qims drag source"));
        setGeometry(10, 10, 120, 80);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(colours);
        setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/uri-list"), m_uriList);
        drag->setMimeData(mime);
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { say("action " + QByteArray::number(int(action))); });
        say("dragging");
        const Qt::DropAction result = drag->exec(m_actions, Qt::CopyAction);
        say("done " + QByteArray::number(int(result)));
    }

private:
    QByteArray m_uriList;
    Qt::DropActions m_actions;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    Qt::DropActions actions = Qt::CopyAction;
    if (arguments.size() >= 2 && arguments.first() == QStringLiteral("--actions")) {
        const QString names = arguments.at(1);
        arguments = arguments.mid(2);
        actions = {};
        if (names.contains(QStringLiteral("copy")))
            actions |= Qt::CopyAction;
        if (names.contains(QStringLiteral("move")))
            actions |= Qt::MoveAction;
    }
    QByteArray uriList;
    for (const QString &argument : arguments) {
        const bool isUrl = argument.contains(QStringLiteral("://"));
        uriList += (isUrl ? argument.toUtf8() : QUrl::fromLocalFile(argument).toEncoded()) + "\r\n";
    }
    DragSource window(uriList, actions);
    window.show();
    QTimer::singleShot(0, [] { say("ready"); });
    return QApplication::exec();
}
