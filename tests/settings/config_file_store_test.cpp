/*
 * Checks how settings travel between the model and an INI file, and what becomes of that file when
 * reading or saving fails. The fixture gives a test its own config folder; a test puts a file or
 * an obstacle there, loads a model through a store, changes values, saves, and looks at the bytes,
 * the folder or a second store. Failures are forced by openers that set errno, by odd file kinds
 * and by a file-size limit. Messages gather in one sink shared by the loads and saves of a test,
 * so the counts cover both.
 */
#include "settings/config_file_store.h"
#include "settings/setting_table.h"
#include "settings/settings_model.h"
#include "settings/settings_persistence.h"
#include "settings/settings_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace tavy {
namespace {

namespace fs = std::filesystem;
using S = SettingId;
using Strings = std::vector<std::string>;

// Reads in binary so the text can be compared byte for byte; a file that cannot be opened gives an
// empty string, the same as an empty file.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names in a folder: a save leaves no temporary file behind.
Strings namesIn(const fs::path& folder) {
    // The iterator's order is unspecified, so comparing with a list is reliable only while the
    // folder is expected to hold a single name.
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Openers that refuse as the system refuses a user without the permission, whoever runs the tests
// (the superuser included): every open of an existing file for reading, or every creation.
int refusingReads(const char* path, int flags, mode_t mode) {
    // The access mode is a field of its own within the flags and must be masked out before
    // comparing: O_RDONLY is 0 on Linux, so testing it as a bit would never match.
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EACCES;
        return -1;
    }
    return systemOpen(path, flags, mode);
}

// Lets opens without O_CREAT through, so an existing file can still be read and only the making of
// a new one fails. EACCES is what becomes "Permission denied" in the expected message.
int refusingCreation(const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) != 0) {
        errno = EACCES;
        return -1;
    }
    return systemOpen(path, flags, mode);
}

// Makes the parent folders first, because SetUp creates only the config folder. The stream is a
// temporary, closed at the end of its statement, so the bytes are in the file when the function
// returns.
void writeAll(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class ConfigFileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder; a
        // leftover under the same name is removed before the folder is made.
        dir = fs::path(testing::TempDir()) / ("tavy_store_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = ConfigFileStore::fileFor(dir);
    }
    void TearDown() override {
        // Gives the owner full rights back before deleting, since remove_all cannot empty a folder
        // it may not write to. The rights are added to the present ones, not put in their place.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists(file.parent_path())) {
            fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(dir);
    }
    // The dialog's creation reading the file as it is now.
    std::unique_ptr<SettingsModel> load(FileOpener open_file = systemOpen) {
        // Each call builds a new model from the same made-up machine, so nothing set in an earlier
        // model can leak into the values read from the file.
        auto model = std::make_unique<SettingsModel>(
            deriveStartupSurvey(test::machineWith(2, 1, true, 1, 1)), sink);
        loadAtStart(*model, ConfigFileStore(file, open_file));
        return model;
    }

    fs::path dir;
    // Lies in the TESSIL folder below dir, which does not exist after SetUp; a test that needs it
    // there makes it itself or through writeAll.
    fs::path file;
    test::RecordingSink sink;
};

TEST_F(ConfigFileStoreTest, fileFor_isTessilTavyConf_underTheConfigFolder) {
    EXPECT_EQ(ConfigFileStore::fileFor(fs::path("/cfg")), fs::path("/cfg/TESSIL/TAVY.conf"));
    // The environment belongs to the whole process, so the variable is put back as it was, set or
    // unset. Its value is copied because setenv may invalidate the pointer, which afterwards
    // serves only as a was-it-set flag. The check in between is an EXPECT, so a failure still
    // reaches the restoring lines.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(ConfigFileStore::fileFor(std::nullopt), file);
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

TEST_F(ConfigFileStoreTest, loadingFromNoFile_givesTheDefaults_andCreatesNothing) {
    // Loading must work with even the TESSIL folder absent.
    const auto model = load();
    EXPECT_EQ(model->value(S::ToneSpd), 50);
    EXPECT_EQ(model->text(S::DataDir), "/opt/tavy/DATA/");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ConfigFileStoreTest, savedFile_isAnIniFileOfText_andLoadsBackEveryValue) {
    auto model = load();
    // The texts carry what an INI file could mistake for syntax: leading blanks, commas, quotes,
    // comment signs, an equals sign, backslashes, brackets, percent escapes and an @ form, besides
    // kana and full-width characters.
    const std::vector<std::pair<SettingId, std::string>> texts = {
        {S::KbdMem1, "HR HR [BT] "},   {S::KbdMem2, "  leading, and, commas"},
        {S::KbdMem3, "HR HR [ﾎﾚ] "},   {S::KbdMem4, "quote \" semicolon ; hash # eq = x"},
        {S::KbdMem5, "back\\slash\\"}, {S::KbdMem6, "@Variant(not a variant)"},
        {S::KbdMem7, "ＣＱ　和文"},    {S::KbdMem8, "[percent] %20 %U"},
        {S::FonName, "IPAPGothic"},    {S::DataDir, "/home/ham/CW Data/"}};
    for (const auto& [id, text] : texts)
        model->setText(id, text);
    model->setValue(S::ToneSpd, 120);
    model->setValue(S::RSDev, -1);
    model->setValue(S::FonItalic, 1);
    // The store is a temporary, destroyed at the end of this statement, so the checks below see
    // what reached the disk and not what a live store still holds.
    ASSERT_TRUE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file), sink));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(namesIn(file.parent_path()), Strings{"TAVY.conf"});

    const std::string onDisk = readAll(file);
    EXPECT_NE(onDisk.find("[ENV]"), std::string::npos);
    // The newline in the pattern pins the whole value: 120 must stand bare, without quotes or
    // further digits.
    EXPECT_NE(onDisk.find("ToneSpd=120\n"), std::string::npos);
    EXPECT_NE(onDisk.find("RSDev=-1\n"), std::string::npos);
    EXPECT_NE(onDisk.find("FonItalic=1\n"), std::string::npos);
    EXPECT_NE(onDisk.find("FonName=IPAPGothic\n"), std::string::npos);

    const auto again = load();
    for (const auto& [id, text] : texts)
        EXPECT_EQ(again->text(id), text) << text;
    // Goes over the whole table, so settings left at their defaults must survive the round trip
    // too. Those of kind Text are skipped here; the ten set above were compared as text.
    for (int i = 0; i < kEnvSettingCount; ++i) {
        const auto id = static_cast<SettingId>(i);
        if (settingSpec(id).kind != SettingKind::Text) {
            EXPECT_EQ(again->value(id), model->value(id)) << settingSpec(id).name;
        }
    }
}

TEST_F(ConfigFileStoreTest, savingTheEnvironment_keepsTheOtherSections) {
    // The file starts without an ENV section, so the 50 read at the end, with 0 as fallback, shows
    // that saving writes defaults out as well.
    writeAll(file, "[SETUP]\nRevision=Rev2.56 2006/02/19\n[MODE]\nRMode=4\n[Window]\nLeft=120\n");
    auto model = load();
    ASSERT_TRUE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file), sink));
    const ConfigFileStore store(file);
    EXPECT_EQ(store.ReadString("SETUP", "Revision", ""), "Rev2.56 2006/02/19");
    EXPECT_EQ(store.ReadInteger("MODE", "RMode", 0), 4);
    EXPECT_EQ(store.ReadInteger("Window", "Left", 0), 120);
    EXPECT_EQ(store.ReadInteger("ENV", "ToneSpd", 0), 50);
}

TEST_F(ConfigFileStoreTest, linkedFile_isSavedWhereItLies_andStaysALink) {
    const fs::path real = dir / "dotfiles" / "TAVY.conf";
    writeAll(real, "[MODE]\nRMode=4\n");
    fs::create_directories(file.parent_path());
    fs::create_symlink(real, file);
    auto model = load();
    ASSERT_TRUE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file), sink));
    EXPECT_TRUE(fs::is_symlink(file));
    // Reads through the real path, not the link: a save that put a new file in the link's place
    // would leave this one without ENV.
    const ConfigFileStore store(real);
    EXPECT_EQ(store.ReadInteger("ENV", "ToneSpd", 0), 50);
    EXPECT_EQ(store.ReadInteger("MODE", "RMode", 0), 4);
}

TEST_F(ConfigFileStoreTest, garbageFile_readsDefaultsForBadValues_keepsGoodOnes_andCanBeSaved) {
    // One unclosed section header comes before the proper one. The last ENV line holds a NUL, so
    // its length of 12 is given by hand (8 for the key and equals sign, then a, NUL, b and
    // newline); without it the string would end at the NUL.
    writeAll(file, std::string("garbage without equals\n\x01\x02\xff\xfe\n[ENV\n") +
                       "[ENV]\nToneSpd=abc\nToneVol=99999999999999999999\nSndSel=-1\n"
                       "KIMode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6Foo)\nDispMod=1, 2\n"
                       "CrTime=3\nToneKey=-5\nKbdMem5=CQ, CQ\n=orphan\n" +
                       std::string("KbdMem6=a\0b\n", 12) + "[MODE]\nRMode=5\n");
    auto model = load();
    // Each bad value falls back by itself: abc gives 50, the overflowing number 100, the list "1,
    // 2" gives 0, and -1 and -5 come back as 0 and 15. CrTime=3 beside them is kept.
    EXPECT_EQ(model->value(S::ToneSpd), 50);
    EXPECT_EQ(model->value(S::ToneVol), 100);
    EXPECT_EQ(model->value(S::SndSel), 0);
    EXPECT_EQ(model->value(S::KIMode), 0);
    EXPECT_EQ(model->value(S::DispMod), 0);
    EXPECT_EQ(model->value(S::CrTime), 3);
    EXPECT_EQ(model->value(S::ToneKey), 15);
    // A comma spoils a number but is part of a text, which must come back whole.
    EXPECT_EQ(model->text(S::KbdMem5), "CQ, CQ");

    // Garbage beside readable sections does not block saving, unlike the Garbage case further
    // down, where the file holds nothing else.
    model->setValue(S::ToneVol, 64);
    ASSERT_TRUE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file), sink));
    EXPECT_TRUE(sink.messages.empty());
    const ConfigFileStore store(file);
    EXPECT_EQ(store.ReadInteger("ENV", "ToneVol", 0), 64);
    EXPECT_EQ(store.ReadInteger("MODE", "RMode", 0), 5);
}

TEST_F(ConfigFileStoreTest, aFolderInPlaceOfTheFile_readsDefaults_andFailsToSaveWithAMessage) {
    fs::create_directories(file);
    auto model = load();
    EXPECT_EQ(model->value(S::ToneSpd), 50);
    EXPECT_FALSE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file), sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the reason after the colon is left open.
    EXPECT_EQ(sink.messages[0].rfind("設定を保存できませんでした。\n" + file.string() + ": ", 0),
              0u)
        << sink.messages[0];
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ConfigFileStoreTest,
       saveIntoAnUnwritableFolder_reportsThePlatformsError_andKeepsTheOldFile) {
    writeAll(file, "[ENV]\nToneSpd=70\n");
    const std::string before = readAll(file);
    auto model = load();
    model->setValue(S::ToneSpd, 90);
    // Only this store gets the refusing opener; the load above used the system's, so the failure
    // comes from the save alone.
    EXPECT_FALSE(
        SaveSettings(*model, *std::make_unique<ConfigFileStore>(file, refusingCreation), sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    // The path named is the folder, since it is there that the new file could not be created.
    EXPECT_EQ(sink.messages[0], "設定を保存できませんでした。\n" + file.parent_path().string() +
                                    ": Permission denied");
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), Strings{"TAVY.conf"});
}

// A settings file that cannot be read is said (the reason as data, with the path), reads as
// defaults, and a later save never replaces it: what it holds is the user's.
struct UnreadableCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture; each receives the path
    // and must put its obstacle exactly there.
    void (*make)(const fs::path& file);
    // The full reason expected from readProblem, which must also appear within the message of the
    // refused save.
    const char* reason;
    // Used for every store of the case, in the direct check, the load and the save alike.
    FileOpener open_file = systemOpen;
};

class UnreadableFile : public ConfigFileStoreTest,
                       public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, isSaid_readsDefaults_andIsNeverReplacedBySaving) {
    fs::create_directories(file.parent_path());
    GetParam().make(file);
    // Looks at the entry itself without following links; following them would fail on the link
    // that points to itself.
    const auto kind_before = fs::symlink_status(file).type();
    // Only a regular file is read for comparison: opening a FIFO for reading would wait for a
    // writer and hang the test.
    const std::string bytes_before = kind_before == fs::file_type::regular ? readAll(file) : "";
    const FileOpener open_file = GetParam().open_file;
    {
        const ConfigFileStore store(file, open_file);
        ASSERT_TRUE(store.readProblem().has_value());
        EXPECT_EQ(store.readProblem()->path, file);
        EXPECT_EQ(store.readProblem()->reason, GetParam().reason);
    }
    auto model = load(open_file);
    EXPECT_EQ(model->value(S::ToneSpd), 50);
    // Makes the model differ from the defaults, so that the save has a real change it must refuse
    // to write.
    model->setValue(S::ToneSpd, 90);
    EXPECT_FALSE(SaveSettings(*model, *std::make_unique<ConfigFileStore>(file, open_file), sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(GetParam().reason), std::string::npos) << sink.messages[0];
    // A folder, FIFO or link has no bytes to compare, so its unchanged kind is the sign that the
    // save did not replace it.
    EXPECT_EQ(fs::symlink_status(file).type(), kind_before);
    if (kind_before == fs::file_type::regular) {
        EXPECT_EQ(readAll(file), bytes_before);
    }
}

// The reasons in Japanese are the program's own wording; the two in English are the system's texts
// for ELOOP and EACCES.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    testing::Values(
        UnreadableCase{"Garbage",
                       [](const fs::path& f) { writeAll(f, "\x01\x02\xff\xfe garbage\n"); },
                       "設定ファイルの形式ではありません"},
        UnreadableCase{"Folder", [](const fs::path& f) { fs::create_directory(f); },
                       "フォルダです"},
        UnreadableCase{"Fifo", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); },
                       "通常のファイルではありません（FIFO やデバイスなど）"},
        UnreadableCase{"LoopOfLinks", [](const fs::path& f) { fs::create_symlink(f, f); },
                       "Too many levels of symbolic links"},
        UnreadableCase{
            "NoPermission",
            [](const fs::path& f) { writeAll(f, "[ENV]\nToneSpd=70\n[MODE]\nRMode=4\n"); },
            "Permission denied", refusingReads}),
    [](const testing::TestParamInfo<UnreadableCase>& param_info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the cases are
        // named without blanks.
        return std::string(param_info.param.name);
    });

// The disk refusing to take the new file (here a file-size limit, which binds every user) must
// leave the previous file whole.
TEST_F(ConfigFileStoreTest, saveTheDiskRefuses_reportsIt_andKeepsTheOldFile) {
    writeAll(file, "[ENV]\nToneSpd=70\n");
    const std::string before = readAll(file);
    auto model = load();
    // 4096 characters in one setting push the new file well past the 1024 bytes allowed below.
    model->setText(S::KbdMem1, std::string(4096, 'E'));
    ConfigFileStore store(file);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, the write
    // fails with an error that the save can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: an ordinary user may raise it again up to the hard one, so
    // it can be restored.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the handler are back in place
    // before any assertion writes its output.
    const bool saved_ok = SaveSettings(*model, store, sink);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(saved_ok);
    ASSERT_EQ(sink.messages.size(), 1u);
    // Here the message names the file, where a refused creation names the folder.
    EXPECT_EQ(sink.messages[0].rfind("設定を保存できませんでした。\n" + file.string() + ": ", 0),
              0u)
        << sink.messages[0];
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), Strings{"TAVY.conf"});
}

TEST_F(ConfigFileStoreTest, eraseSettings_unticksKeepMod_andDeletesEverySection) {
    writeAll(file, "[ENV]\nKeepMod=1\nToneVol=30\n[MODE]\nRMode=4\n");
    auto model = load();
    ASSERT_EQ(model->value(S::KeepMod), 1);
    ConfigFileStore store(file);
    ASSERT_TRUE(SaveSettings(*model, store, sink)); // what this store itself wrote goes too
    EXPECT_TRUE(eraseSettings(*model, store, sink));
    EXPECT_EQ(model->value(S::KeepMod), 0);
    EXPECT_EQ(model->value(S::ToneVol), 30); // the values in force stay
    // A new store has to find the keys gone, which shows they were removed from the file and not
    // only from the store that erased them.
    const ConfigFileStore after(file);
    EXPECT_FALSE(after.readText("ENV", "ToneVol"));
    EXPECT_FALSE(after.readText("MODE", "RMode"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ConfigFileStoreTest, eraseAll_removesEverySection) {
    writeAll(file, "[ENV]\nToneSpd=70\n[MODE]\nRMode=4\n[Window]\nLeft=3\n[SETUP]\nRevision=x\n");
    ConfigFileStore store(file);
    // A false result means success here, the reverse of SaveSettings and eraseSettings.
    EXPECT_FALSE(store.eraseAll());
    const ConfigFileStore after(file);
    for (const auto& [section, name] : std::vector<std::pair<const char*, const char*>>{
             {"ENV", "ToneSpd"}, {"MODE", "RMode"}, {"Window", "Left"}, {"SETUP", "Revision"}}) {
        EXPECT_FALSE(after.readText(section, name)) << section;
    }
    // The file held 70, so reading 50 shows that a load after erasing is back at the default.
    EXPECT_EQ(load()->value(S::ToneSpd), 50);
}

} // namespace
} // namespace tavy
