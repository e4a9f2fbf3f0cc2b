/*
 * Builds the window over a fake graph before each test and offers helpers that open files, run the
 * clock and press keys.
 */
#include "WindowFixture.h"

#include <QFile>

#include "core/RegionalTimeFormat.h"

void WindowFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    auto fake = std::make_unique<FakeMediaGraph>();
    // The window takes ownership of the fake, so the plain pointer is taken before the move. It is
    // valid only while the window lives.
    graph = fake.get();
    window = std::make_unique<MainWindow>(std::move(fake), dir.filePath(QStringLiteral("test.INI")),
                                          errorBox);
    RegionalTimeFormat format;
    // Fixes the time format, so that texts such as 0:00:03 can be expected.
    format.hourLeadingZero = false;
    window->setDialogScript([this](const OpenDialog &) {
        ++dialogRuns;
        return dialogAnswer;
    });
    window->player().setTimeFormat(format);
    window->resize(640, 480);
    window->show();
}

void WindowFixture::TearDown() {
    window.reset();
}

QString WindowFixture::mediaFile(const QString &name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

void WindowFixture::openAndPoll(const QString &path) {
    window->OpenMedia(path);
    window->player().poll();
}

void WindowFixture::playFor(RefTime time) {
    graph->advance(time);
    window->player().poll();
}

void WindowFixture::pressKey(std::uint16_t key, TShiftState shift) {
    std::uint16_t k = key;
    window->keyDown(k, shift);
}
