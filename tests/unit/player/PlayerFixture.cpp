/*
 * Builds a player over a fake graph for each test and records what it reports. The player owns the
 * graph, and the fixture keeps a plain pointer to drive and inspect it, valid only until the
 * player is reset. Errors thrown by guarded commands end up in one list and notices in another.
 */
#include "PlayerFixture.h"

#include <QFile>

#include "core/Errors.h"
#include "core/RegionalTimeFormat.h"

void PlayerFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    start();
}

void PlayerFixture::TearDown() {
    // Done here because the lists declared after the player would otherwise be destroyed before
    // it, while its callbacks still point to them.
    player.reset();
}

void PlayerFixture::start() {
    player.reset();
    auto fake = std::make_unique<FakeMediaGraph>();
    // Taken before the move below, which leaves the unique_ptr empty.
    graph = fake.get();
    player = std::make_unique<Player>(
        std::move(fake), settingsPath(),
        [this](const std::function<void()> &handler) { return guard(handler); });
    RegionalTimeFormat format;
    format.hourLeadingZero = false;
    player->setTimeFormat(format);
    QObject::connect(player.get(), &Player::notice,
                     [this](const QString &text) { notices << text; });
}

QString PlayerFixture::settingsPath() const {
    return dir.filePath(QStringLiteral("test.INI"));
}

bool PlayerFixture::guard(const std::function<void()> &handler) {
    try {
        // The handlers are tried in order, so EAbort is caught first and adds nothing to the
        // errors.
        handler();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        errors << e.message();
    } catch (const std::exception &e) {
        errors << QString::fromLocal8Bit(e.what());
    }
    return false;
}

QString PlayerFixture::mediaFile(const QString &name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

void PlayerFixture::openAndPoll(const QString &path) {
    player->open(path);
    player->poll();
}

void PlayerFixture::playFor(RefTime time) {
    graph->advance(time);
    player->poll();
}
