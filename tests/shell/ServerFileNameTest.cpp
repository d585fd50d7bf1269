/*
 * Checks how a file name asked for by a client is turned into a file in the setup folder, or
 * refused. CheckServerFileName works on the text alone and yields a relative path with forward
 * slashes, or nullopt. ServerFileHandle::Open then takes the folder and that path and looks at
 * what is really on disk, refusing links, folders and pipes. ShowControlCharacters and
 * ServerFileShownName prepare names for display.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "shell/ServerFileName.h"

TEST(ServerFileName, OnlyNamesInsideTheSetupFolder)
{
    struct Case { const char* name; std::string request; std::optional<std::string> taken; };
    // Backslashes count as separators, and "." parts and doubled separators are dropped, so
    // "./shows//show1.mro" becomes "shows/show1.mro". Parts are compared whole: ".." is refused
    // anywhere, yet "..show1.mro" is an ordinary name. The drive check has to look at the reduced
    // path, because "./m:" would otherwise come out as "m:", which a second check refuses.
    const Case cases[] = {
        {"plain", "show1.mro", "show1.mro"},
        {"no extension", "show1", "show1"},
        {"subfolder with backslash", "shows\\show1.mro", "shows/show1.mro"},
        {"dot and doubled separators", "./shows//show1.mro", "shows/show1.mro"},
        {"empty", "", std::nullopt},
        {"absolute", "/etc/passwd", std::nullopt},
        {"absolute with backslash", "\\etc\\passwd", std::nullopt},
        {"drive", "C:\\shows\\show1.mro", std::nullopt},
        {"drive relative", "C:show1.mro", std::nullopt},
        // One name, one answer: the check's output passes the check again.
        {"drive behind a dot part", "./m:", std::nullopt},
        {"drive behind dot parts", ".\\.\\C:show1.mro", std::nullopt},
        {"colon later in a name", "shows/m:1.mro", "shows/m:1.mro"},
        {"parent", "../show1.mro", std::nullopt},
        {"parent inside", "shows\\..\\..\\show1.mro", std::nullopt},
        {"parent at end", "shows/..", std::nullopt},
        {"folder", "shows\\", std::nullopt},
        {"only dots", ".", std::nullopt},
        {"control character", "show1\n.mro", std::nullopt},
        {"delete character", "show1\x7f.mro", std::nullopt},
        {"at the length limit", std::string(kMaxServerFileNameLength, 'a'), std::string(kMaxServerFileNameLength, 'a')},
        {"too long", std::string(kMaxServerFileNameLength + 1, 'a'), std::nullopt},
        {"dots in a name", "..show1.mro", "..show1.mro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckServerFileName(c.request), c.taken);
        // An accepted name must be a fixed point: checking it again returns it unchanged.
        if (c.taken) {
            EXPECT_EQ(CheckServerFileName(*c.taken), c.taken);
        }
    }
}

TEST(ServerFileName, ControlCharactersShownVisibly)
{
    // Control characters, 7F included, appear as two upper-case hex digits in angle brackets. The
    // literal is split after \x7f because a hex escape takes in all hex digits that follow, and
    // the 1 would become part of it.
    EXPECT_EQ(ShowControlCharacters("sh\row\x01\x7f" "1.mro\n"), "sh<0D>ow<01><7F>1.mro<0A>");
    EXPECT_EQ(ShowControlCharacters("plain name"), "plain name");
    EXPECT_EQ(ServerFileShownName("shows/show1.mro"), "show1.mro");
    EXPECT_EQ(ServerFileShownName("show1.mro"), "show1.mro");
}

TEST(ServerFileName, OpensNoLinkBelowTheFolder)
{
    TempDir outside;
    TempDir setup;
    std::ofstream(outside.File("secret.mro")) << "outside";
    std::ofstream(setup.File("show1.mro")) << "inside";
    std::filesystem::create_directory(setup.File("shows"));
    std::ofstream(setup.File("shows/show2.mro")) << "inside too";
    std::filesystem::create_symlink(outside.File("secret.mro"), setup.File("link.mro"));
    std::filesystem::create_directory_symlink(outside.Path(), setup.File("linked"));
    // Nobody writes to this pipe, so an ordinary open for reading would wait here without end;
    // Open has to return false instead.
    ASSERT_EQ(mkfifo(setup.File("pipe.mro").c_str(), 0600), 0);

    struct Case { const char* name; const char* relative; const char* contents; };
    // A null contents means that Open must fail. In the link cases the target exists and is
    // readable, so the refusal comes from the link itself, be it the last part of the path or a
    // folder on the way.
    const Case cases[] = {
        {"file", "show1.mro", "inside"},
        {"file in a subfolder", "shows/show2.mro", "inside too"},
        {"missing", "none.mro", nullptr},
        {"link to a file", "link.mro", nullptr},
        {"through a linked folder", "linked/secret.mro", nullptr},
        {"folder", "shows", nullptr},
        {"pipe", "pipe.mro", nullptr},
        {"unchecked name", "../secret.mro", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerFileHandle file;
        EXPECT_EQ(file.Open(setup.Path(), c.relative), c.contents != nullptr);
        if (c.contents) {
            // The passes that open by path read exactly the open file.
            std::ifstream in(file.PathOfOpenFile());
            // The handle is still open while its path is read, so the text must come from the file
            // that Open accepted.
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, c.contents);
        }
    }
}
