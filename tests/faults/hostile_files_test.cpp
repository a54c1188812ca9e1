// Files in an account's storage folder that are not what a resource file should be: named
// pipes (which would block a reader for ever) and symbolic links that lead out of the
// storage folder (which would copy any file of the user into the knowledge base).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "faults/fault_scenario.h"
#include "support/sqlite_file.h"
#include "support/test_files.h"
#include "support/test_home.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;

void MakePipe(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

void MakeLink(const std::string& target, const std::string& link) {
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
}

// True when some file under `folder` holds `bytes`.
bool AnyFileHolds(const std::string& folder, const std::string& bytes) {
    if (!fs::exists(folder))
        return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink() &&
            ReadFileBytes(PathUtf8(entry.path())).find(bytes) != std::string::npos)
            return true;
    }
    return false;
}

TEST(HostileFilesTest, NamedPipesCountAsMissingFilesAndNeverHoldTheRun) {
    FaultScenario scenario("pipes");
    YNoteFixture& y = scenario.Account();
    y.AddNotebook("nb", "笔记");
    y.AddNote({"n1", "管道", "nb", "", 1680000000, 1680000000, "",
               "<p><img src=\"PIPE\"> <img src=\"FINE\"></p>"});
    y.AddResource("PIPE", "n1", 1, "p\\pipe.png");
    y.AddResource("FINE", "n1", 1, "p\\fine.png", MakePngImage(2, 2, 1, 2, 3));
    y.AddResource("APIPE", "n1", 2, "a\\pipe.bin");
    MakePipe(y.StorageFolder() + "p/pipe.png");
    MakePipe(y.StorageFolder() + "a/pipe.bin");
    MakePipe(y.DatabasePath() + "-wal");  // a journal that is a pipe is left behind

    FaultRun run = scenario.Import({.timeoutSeconds = 60});
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_TRUE(run.Logged("note \"管道\" lost the picture p\\pipe.png: it is not a regular file"))
        << run.log;
    EXPECT_TRUE(run.Logged("note \"管道\" lost the attachment a\\pipe.bin: it is not a regular"))
        << run.log;
    EXPECT_TRUE(run.Logged("account.db-wal is not a regular file")) << run.log;
    SqliteFile kb(scenario.KbFolder() + "/index.db", SqliteFile::Mode::kReadOnly);
    const std::string guid = kb.Value("select guid from document where title = '管道'");
    EXPECT_EQ(ReadFileBytes(scenario.KbFolder() + "/documents/" + guid + "/index_files/p/fine.png"),
              MakePngImage(2, 2, 1, 2, 3));
    scenario.ExpectSecondRunCompletes({.timeoutSeconds = 60});

    // The account database itself a pipe: a missing file, and the log says why.
    const std::string pipe = scenario.Folder() + "/pipe.db";
    MakePipe(pipe);
    FaultRun pipeRun = scenario.ImportPath(pipe, {.timeoutSeconds = 60});
    EXPECT_EQ(pipeRun.status, 1);
    EXPECT_NE(pipeRun.output.find("File does not exists:\n\n" + pipe), std::string::npos)
        << pipeRun.output;
    EXPECT_TRUE(pipeRun.Logged(pipe + " is not a regular file")) << pipeRun.log;
}

TEST(HostileFilesTest, LinksLeadingOutOfTheStorageFolderAreNotFollowed) {
    FaultScenario scenario("links");
    const std::string key = TestHome() + "/.ssh/id_rsa";
    WriteFileBytes(key, "-----BEGIN PRIVATE KEY----- test secret");
    const std::string outside = scenario.Folder() + "/outside";
    WriteFileBytes(outside + "/x.png", "bytes from outside the storage folder");

    YNoteFixture& y = scenario.Account();
    const std::string storage = y.StorageFolder();
    y.AddNotebook("nb", "笔记");
    y.AddNote({"n1", "链接", "nb", "", 1680000000, 1680000000, "",
               "<p><img src=\"KEY\"><img src=\"OUTDIR\"><img src=\"ALIAS\"><img src=\"UP\"></p>"});
    y.AddResource("KEY", "n1", 1, "u\\key.png");
    MakeLink(key, storage + "u/key.png");
    y.AddResource("OUTDIR", "n1", 1, "out\\x.png");
    MakeLink(outside, storage + "out");
    y.AddResource("PASSWD", "n1", 2, "f\\passwd");
    MakeLink("/etc/passwd", storage + "f/passwd");
    y.AddResource("UP", "n1", 1, "..\\outside\\x.png");
    // Links that stay inside the folder keep working.
    const std::string picture = MakePngImage(3, 3, 9, 9, 9);
    y.AddResource("REAL", "n1", 5, "u\\real.png", picture);
    y.AddResource("ALIAS", "n1", 1, "u\\alias.png");
    MakeLink("real.png", storage + "u/alias.png");
    y.AddResource("ALIAS2", "n1", 2, "f\\alias.png");
    MakeLink("../u/real.png", storage + "f/alias.png");

    FaultRun run = scenario.Import();
    EXPECT_EQ(run.status, 3) << run.output;
    for (const char* loss :
         {"lost the picture u\\key.png: its file is a link that leads out of the storage folder",
          "lost the picture out\\x.png: its file is a link that leads out of the storage folder",
          "lost the attachment f\\passwd: its file is a link that leads out of the storage",
          "lost the picture ..\\outside\\x.png: its path leaves the storage folder"})
        EXPECT_TRUE(run.Logged(std::string("note \"链接\" ") + loss)) << loss << "\n" << run.log;

    SqliteFile kb(scenario.KbFolder() + "/index.db", SqliteFile::Mode::kReadOnly);
    const std::string guid = kb.Value("select guid from document where title = '链接'");
    const std::string pages = scenario.KbFolder() + "/documents/" + guid + "/index_files/";
    EXPECT_EQ(ReadFileBytes(pages + "u/alias.png"), picture);
    EXPECT_EQ(kb.Value("select group_concat(name, '|') from (select name from attachment order "
                       "by name)"),
              "alias.png|real.png");
    for (const std::string& folder : {scenario.KbFolder(), TestHome() + "/tmp"}) {
        EXPECT_FALSE(AnyFileHolds(folder, "test secret")) << folder;
        EXPECT_FALSE(AnyFileHolds(folder, "from outside the storage")) << folder;
        EXPECT_FALSE(AnyFileHolds(folder, "root:x:0:0")) << folder;
    }
    scenario.ExpectSecondRunCompletes();
}

}  // namespace
}  // namespace zem::test
