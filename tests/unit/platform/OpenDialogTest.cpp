/*
 * Checks how the dialog turns a Filter string into Qt's name filters, and that Execute refuses
 * scripted answers that name no file.
 */
#include "platform/OpenDialog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(OpenDialogTest, FilterPatternsMatchAnyLetterCase) {
    OpenDialog dialog;
    // *.* must become *, because Qt's pattern would demand a dot in the name.
    dialog.Filter = QStringLiteral("AVI|*.avi|All|*.*");
    EXPECT_EQ(dialog.qtNameFilters(),
              QStringList({QStringLiteral("AVI (*.[aA][vV][iI])"), QStringLiteral("All (*)")}));
}

TEST(OpenDialogTest, ScriptedAnswerIsTakenOnlyForAnExistingFile) {
    QTemporaryDir dir;
    OpenDialog dialog;
    OpenDialog::setScript(
        [&](const OpenDialog &) { return dir.filePath(QStringLiteral("no.avi")); });
    EXPECT_FALSE(dialog.Execute(nullptr));
    OpenDialog::setScript([&](const OpenDialog &) { return dir.path(); });
    EXPECT_FALSE(dialog.Execute(nullptr)) << "a folder is not a file";
    OpenDialog::setScript([](const OpenDialog &) { return std::nullopt; });
    EXPECT_FALSE(dialog.Execute(nullptr));
    // setScript is static, so a script left in place would answer dialogs in later tests.
    OpenDialog::setScript({});
    EXPECT_TRUE(dialog.FileName.isEmpty());
}

} // namespace
