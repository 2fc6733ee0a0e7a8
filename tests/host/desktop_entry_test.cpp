/*
 * Covers the steps that turn a desktop entry's text into a program's arguments. splitExec cuts the
 * Exec value into words, parseDesktopEntry reads the entry's own group and keeps those words in a
 * DesktopEntry, and execArguments puts a file's path or URL where the field codes stand. The first
 * two answer std::nullopt when no usable command comes out.
 */
#include "host/desktop_entry.h"

#include <gtest/gtest.h>

namespace tavy {
namespace {

using Args = std::vector<std::string>;

TEST(SplitExec, followsTheEntryFormatsQuoting) {
    EXPECT_EQ(splitExec("gedit  %U"), (Args{"gedit", "%U"}));
    EXPECT_EQ(splitExec(R"("/opt/My Editor/edit" --x "a \"b\" \$c \\d" %f)"),
              (Args{"/opt/My Editor/edit", "--x", "a \"b\" $c \\d", "%f"}));
    // An empty pair of quotes still counts as a word, while a quote left open fails the whole
    // value.
    EXPECT_EQ(splitExec(R"(edit "")"), (Args{"edit", ""}));
    EXPECT_EQ(splitExec(R"(edit "open)"), std::nullopt);
}

TEST(ParseDesktopEntry, readsOnlyTheDesktopEntryGroup) {
    const auto entry =
        parseDesktopEntry("# comment\n[Desktop Entry]\nName = Editor\nName[ja]=編集\n"
                          "Exec=kate -b %U\nTerminal=false\n"
                          "[Desktop Action window]\nExec=kate --new\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Editor");
    EXPECT_EQ(entry->exec, (Args{"kate", "-b", "%U"}));
    EXPECT_FALSE(entry->terminal);
    EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nExec=vim %F\nTerminal=true\n")->terminal);
}

TEST(ParseDesktopEntry, refusesEntriesThatCannotStartAProgram) {
    EXPECT_EQ(parseDesktopEntry(""), std::nullopt);
    EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=x\n"), std::nullopt);
    EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nExec=\"open\n"), std::nullopt);
    EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nExec=edit\nHidden=true\n"), std::nullopt);
}

TEST(ExecArguments, putsTheFileWhereTheFieldCodesSay) {
    // %i leaves no argument behind, not even an empty one; %c becomes the name even inside a word.
    const DesktopEntry entry{"Ed", {"ed", "%i", "--title=%c", "%F", "100%%"}, false};
    EXPECT_EQ(execArguments(entry, "a b.tvy", "file:///a%20b.tvy"),
              (Args{"ed", "--title=Ed", "a b.tvy", "100%"}));
    EXPECT_EQ(execArguments({"", {"ed", "%u"}, false}, "x", "file:///x"),
              (Args{"ed", "file:///x"}));
    // Without a field code the path goes last, so the file still reaches the program.
    EXPECT_EQ(execArguments({"", {"ed", "--new"}, false}, "x", "file:///x"),
              (Args{"ed", "--new", "x"}));
}

} // namespace
} // namespace tavy
