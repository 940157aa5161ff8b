/*
 * Runs FileStore on real files, with a fresh TempDir for each case. Values stay in memory until
 * flush() writes them as one JSON object of strings, and a second store opened on the same path
 * shows what really reached the disk. Content the store cannot use is moved to a numbered
 * ".corrupt-N" name and the store starts empty, while pipes and devices are left where they are.
 * The tests see problems through the log sink, keptAside() and failure().
 */
#include "platform/posix/FileStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include "platform/headless/MemoryLogSink.hpp"

using namespace zest;
using zest::testing::TempDir;
using ::testing::ElementsAre;

TEST(FileStore, FlushWritesAJsonObjectThatReopensTheSame) {
    TempDir dir;
    MemoryLogSink log;
    // JSON text with quotes, backslashes, a non-ASCII letter, a newline and a tab, stored as a
    // string inside JSON: any gap in escaping or unescaping breaks the round trip.
    const std::string tricky = "{\"coins\":400,\"name\":\"Zoë \\\"Z\\\"\"}\n\ttab";
    {
        FileStore store(dir.file("save.json"), &log);
        EXPECT_TRUE(store.keys().empty());
        store.set("saveData", tricky);
        store.set("volume", "0.5");
        store.set("gone", "x");
        store.remove("gone");
        EXPECT_FALSE(dir.exists("save.json")) << "writes are held until flush";
        ASSERT_TRUE(store.flush());
    }
    // Only the file itself is left: the temporary file was renamed over it.
    EXPECT_THAT(dir.entries(), ElementsAre("save.json"));
    // Parsed by the JSON library and not by FileStore, so this pins the file format itself; a
    // store that misread its own output in a matching way would still fail here.
    auto j = nlohmann::json::parse(dir.read("save.json"));
    EXPECT_EQ(j, (nlohmann::json{{"saveData", tricky}, {"volume", "0.5"}}));

    FileStore again(dir.file("save.json"), &log);
    EXPECT_EQ(again.get("saveData"), tricky);
    EXPECT_EQ(again.get("volume"), "0.5");
    EXPECT_FALSE(again.has("gone"));
    EXPECT_THAT(again.keys(), ElementsAre("saveData", "volume"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(FileStore, ASecondFlushReplacesTheFileWhole) {
    TempDir dir;
    FileStore store(dir.file("save.json"), nullptr);
    store.set("a", "1");
    store.set("b", "2");
    ASSERT_TRUE(store.flush());
    // "a" is already on disk from the first flush, so its absence afterwards shows that flush()
    // writes the current set of keys and does not merge into the old content.
    store.remove("a");
    store.set("b", "3");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(dir.read("save.json")), (nlohmann::json{{"b", "3"}}));
    EXPECT_THAT(dir.entries(), ElementsAre("save.json"));
}

TEST(FileStore, ACorruptFileIsKeptAsideEachTimeAndTheStoreStartsEmpty) {
    TempDir dir;
    MemoryLogSink log;
    const std::string path = dir.file("save.json");
    // Cut off in the middle of a string, as an interrupted write would leave it.
    dir.write("save.json", "{\"saveData\": \"half a wri");
    {
        FileStore store(path, &log);
        EXPECT_TRUE(store.keys().empty());
        EXPECT_EQ(store.keptAside(), path + ".corrupt-1");
        EXPECT_EQ(dir.read("save.json.corrupt-1"), "{\"saveData\": \"half a wri");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.lines()[0].error);
        EXPECT_EQ(log.lines()[0].text, "Store file " + path + " is not valid JSON; kept it as " + path +
                                           ".corrupt-1 and started an empty store");
        store.set("saveData", "{}");
        ASSERT_TRUE(store.flush());
    }
    // Valid JSON this time, but an array. Since ".corrupt-1" is taken, the next free number must
    // be used, or the first copy would be lost.
    dir.write("save.json", "[1, 2]");
    log.clear();
    FileStore second(path, &log);
    EXPECT_EQ(second.keptAside(), path + ".corrupt-2");
    EXPECT_EQ(dir.read("save.json.corrupt-2"), "[1, 2]");
    EXPECT_EQ(dir.read("save.json.corrupt-1"), "{\"saveData\": \"half a wri") << "the first copy is untouched";
    EXPECT_TRUE(log.contains("is not a JSON object; kept it as " + path + ".corrupt-2", true));
    EXPECT_TRUE(second.keys().empty());
}

TEST(FileStore, EveryKindOfBadContentIsKeptAside) {
    struct Case {
        const char* content;
        const char* problem;
    };
    // Each row has one problem and the exact words that report it. Repeated keys are refused even
    // when both values agree, as in the last row; an ordinary parse into a JSON object would keep
    // one of them and hide the repeat.
    const Case cases[] = {
        {"", "is empty"},
        {"not json", "is not valid JSON"},
        {"\"text\"", "is not a JSON object"},
        {"{\"coins\": 400}", "has a value that is not a string (key \"coins\")"},
        {"{\"a\": \"1\", \"b\": null}", "has a value that is not a string (key \"b\")"},
        {"{\"saveData\": \"{\\\"coins\\\":900}\", \"saveData\": \"{}\"}", "has the key \"saveData\" twice"},
        {"{\"a\": \"1\", \"b\": \"2\", \"a\": \"1\"}", "has the key \"a\" twice"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        MemoryLogSink log;
        dir.write("s.json", c.content);
        FileStore store(dir.file("s.json"), &log);
        EXPECT_TRUE(store.keys().empty()) << c.content;
        EXPECT_EQ(dir.read("s.json.corrupt-1"), c.content);
        // The leading space and the "; kept it as" after it pin the whole phrase, for example " is
        // empty; kept it as".
        EXPECT_TRUE(log.contains(std::string(" ") + c.problem + "; kept it as", true)) << c.content;
    }
}

TEST(FileStore, AnUnreadableFileIsKeptAside) {
    TempDir dir;
    MemoryLogSink log;
    // A directory where the file should be cannot be read as one (permissions do not stop root).
    std::filesystem::create_directory(dir.path() / "save.json");
    // A file inside shows that the directory is moved with its contents.
    dir.write("save.json/inside", "kept");
    FileStore store(dir.file("save.json"), &log);
    EXPECT_TRUE(store.keys().empty());
    EXPECT_TRUE(log.contains("cannot be read (Is a directory); kept it as " + dir.file("save.json.corrupt-1"), true));
    EXPECT_EQ(dir.read("save.json.corrupt-1/inside"), "kept");
    // Moving the directory away frees the path, so a normal file can be saved there.
    store.set("k", "v");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(FileStore(dir.file("save.json"), nullptr).get("k"), "v");
}

TEST(FileStore, AFailedFlushIsReportedAndKeepsTheValues) {
    TempDir dir;
    MemoryLogSink log;
    std::filesystem::create_directory(dir.path() / "sub");
    FileStore store(dir.file("sub/save.json"), &log);
    store.set("k", "v");
    // remove() takes only an empty directory, so this step also relies on set() having written
    // nothing yet.
    std::filesystem::remove(dir.path() / "sub");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(log.contains("Could not save store file " + dir.file("sub/save.json"), true));
    EXPECT_EQ(store.failure(), "the save folder is missing");
    EXPECT_EQ(store.get("k"), "v");
    // No set() comes between the two flushes: the failed one must leave the change marked as
    // unsaved, or the next would have nothing to write.
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_TRUE(store.flush()) << "the unsaved change is written by the next flush";
    EXPECT_EQ(store.failure(), "");
    EXPECT_EQ(FileStore(dir.file("sub/save.json"), nullptr).get("k"), "v");
}

TEST(FileStore, AFileLargerThanTheLimitIsKeptAsideUnread) {
    TempDir dir;
    MemoryLogSink log;
    dir.write("s.json", "{}");
    // One byte over is the smallest size that must be refused. The logged reason is the size,
    // although "{}" followed by zero bytes would not be valid JSON either.
    std::filesystem::resize_file(dir.path() / "s.json", FileStore::kMaxFileBytes + 1);  // sparse: cheap
    FileStore store(dir.file("s.json"), &log);
    EXPECT_TRUE(store.keys().empty());
    EXPECT_EQ(store.keptAside(), dir.file("s.json.corrupt-1"));
    EXPECT_TRUE(log.contains(" is larger than 16 MiB; kept it as", true));
}

TEST(FileStore, APipeOrADeviceInThePlaceOfTheFileIsNeitherReadNorMovedNorWritten) {
    struct Case {
        const char* name;
        const char* kind;
    } cases[] = {{"fifo", "is a FIFO"}, {"zero", "is a character device"}, {"link-to-fifo", "is a FIFO"}};
    // Every case creates the FIFO, but only "fifo" opens it directly; the other two reach their
    // target through a link. Reading /dev/zero to its end would never finish, so the kind of file
    // has to be checked before its content.
    for (const Case& c : cases) {
        TempDir dir;
        MemoryLogSink log;
        ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
        std::string path = dir.file("pipe");
        if (std::string(c.name) == "zero") {
            std::filesystem::create_symlink("/dev/zero", dir.path() / "s.json");
            path = dir.file("s.json");
        } else if (std::string(c.name) == "link-to-fifo") {
            std::filesystem::create_symlink("pipe", dir.path() / "s.json");
            path = dir.file("s.json");
        }
        // Taken after the setup, so a ".corrupt-N" copy or a leftover temporary file shows up as a
        // difference. The listing is compared by name, hence the separate is_fifo check below.
        const auto before = dir.entries();
        FileStore store(path, &log);  // a FIFO with no writer: opening must not wait for one
        EXPECT_TRUE(store.keys().empty()) << c.name;
        EXPECT_TRUE(store.keptAside().empty()) << c.name;
        EXPECT_TRUE(log.contains(std::string(c.kind), true)) << c.name;
        store.set("saveData", "{}");
        // Renaming a new file over the path would replace the pipe or the link, so the flush has
        // to fail instead.
        EXPECT_FALSE(store.flush()) << c.name;
        EXPECT_EQ(dir.entries(), before) << c.name;
        EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "pipe")) << c.name;
    }
}

TEST(FileStore, ASymbolicLinkIsWrittenThroughToTheFileItNames) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "real");
    dir.write("real/save.json", R"({"saveData":"kept"})");
    // A relative target counts from the link's own directory, not from the working directory; the
    // next link uses an absolute one, so both forms are covered.
    std::filesystem::create_symlink("real/save.json", dir.path() / "save.json");
    std::filesystem::create_symlink(dir.file("real/later.json"), dir.path() / "later.json");  // names no file yet
    {
        FileStore store(dir.file("save.json"), nullptr);
        EXPECT_EQ(store.get("saveData"), "kept");
        store.set("saveData", "new");
        ASSERT_TRUE(store.flush());
        FileStore later(dir.file("later.json"), nullptr);
        later.set("k", "v");
        ASSERT_TRUE(later.flush());
    }
    // A rename onto the link's own path would turn it into a regular file and leave the target
    // with its old content.
    for (const char* link : {"save.json", "later.json"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / link)) << link;
    EXPECT_EQ(FileStore(dir.file("real/save.json"), nullptr).get("saveData"), "new");
    EXPECT_EQ(FileStore(dir.file("real/later.json"), nullptr).get("k"), "v");
    EXPECT_THAT(dir.entries(), ElementsAre("later.json", "real", "save.json"));
}
