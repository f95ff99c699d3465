// A very long recent-file entry is shown shortened in the File menu, its
// beginning and its end (the file's name) kept; the list keeps the path.

#include <QMenuBar>

#include "app_fixture.h"
#include "frame/win_app.h"

namespace corvane::testing {
namespace {

TEST_F(AppTest, LongRecentFileEntriesAreShortenedInTheMenuOnly) {
    ASSERT_TRUE(Start());
    // 5 MB of folder names, as a runaway script might leave in the settings.
    QString const huge =
        QStringLiteral("/data") + QStringLiteral("/folder").repeated(700'000) + QStringLiteral("/last.vec");
    QString const plain = QStringLiteral("/data/plain.vec");
    app->AddToRecentFileList(plain);
    app->AddToRecentFileList(huge);

    QMenu* file = nullptr;
    for (QMenu* menu : Frame()->menuBar()->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("&File")) file = menu;
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();

    QString const first = Action(ID_FILE_MRU_FILE1)->text();
    EXPECT_LE(first.size(), 3 + 80) << "'&1 ' and at most 80 characters";
    EXPECT_TRUE(first.startsWith(QStringLiteral("&1 /data/folder"))) << first.left(100).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("...")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("/folder/last.vec"))) << first.right(100).toStdString();
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1 + 1)->text(), QStringLiteral("&2 /data/plain.vec"));
    EXPECT_EQ(app->GetRecentFileList()->Paths(), (QStringList{huge, plain}));
}

}  // namespace
}  // namespace corvane::testing
