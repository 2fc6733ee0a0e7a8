/*
 * Checks how names of data files are turned into paths and which receive mode follows a load. A
 * name relative to the program's folder and one from the command line obey different rules, tested
 * side by side. Dropped URLs are reduced to local paths, and the guide's address is built as a
 * local file.
 */
#include "host/data_file_names.h"
#include "host/home_page.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace tavy {
namespace {

// 0 falls back to mode 3, while modes 3 to 7 are kept as they are.
TEST(ReceiveModeAfterLoad, isTheFilesModeElseTextFile) {
    EXPECT_EQ(receiveModeAfterLoad(0), 3);
    for (int mode = 3; mode <= 7; ++mode)
        EXPECT_EQ(receiveModeAfterLoad(mode), mode);
}

TEST(NameFromProgramFolder, completesRelativeFoldersWithTheProgramsFolderOnly) {
    // A bare name stays bare; a folder part is what triggers the completion.
    EXPECT_EQ(nameFromProgramFolder("SAMPLE1.TVY", "/opt/tavy/"), "SAMPLE1.TVY");
    EXPECT_EQ(nameFromProgramFolder("DATA/SAMPLE1.TVY", "/opt/tavy/"),
              "/opt/tavy/DATA/SAMPLE1.TVY");
    EXPECT_EQ(nameFromProgramFolder("/home/ham/x.tvy", "/opt/tavy/"), "/home/ham/x.tvy");
}

TEST(CommandLineDataFile, completesARelativeNameWithTheStartingFolder) {
    // Here a bare name is completed too, with or without a slash at the folder's end, and ".." is
    // resolved.
    EXPECT_EQ(commandLineDataFile("x.tvy", "/home/ham"), "/home/ham/x.tvy");
    EXPECT_EQ(commandLineDataFile("../y/x.tvy", "/home/ham/"), "/home/y/x.tvy");
    EXPECT_EQ(commandLineDataFile("/data/x.tvy", "/home/ham"), "/data/x.tvy");
}

TEST(DroppedLocalFiles, keepsTheOrder_wholeNames_andOnlyLocalFiles) {
    // Over 255 bytes, with a space, kana and "#", which would begin a fragment in an unescaped
    // URL.
    const std::string long_name = "/tmp/" + std::string(300, 'a') + "/練習 データ #1.tvy";
    ASSERT_GT(long_name.size(), 255u);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/first.tvy")),
                  QUrl(QStringLiteral("https://example.org/x.tvy")),
                  QUrl::fromLocalFile(QString::fromStdString(long_name)),
                  QUrl::fromLocalFile(QStringLiteral("/data/third.TVY"))});
    EXPECT_EQ(droppedLocalFiles(data),
              (std::vector<std::string>{"/data/first.tvy", long_name, "/data/third.TVY"}));
}

TEST(HomePageUrl, isTheInstalledGuideAsALocalFile) {
    const QUrl url = homePageUrl("/opt/tavy share/");
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), QStringLiteral("/opt/tavy share/README.md"));
}

} // namespace
} // namespace tavy
