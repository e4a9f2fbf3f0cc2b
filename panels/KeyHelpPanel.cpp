#include "panels/KeyHelpPanel.h"

#include <QLabel>
#include <QStringList>

namespace {

constexpr int kLineHeight = 14;
constexpr int kTop = 28;

} // namespace

const QList<QPair<QString, QString>> &KeyHelpPanel::keys() {
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("Space, Ctrl+P"), QStringLiteral("Play / Pause")},
        {QStringLiteral("Ctrl+S"), QStringLiteral("Stop")},
        {QStringLiteral("Right, Page Up, Shift+Ctrl+F"), QStringLiteral("30 seconds forward")},
        {QStringLiteral("Left, Page Down, Shift+Ctrl+R"), QStringLiteral("30 seconds back")},
        {QStringLiteral("."), QStringLiteral("Next frame (paused)")},
        {QStringLiteral(","), QStringLiteral("Previous frame (paused)")},
        {QStringLiteral("[  ]"), QStringLiteral("Slower / faster")},
        {QStringLiteral("="), QStringLiteral("Normal speed")},
        {QStringLiteral("Up, Home, F8"), QStringLiteral("Volume +")},
        {QStringLiteral("Down, End, F7"), QStringLiteral("Volume -")},
        {QStringLiteral("F9"), QStringLiteral("Mute")},
        {QStringLiteral("0 - 9"), QStringLiteral("Go to marker")},
        {QStringLiteral("Ctrl+1 - Ctrl+9"), QStringLiteral("Set marker")},
        {QStringLiteral("R"), QStringLiteral("Loop between markers")},
        {QStringLiteral("N  P"), QStringLiteral("Next / previous chapter")},
        {QStringLiteral("F2"), QStringLiteral("Name a marker (marker list)")},
        {QStringLiteral("S"), QStringLiteral("Screenshot")},
        {QStringLiteral("V"), QStringLiteral("Next subtitle track, off")},
        {QStringLiteral("B"), QStringLiteral("Next audio track")},
        {QStringLiteral("G  H"), QStringLiteral("Subtitles 100 ms earlier / later")},
        {QStringLiteral("Alt+Enter, double click"), QStringLiteral("Full screen")},
        {QStringLiteral("Esc"), QStringLiteral("Leave full screen, close a panel")},
        {QStringLiteral("Backspace"), QStringLiteral("Next aspect mode")},
        {QStringLiteral("Mouse wheel"), QStringLiteral("Zoom")},
        {QStringLiteral("Ctrl+O"), QStringLiteral("Open file")},
        {QStringLiteral("Ctrl+L"), QStringLiteral("Playlist")},
        {QStringLiteral("Ctrl+M"), QStringLiteral("Markerlist")},
        {QStringLiteral("Ctrl+G"), QStringLiteral("Goto Position")},
        {QStringLiteral("F10"), QStringLiteral("Color Control")},
        {QStringLiteral("Ctrl+D"), QStringLiteral("On Screen Display")},
        {QStringLiteral("F1"), QStringLiteral("This help")},
        {QStringLiteral("Alt+X"), QStringLiteral("Close")},
    };
    return list;
}

KeyHelpPanel::KeyHelpPanel(PanelHost &host, QWidget *parent)
    : OverlayPanel(host,
                   {.title = QStringLiteral("Keys"),
                    .clientSize = QSize(360, kTop + int(keys().size()) * kLineHeight + 12)},
                   parent),
      title(new QLabel(QStringLiteral("Keys"), surface())), keyColumn(new QLabel(surface())),
      actionColumn(new QLabel(surface())) {
    setObjectName(QStringLiteral("keyHelpPanel"));
    placeCaption(title, 164, 8, 40, 13);
    QStringList keyLines;
    QStringList actionLines;
    for (const auto &[key, action] : keys()) {
        keyLines << key;
        actionLines << action;
    }
    const int height = int(keys().size()) * kLineHeight;
    for (QLabel *column : {keyColumn, actionColumn}) {
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->setTextFormat(Qt::PlainText);
    }
    keyColumn->setText(keyLines.join(QLatin1Char('\n')));
    actionColumn->setText(actionLines.join(QLatin1Char('\n')));
    keyColumn->setGeometry(12, kTop, 170, height);
    actionColumn->setGeometry(186, kTop, 168, height);
}

KeyHelpPanel::~KeyHelpPanel() = default;
