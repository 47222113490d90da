/*
 * Runs fs calls from script against a fixed tree in the user, cache and tmp roots plus a mounted
 * package. Each logged result is compared with an expected success or error code. Most calls pass
 * async false, so their callback runs before eval returns and each case pops its own entry. The
 * asynchronous and saved-file tests collect results with logged instead. Cases in one table share
 * the tree and run in order, so a case may rely on what an earlier one made, moved or removed;
 * file checks after the table confirm the final disk state.
 */
#include "tests/runtime/services/fs/FsTestSupport.h"

namespace tavix::test {
namespace {

// The tree every case starts from: files and folders in the three roots and a mounted package.
class FsTaskTest : public FsTest {
protected:
    // The base set-up runs first, and the tree below is built on top of it.
    void SetUp() override {
        FsTest::SetUp();
        // The explicit length keeps the NUL and "world", 11 bytes in all, so text and binary reads
        // give different results.
        write("user/dir/a.txt", std::string("hello\0world", 11));
        write("user/dir/sub/b.txt", "b");
        write("user/one/only.txt", "1");
        // Empty folders are made directly, since write creates files.
        std::filesystem::create_directories(file("user/empty"));
        write("user/file.txt", "text");
        // A zero-byte file, which a text read reports as null.
        write("user/blank.txt", "");
        // A script file, which statFile reports as missing.
        write("user/code.js", "var x;");
        write("cache/saved.bin", "saved");
        std::filesystem::create_directories(file("cache/folder"));
        write("tmp/t1.tmp", "temporary");
        write("tmp/t2.tmp", "second");
        const std::string package = scratch.path() + "package.zip";
        testing::makeZip(package, {{"pkg/data.txt", "packaged"}});
        // Mounting must succeed, as the package cases read through it.
        ASSERT_TRUE(FileSystem::shared().loadArchive(package));
    }
};

// One synchronous call and the log entry it must leave, or 'nothing' if it leaves none.
struct TaskCase {
    const char* name;
    const char* call;  // one fs call with the callback rec('t') and async false
    const char* expected;
};

// Links a game's roots may hold (a package's files, another program) lead nowhere outside them:
// through one, a read finds no file and a write has no folder, and nothing outside changes.
TEST_F(FsTaskTest, LinksOutOfTheRootsLeadNowhere) {
    // outside lies in the scratch folder beside the roots; the checks after the loop show nothing
    // in it changed.
    const std::string outside = scratch.path() + "outside/";
    std::filesystem::create_directories(outside + "dir");
    testing::writeWhole(outside + "secret.txt", "secret");
    testing::writeWhole(outside + "dir/deep.txt", "deep");
    // Makes a file link and a folder link leading out, a link to a file that does not exist out
    // there, and a link from user to a file in the cache root, which stays readable.
    std::filesystem::create_symlink(outside + "secret.txt", file("user/link-out"));
    std::filesystem::create_directory_symlink(outside + "dir", file("user/dir-out"));
    std::filesystem::create_symlink(outside + "none.txt", file("user/dangling-out"));
    std::filesystem::create_symlink(file("cache/saved.bin"), file("user/link-in"));
    // Reads, access, stats, listings, and the source of a copy or rename through a link out give
    // error 1, as if nothing were there. Writes, mkdir and destinations inside a linked folder
    // give error 6. Appending needs an existing file, so it gives 1. The folder stat keeps link-in
    // but leaves out the three links out, and link-in reads the cache file's text.
    const TaskCase cases[] = {
        {"read a link out", "fs.readFile('user://user/link-out', rec('t'), 0, false)", "t:error:1"},
        {"read through a linked folder", "fs.readFile('user://user/dir-out/deep.txt', rec('t'), 0, false)",
         "t:error:1"},
        {"access a link out", "fs.access('user://user/link-out', rec('t'), false)", "t:error:1"},
        {"stat a link out", "fs.statFile('user://user/link-out', false, rec('t'), false)", "t:error:1"},
        {"list a linked folder", "fs.readDir('user://user/dir-out', rec('t'), false)", "t:error:1"},
        {"copy from a link out", "fs.copyFile('user://user/link-out', 'user://user/c', rec('t'), false)",
         "t:error:1"},
        {"write onto a link out", "fs.writeFileString('user://user/link-out', 'x', rec('t'), false)",
         "t:error:6"},
        {"write onto a dangling link", "fs.writeFileString('user://user/dangling-out', 'x', rec('t'), false)",
         "t:error:6"},
        {"write into a linked folder",
         "fs.writeFileString('user://user/dir-out/new.txt', 'x', rec('t'), false)", "t:error:6"},
        {"append to a link out", "fs.appendFileString('user://user/link-out', 'x', rec('t'), false)",
         "t:error:1"},
        {"copy into a linked folder",
         "fs.copyFile('user://user/file.txt', 'user://user/dir-out/c', rec('t'), false)", "t:error:6"},
        {"make a folder in a linked folder", "fs.mkdir('user://user/dir-out/new', true, rec('t'), false)",
         "t:error:6"},
        {"rename out of a linked folder",
         "fs.renameFile('user://user/dir-out/deep.txt', 'user://user/got', rec('t'), false)", "t:error:1"},
        {"rename into a linked folder",
         "fs.renameFile('user://user/file.txt', 'user://user/dir-out/moved', rec('t'), false)", "t:error:6"},
        {"unlink through a linked folder", "fs.unlink('user://user/dir-out/deep.txt', rec('t'), false)",
         "t:error:1"},
        {"remove a linked folder's contents", "fs.rmdir('user://user/dir-out/', true, rec('t'), false)",
         "t:error:1"},
        // A folder's listing with stats leaves out what its links lead to outside.
        {"stat a folder holding links out",
         "fs.statFile('user://user', true, { onSuccess: function (t) { log.push(JSON.parse(t).filter("
         "function (x) { return typeof x === 'string'; }).sort().join()); } }, false)",
         "/,blank.txt,dir,empty,file.txt,link-in,one"},
        {"read a link to another root", "fs.readFile('user://user/link-in', rec('t'), 0, false)",
         "t:ok:saved"},
    };
    // Popping the entry keeps a stale result from reaching the next case; 'nothing' means the call
    // logged nothing.
    for (const TaskCase& c : cases) {
        eval(c.call);
        EXPECT_EQ(eval("log.length ? log.pop() : 'nothing'"), c.expected) << c.name;
    }
    // Nothing outside changed: the secret kept its text, dir still holds deep.txt alone, and the
    // dangling link's target was never created.
    EXPECT_EQ(testing::readWhole(outside + "secret.txt"), "secret");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside + "dir"), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(outside + "none.txt"));
}

// One table covers each fs task's refusals and its success.
TEST_F(FsTaskTest, EveryTaskReportsItsErrorCodeOrSuccess) {
    // Order matters. mkdir recursive makes x/y/z, which rmdir recursive removes. one is refused as
    // not empty and as an unlink before rename moves it to two. write bytes makes new.bin, which
    // append bytes extends. The save cases move t1.tmp and t2.tmp out of tmp, and save to cache
    // keeps the source's own name whatever target it is given. readFile with encoding 0 stops at
    // the NUL in a.txt; 1 gives all 11 bytes.
    const TaskCase cases[] = {
        {"access a directory", "fs.access('user://user/dir', rec('t'), false)", "t:ok"},
        {"access a package entry", "fs.access('pkg/data.txt', rec('t'), false)", "t:ok"},
        {"access a missing file", "fs.access('user://user/none', rec('t'), false)", "t:error:1"},
        {"access a dot path", "fs.access('../work/user/file.txt', rec('t'), false)", "t:error:1"},
        {"access with a NUL", "fs.access('user://user/file.txt\\u0000x', rec('t'), false)", "t:error:1"},

        {"readFile stops at NUL", "fs.readFile('user://user/dir/a.txt', rec('t'), 0, false)", "t:ok:hello"},
        {"readFile binary", "fs.readFile('user://user/dir/a.txt', rec('t'), 1, false)",
         "t:ok:buffer[104,101,108,108,111,0,119,111,114,108,100]"},
        {"readFile package", "fs.readFile('/pkg/data.txt', rec('t'), 0, false)", "t:ok:packaged"},
        {"readFile empty", "fs.readFile('user://user/blank.txt', rec('t'), 0, false)", "t:ok:null"},
        {"readFile missing", "fs.readFile('user://user/none', rec('t'), 0, false)", "t:error:1"},
        {"readFile other scheme", "fs.readFile('file:///etc/hostname', rec('t'), 0, false)", "t:error:1"},

        {"mkdir existing", "fs.mkdir('user://user/dir', false, rec('t'), false)", "t:error:7"},
        {"mkdir over a file", "fs.mkdir('user://user/file.txt', false, rec('t'), false)", "t:error:7"},
        {"mkdir missing parent", "fs.mkdir('user://user/x/y', false, rec('t'), false)", "t:error:1"},
        {"mkdir in cache", "fs.mkdir('user://cache/new', true, rec('t'), false)", "t:error:6"},
        {"mkdir in tmp", "fs.mkdir('user://tmp/new', true, rec('t'), false)", "t:error:6"},
        {"mkdir recursive", "fs.mkdir('user://user/x/y/z', true, rec('t'), false)", "t:ok"},

        {"rmdir not empty", "fs.rmdir('user://user/one', false, rec('t'), false)", "t:error:4"},
        {"rmdir missing", "fs.rmdir('user://user/none', false, rec('t'), false)", "t:error:1"},
        {"rmdir a file", "fs.rmdir('user://user/file.txt', false, rec('t'), false)", "t:error:1"},
        {"rmdir in cache", "fs.rmdir('user://cache/folder', false, rec('t'), false)", "t:error:6"},
        {"rmdir the user root", "fs.rmdir('user://user', true, rec('t'), false)", "t:error:8"},
        {"rmdir the root by dots", "fs.rmdir('user://user/dir/../..', true, rec('t'), false)", "t:error:8"},
        {"rmdir empty", "fs.rmdir('user://user/empty', false, rec('t'), false)", "t:ok"},
        {"rmdir recursive", "fs.rmdir('user://user/x', true, rec('t'), false)", "t:ok"},

        {"readDir a file", "fs.readDir('user://user/file.txt', rec('t'), false)", "t:error:3"},
        {"readDir missing", "fs.readDir('user://user/none', rec('t'), false)", "t:error:1"},
        {"readDir cache", "fs.readDir('user://cache/folder', rec('t'), false)", "t:error:6"},
        {"readDir", "fs.readDir('user://user/one', rec('t'), false)", "t:ok:[\"only.txt\"]"},

        {"unlink a folder", "fs.unlink('user://user/one', rec('t'), false)", "t:error:8"},
        {"unlink a package file", "fs.unlink('pkg/data.txt', rec('t'), false)", "t:error:6"},
        {"unlink missing", "fs.unlink('user://user/none', rec('t'), false)", "t:error:1"},
        {"unlink", "fs.unlink('user://user/dir/sub/b.txt', rec('t'), false)", "t:ok"},

        {"write outside by dots", "fs.writeFileString('../escape.txt', 'x', rec('t'), false)", "t:error:6"},
        {"write other scheme", "fs.writeFileString('file:///tmp/escape.txt', 'x', rec('t'), false)",
         "t:error:6"},
        {"write into a missing folder", "fs.writeFileString('user://user/none/a', 'x', rec('t'), false)",
         "t:error:6"},
        {"write", "fs.writeFileString('user://user/new.txt', 'n\\u00e9w', rec('t'), false)", "t:ok"},
        {"write bytes", "fs.writeFileBin('user://user/new.bin', new Uint8Array([1, 0, 2]), rec('t'), false)",
         "t:ok"},

        {"append to a missing file", "fs.appendFileString('user://user/none', 'x', rec('t'), false)",
         "t:error:1"},
        {"append to a folder", "fs.appendFileString('user://user/one', 'x', rec('t'), false)", "t:error:5"},
        {"append", "fs.appendFileString('user://user/file.txt', '+more', rec('t'), false)", "t:ok"},
        {"append bytes",
         "fs.appendFileBin('user://user/new.bin', new Uint8Array([3]).buffer, rec('t'), false)", "t:ok"},

        {"rename missing", "fs.renameFile('user://user/none', 'user://user/x', rec('t'), false)",
         "t:error:1"},
        {"rename into cache", "fs.renameFile('user://user/file.txt', 'user://cache/x', rec('t'), false)",
         "t:error:6"},
        {"rename the root", "fs.renameFile('user://user/', 'user://user/moved', rec('t'), false)",
         "t:error:8"},
        {"rename", "fs.renameFile('user://user/one', 'user://user/two', rec('t'), false)", "t:ok"},

        {"copy missing", "fs.copyFile('user://user/none', 'user://user/c', rec('t'), false)", "t:error:1"},
        {"copy into cache", "fs.copyFile('user://user/file.txt', 'user://cache/c', rec('t'), false)",
         "t:error:6"},
        {"copy into a missing folder",
         "fs.copyFile('user://user/file.txt', 'user://user/none/c', rec('t'), false)", "t:error:1"},
        {"copy a package entry", "fs.copyFile('pkg/data.txt', 'user://user/copied.txt', rec('t'), false)",
         "t:ok"},

        {"save missing", "fs.saveFile('user://tmp/none', '', rec('t'), false)", "t:error:2"},
        {"save from user", "fs.saveFile('user://user/file.txt', '', rec('t'), false)", "t:error:6"},
        {"save into tmp", "fs.saveFile('user://tmp/t1.tmp', 'user://tmp/other', rec('t'), false)",
         "t:error:6"},
        {"save to user", "fs.saveFile('user://tmp/t1.tmp', 'user://user/kept.tmp', rec('t'), false)",
         "t:ok:user://user/kept.tmp"},
        {"save to cache", "fs.saveFile('user://tmp/t2.tmp', 'user://cache/ignored', rec('t'), false)",
         "t:ok:user://cache/t2.tmp"},

        {"stat missing", "fs.statFile('user://user/none', false, rec('t'), false)", "t:error:1"},
        {"stat a script", "fs.statFile('user://user/code.js', false, rec('t'), false)", "t:error:1"},
        {"stat a file recursively", "fs.statFile('user://user/file.txt', true, rec('t'), false)",
         "t:error:1"},
    };
    for (const TaskCase& c : cases) {
        eval(c.call);
        // Synchronous calls deliver before they return.
        EXPECT_EQ(eval("log.length ? log.pop() : 'nothing'"), c.expected) << c.name;
    }
    // The é was written as UTF-8, C3 A9.
    EXPECT_EQ(testing::readWhole(file("user/new.txt")), "n\xC3\xA9w");
    // write bytes gave 1 0 2, then append bytes added 3.
    EXPECT_EQ(testing::readWhole(file("user/new.bin")), std::string("\1\0\2\3", 4));
    EXPECT_EQ(testing::readWhole(file("user/file.txt")), "text+more");
    EXPECT_EQ(testing::readWhole(file("user/copied.txt")), "packaged");
    // save to user moved t1.tmp's text into kept.tmp; save to cache kept the name t2.tmp.
    EXPECT_EQ(testing::readWhole(file("user/kept.tmp")), "temporary");
    EXPECT_EQ(testing::readWhole(file("cache/t2.tmp")), "second");
    // rename moved one to two, and the refused rmdir of the root by dots left user in place.
    EXPECT_TRUE(std::filesystem::is_directory(file("user/two")));
    EXPECT_TRUE(std::filesystem::is_directory(file("user")));
    // Neither the dots nor the file scheme wrote escape.txt in either place.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(file("escape.txt")));
}

// An async write returns at once and reports in a later frame step; calls without a callback
// object do nothing.
TEST_F(FsTaskTest, AsynchronousTasksDeliverInALaterFrameStepAndNeedACallback) {
    // The callback has not run when eval returns, so 'returned' is logged first.
    eval("fs.writeFileString('user://user/async.txt', 'a', rec('w'), true); log.push('returned');");
    EXPECT_EQ(eval("log.join()"), "returned");
    // The write's result arrives only later, after 'returned'.
    EXPECT_EQ(logged(2), "returned | w:ok");
    EXPECT_EQ(testing::readWhole(file("user/async.txt")), "a");

    // Without a callback object nothing is done at all.
    eval(
        "fs.writeFileString('user://user/none.txt', 'a', undefined, false);"
        "fs.writeFileString('user://user/none.txt', 'a', 'not an object', true);");
    // Runs any queued main-thread callbacks. Neither call had a callback object, so no write was
    // done and the file does not exist.
    tasks.runMainCallbacks();
    EXPECT_FALSE(std::filesystem::exists(file("user/none.txt")));
}

TEST_F(FsTaskTest, SavedFilesAreListedAndRemovedOnTheWorkers) {
    // A .js file in cache, which the list leaves out.
    write("cache/skipped.js", "var x;");
    eval("fs.getSavedFileList(rec('list')); log.push('returned');");
    const std::string lines = logged(2);
    // slice(8) drops the 8 characters of "list:ok:", leaving the JSON list.
    EXPECT_EQ(lines, "returned | list:ok:" + eval("log[1].slice(8)"));
    // Sorts by path. Size is shown only for the .bin file, since a folder's size is not compared,
    // and createTime must be a positive number.
    const std::string check = R"(
        var list = JSON.parse(log[1].slice(8)).sort(function (a, b) { return a.filePath < b.filePath ? -1 : 1; });
        list.map(function (f) {
            var size = /\.bin$/.test(f.filePath) ? f.size : 'folder';
            return f.filePath + '/' + size + '/' + (typeof f.createTime === 'number' && f.createTime > 0);
        }).join(' ')
    )";
    // Only cache entries are listed: the folder and saved.bin with its 5 bytes, not skipped.js.
    EXPECT_EQ(eval(check), "user://cache/folder/folder/true user://cache/saved.bin/5/true");

    // A user path and a missing cache file both give error 2; only saved.bin is removed.
    eval(
        "fs.removeSavedFile('user://user/file.txt', rec('user')); fs.removeSavedFile('user://cache/none', "
        "rec('none'));"
        "fs.removeSavedFile('user://cache/saved.bin', rec('saved'));");
    // The log still holds just 'returned' and the list: the removals report later, from the
    // workers.
    EXPECT_EQ(eval("(function () { return '' + log.length; })()"), "2");
    std::string results = logged(3);
    // The three results may arrive in any order, so each is searched for.
    for (const char* expected : {"user:error:2", "none:error:2", "saved:ok"}) {
        EXPECT_NE(results.find(expected), std::string::npos) << results;
    }
    EXPECT_FALSE(std::filesystem::exists(file("cache/saved.bin")));
}

TEST_F(FsTaskTest, StatGivesTheFileRecordOrTheFirstLevelOfAUserDirectory) {
    // The second call asks for a recursive listing of a user folder.
    eval(
        "fs.statFile('user://user/file.txt', false, rec('file'), false);"
        "fs.statFile('user://user/dir', true, rec('list'), false);"
        "fs.statFile('pkg/data.txt', false, rec('pkg'), false);");
    // Three synchronous calls leave three entries, in call order.
    EXPECT_EQ(eval("log.length"), "3");
    // slice(8, -6) drops "file:ok:" and the trailing ":false", the recursive flag. The record has
    // size 4 for "text", and mode & 0xF000 is 100000 octal, the regular-file type.
    EXPECT_EQ(
        eval("var file = JSON.parse(log[0].slice(8, -6)); [Object.keys(file).join(), file.size,"
             " (file.mode & 0xF000).toString(8), file.lastModifiedTime > 1e9, log[0].slice(-6)].join(' ')"),
        "mode,size,lastAccessedTime,lastModifiedTime 4 100000 true :false");
    // The list alternates names and records. Its 6 items are "/", a.txt and sub, each with its
    // record, and the folder itself comes last with directory type 40000. b.txt inside sub is
    // absent, as only the first level is listed.
    EXPECT_EQ(eval("var list = JSON.parse(log[1].slice(8, -5)); [list.length, list[list.length - 2],"
                   " list.filter(function (x, i) { return i % 2 === 0; }).sort().join(),"
                   " (list[list.length - 1].mode & 0xF000).toString(8), log[1].slice(-5)].join(' ')"),
              "6 / /,a.txt,sub 40000 :true");
    // slice(7, -6) drops "pkg:ok:" and ":false"; size 8 is the length of "packaged".
    EXPECT_EQ(eval("var pkg = JSON.parse(log[2].slice(7, -6)); [pkg.mode, pkg.size].join()"), "33152,8");
}

TEST_F(FsTaskTest, WithoutGameRootsUserPathsNeverReachTheDisk) {
    // A web game (run mode 0) has no roots: "user://user/x" would be "x" in the current directory.
    FileRoots::clearRoots();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    testing::writeWhole(scratch.path() + "here.txt", "cwd");
    eval(
        "fs.access('user://user/here.txt', rec('access'), false);"
        "fs.readFile('user://user/here.txt', rec('read'), 0, false);"
        "fs.writeFileString('user://user/written.txt', 'x', rec('write'), false);"
        "fs.mkdir('user://user/made', true, rec('mkdir'), false);"
        "log.push(fs.toDiskPath('user://user/here.txt') === '' ? 'no disk path' : 'disk path');");
    // Restored right after the calls, so the rest of the run uses the old directory.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(eval("log.join(' | ')"),
              "access:error:1 | read:error:1 | write:error:6 | mkdir:error:6 | no disk path");
    // Neither the write nor the mkdir created anything in the current directory.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "written.txt"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "made"));
    // Without roots the saved-file list fails too, with error 1.
    eval("log = []; fs.getSavedFileList(rec('list'));");
    seen = 0;
    EXPECT_EQ(logged(1), "list:error:1");
}

}  // namespace
}  // namespace tavix::test
