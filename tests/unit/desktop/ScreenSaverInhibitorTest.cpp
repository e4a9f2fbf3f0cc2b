/*
 * Runs ScreenSaverInhibitor against a fake screen saver on a private bus daemon, apart from the
 * desktop's own session. The fixture starts the daemon, reads its address and opens two named
 * connections: one serves the fake object, the other goes to the inhibitor. The fake answers only
 * while this thread's event loop runs, so the tests pump the loop with waitFor before they compare
 * the recorded calls. The last test does without the fixture and counts Qt messages on a
 * connection to no bus.
 */
#include "desktop/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's screen saver on a private bus and records the calls.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public slots:
    uint Inhibit(const QString &, const QString &) {
        calls << QStringLiteral("Inhibit");
        return ++m_lastCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    // Raised before it is handed out, so the first cookie is 41, the number the tests expect back.
    uint m_lastCookie = 40;
};

// Pumps the event loop until the condition holds or two seconds have passed. The condition is
// asked once more at the end, so success in the last round still counts.
template <typename Condition> bool waitFor(Condition done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A private bus daemon with the fake screen saver registered on it.
class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // With --nofork the daemon stays a child of this process, where kill() in TearDown can
        // reach it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return m_daemon.canReadLine(); }));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("fake-screensaver")));
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("player")));
        ASSERT_TRUE(m_service->isConnected() && m_client->isConnected());
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              &saver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    void TearDown() override {
        // Both ends are closed before the daemon goes. This also runs when SetUp skipped the test,
        // hence reset() on pointers that may be null.
        m_client.reset();
        m_service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QDBusConnection &client() { return *m_client; }

    FakeScreenSaver saver;

private:
    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_service;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(ScreenSaverInhibitorTest, ReleasesTheCookieItWasGiven) {
    ScreenSaverInhibitor inhibitor(client());
    inhibitor.setInhibited(true);
    // Repeating the wish must not send a second Inhibit, which would take the place of UnInhibit
    // in the record.
    inhibitor.setInhibited(true);
    ASSERT_TRUE(waitFor([&] { return inhibitor.holding(); }));
    inhibitor.setInhibited(false);
    ASSERT_TRUE(waitFor([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit", "UnInhibit 41"}));
}

TEST_F(ScreenSaverInhibitorTest, AWishWithdrawnBeforeTheReplyIsReleasedOnArrival) {
    ScreenSaverInhibitor inhibitor(client());
    inhibitor.setInhibited(true);
    // No event loop runs here between the two calls, so the wish is gone before the fake can hand
    // out its cookie. The cookie must still be given back.
    inhibitor.setInhibited(false);
    ASSERT_TRUE(waitFor([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit", "UnInhibit 41"}));
    EXPECT_FALSE(inhibitor.holding());
}

TEST_F(ScreenSaverInhibitorTest, DestructionReleases) {
    {
        ScreenSaverInhibitor inhibitor(client());
        inhibitor.setInhibited(true);
        ASSERT_TRUE(waitFor([&] { return inhibitor.holding(); }));
    }
    ASSERT_TRUE(waitFor([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 41"));
}

TEST(ScreenSaverInhibitorWithoutBus, DoesNothingQuietly) {
    // Static, because the handler is a plain function pointer and its lambda can capture nothing.
    static int messages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) { ++messages; });
    {
        ScreenSaverInhibitor inhibitor(QDBusConnection(QStringLiteral("no such bus")));
        inhibitor.setInhibited(true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(inhibitor.holding());
        inhibitor.setInhibited(false);
    }
    // The block has ended by now, so messages from the inhibitor's destructor are counted too.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, 0);
}

} // namespace

#include "ScreenSaverInhibitorTest.moc"
