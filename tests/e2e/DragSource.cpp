/*
 * Runs the drag source tool as a child process and steers a drag from its window with xdotool,
 * following the drag by the lines the tool prints. start() has to succeed before dropAt(), because
 * the drag begins with a press inside the tool's window. Both learn what the tool did through
 * printed(), which gathers its output in m_lines. Nothing is taken out of that list, so a line
 * printed early still satisfies a later check.
 */
#include "e2e/DragSource.h"

#include <QProcessEnvironment>

#include "e2e/E2eHarness.h"

namespace {

// The middle of the tool's window: (10 + 120 / 2, 10 + 80 / 2) = (70, 50).
constexpr QPoint SourceCentre(70, 50);

} // namespace

DragSource::DragSource(QString display) : m_display(std::move(display)) {}

DragSource::~DragSource() {
    E2eHarness::stopProcess(m_process);
}

bool DragSource::start(const QStringList &items, const QString &actions) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(QIMS_DRAGSOURCE_PATH),
                    QStringList{QStringLiteral("--actions"), actions} + items);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the drag source does not start: ") + m_process.errorString();
        return false;
    }
    if (!printed(QStringLiteral("ready"), 20000)) {
        m_error = QStringLiteral("the drag source's window does not show");
        return false;
    }
    return true;
}

std::optional<int> DragSource::dropAt(QPoint to) {
    // The baseline for accepted(): an answer counts only if it was printed after this point.
    const qsizetype answersBefore = m_lines.filter(QStringLiteral("action ")).size();
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                  QString::number(SourceCentre.x()), QString::number(SourceCentre.y()),
                  QStringLiteral("mousedown"), QStringLiteral("1")}) ||
        !printed(QStringLiteral("dragging"), 5000)) {
        m_error = QStringLiteral("the drag does not start");
        // The press may have gone through even though no drag was reported, so the button is let
        // go before giving up.
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return std::nullopt;
    }
    // On the way each motion makes the source ask the window beneath; at the target it
    // moves a pixel to and fro until the target has answered.
    constexpr int Steps = 6;
    for (int i = 1; i <= Steps; ++i) {
        const QPoint at = SourceCentre + (to - SourceCentre) * i / Steps;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        // An empty line never matches, so this call is a pause of about 50 ms that also collects
        // output.
        printed(QString(), 50);
    }
    // Windows crossed on the way may have answered too, so a new answer must exist and the latest
    // one must not be a refusal.
    const auto accepted = [&] {
        return m_lines.filter(QStringLiteral("action ")).size() > answersBefore &&
               m_lines.filter(QStringLiteral("action ")).last() != QStringLiteral("action 0");
    };
    for (int i = 0; i < 30 && !accepted(); ++i) {
        // The x coordinate alternates between to.x() and to.x() + 1, so each round is a real
        // motion. After 30 rounds of about 100 ms the button is released even without acceptance.
        const QPoint at = to + QPoint(i % 2, 0);
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        printed(QString(), 100);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    for (int waited = 0; waited < 10000; waited += 100) {
        for (const QString &line : std::as_const(m_lines))
            if (line.startsWith(QStringLiteral("done ")))
                return line.mid(5).toInt();
        printed(QString(), 100);
    }
    m_error = QStringLiteral("the drag does not end");
    return std::nullopt;
}

bool DragSource::xdotool(const QStringList &arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool DragSource::printed(const QString &line, int timeoutMs) {
    const bool found = E2eHarness::waitUntil(
        [&] {
            // This wait paces the polling, which is why waitUntil gets an interval of 0.
            m_process.waitForReadyRead(20);
            // A line that has arrived only in part stays in the process's buffer until its end
            // comes.
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            return !line.isEmpty() && m_lines.contains(line);
        },
        E2eHarness::Duration(timeoutMs), E2eHarness::Duration(0));
    return found;
}
