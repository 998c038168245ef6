// The Linux writer against another user who acts while it writes: a helper stops the writer at the
// row's moment (a name appearing in the folder, or a system call it enters), plays the other user's
// step, and lets it go on.

#include "writer_bench_posix.h"

namespace writer_bench {

namespace {

// The neighbour moves the file the writer gave the target's name away and puts her own there.
void takeTheName(const Scene& s, const std::string&)
{
    actAs(s.neighbour, [&] {
        need(::rename((s.dir / "MyPassword.txt").c_str(), (s.dir / "taken").c_str()) == 0, "rename away");
        need(bool(std::ofstream(s.dir / "theirs") << "theirs"), "make the neighbour's file");
        need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0, "rename");
    });
}

void moveTheTemporaryFile(const Scene& s, const std::string& temporary)
{
    need(!temporary.empty(), "find the temporary file");
    actAs(s.neighbour,
          [&] { need(::rename((s.dir / temporary).c_str(), (s.dir / "taken").c_str()) == 0, "rename"); });
}

// The neighbour renames a file of her own over the writer's temporary file.
void renameTheirsOverTheTemporaryFile(const Scene& s, const std::string& temporary)
{
    actAs(s.neighbour, [&] {
        need(bool(std::ofstream(s.dir / "theirs") << "theirs"), "make the neighbour's file");
        need(::rename((s.dir / "theirs").c_str(), (s.dir / temporary).c_str()) == 0, "rename");
    });
}

// Someone makes a file that anyone may write under the target's name.
auto makeTheName(Ids Scene::*who)
{
    return [who](const Scene& s, const std::string&) {
        actAs(s.*who, [&] {
            const int fd = ::open((s.dir / "MyPassword.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            need(fd >= 0 && ::fchmod(fd, 0666) == 0, "make a file under the target's name");
            ::close(fd);
        });
    };
}

// A folder any user may write into, without the sticky bit: anyone may rename anything in it.
void sharedFolder(const Scene& s)
{
    s.folder(0777, {0, 0});
}

void sharedFolderWithOldFile(const Scene& s)
{
    oldFile(s, 0644);
    sharedFolder(s);
}

} // namespace

std::vector<Row> raceRows()
{
    return {
        // The other user acts the moment the new file is to be named.
        {.name = "a name that appears during the save, in another user's folder, written by root",
         .prepare = [](const Scene& s) { s.folder(0755, s.other); },
         .failure = FailureKind::NameTaken,
         .bytes = 1 << 20,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile = makeTheName(&Scene::other),
         .changedMeanwhile = {"MyPassword.txt"}},
        {.name = "sticky folder: a name that appears during the save",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
             },
         .failure = FailureKind::NameTaken,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile = makeTheName(&Scene::neighbour),
         .changedMeanwhile = {"MyPassword.txt"}},
        {.name = "shared folder: a file of the neighbour's renamed over the temporary file",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .meanwhile = renameTheirsOverTheTemporaryFile},
        {.name = "shared folder: a file of the neighbour's renamed over root's temporary file",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .needsRoot = true,
         .meanwhile = renameTheirsOverTheTemporaryFile},
        // Wherever it was taken, the file written holds nothing of the password afterwards.
        {.name = "shared folder: the temporary file moved away",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .meanwhile = moveTheTemporaryFile,
         .changedMeanwhile = {"taken"}},
        // The moment the new file has the target's name, another takes it: the file written keeps
        // nothing of the password, and no "saved" is told.
        {.name = "shared folder: another file renamed over the new file once it has the name",
         .prepare = sharedFolder,
         .failure = FailureKind::SavedFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile = takeTheName,
         .changedMeanwhile = {"MyPassword.txt", "taken"}},
        {.name = "shared folder: another file renamed over the replaced file once it has the name",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::SavedFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile = takeTheName,
         .changedMeanwhile = {"MyPassword.txt", "taken"}},
        // Checked as the writer's own, the temporary file goes before the rename: the folder is held,
        // so it is not a missing folder.
        // A new file has no name until it is whole and synced, so nothing another user could move.
        {.name = "shared folder: a new file has no name in the folder until it is given the target's",
         .prepare = sharedFolder,
         .way = Way::Created,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile = [](const Scene& s,
                         const std::string&) { need(fs::is_empty(s.dir), "find the folder empty"); }},
        {.name = "shared folder: the temporary file moved away as it is renamed over the old file",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::TemporaryFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile = moveTheTemporaryFile,
         .changedMeanwhile = {"taken"}},
        // A name changed under the writer is not a folder or a device.
        {.name = "shared folder: another regular file in the target's place as it is opened",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::NameTaken,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::OpeningToWrite,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(bool(std::ofstream(s.dir / "theirs") << "theirs") &&
                              ::chmod((s.dir / "theirs").c_str(), 0666) == 0,
                          "make the neighbour's file");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0,
                          "rename");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // The writer's own link, checked, is read through the name it was checked under: the
        // neighbour's link put there meanwhile leads to the writer's notes.
        {.name = "shared folder: the writer's own link swapped for the neighbour's as it is read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.file("mine.txt", OldContent, 0640, s.writer);
                 s.folder(0755, s.writer, "home");
                 s.file("home/notes.txt", OldContent, 0644, s.writer);
                 s.link("MyPassword.txt", "mine.txt", s.writer);
             },
         .resolvesTo = "mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::ReadingLink,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::symlink((s.dir / "home/notes.txt").c_str(), (s.dir / "theirs").c_str()) == 0,
                          "make the neighbour's link");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0,
                          "rename");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // A link in the folder that was reached leads on from that folder, not from its path again.
        {.name = "shared folder: the folder swapped for the neighbour's as its link is read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.folder(0755, s.writer, "sub");
                 s.file("sub/mine.txt", OldContent, 0640, s.writer);
                 s.link("sub/MyPassword.txt", "mine.txt", s.writer);
                 s.folder(0777, s.neighbour, "hers");
             },
         .target = "sub/MyPassword.txt",
         .resolvesTo = "was/mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::ReadingLink,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::rename((s.dir / "sub").c_str(), (s.dir / "was").c_str()) == 0 &&
                              ::rename((s.dir / "hers").c_str(), (s.dir / "sub").c_str()) == 0,
                          "swap the folders");
                 });
             },
         .changedMeanwhile = {"sub", "sub/mine.txt", "sub/MyPassword.txt", "hers", "was",
                              "was/MyPassword.txt"},
         .nowAt = "was/mine.txt"},
        // The old file removed and another put under its name as the new one is renamed in: the
        // exchange brings the other file out, and it goes back.
        {.name = "shared folder: a name planted as the replaced file is renamed in",
         .prepare = sharedFolderWithOldFile,
         .failure = FailureKind::NameTaken,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::unlink((s.dir / "MyPassword.txt").c_str()) == 0, "remove the old file");
                     need(bool(std::ofstream(s.dir / "MyPassword.txt") << "theirs"), "plant a file");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // The folder moved away and another put under its name the moment the new file is named in
        // it: the write says where the file is now, not the path that leads to the other folder.
        {.name = "shared folder: the target's folder moved away as the file is named, another in its place",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.folder(0755, s.writer, "sub");
             },
         .target = "sub/MyPassword.txt",
         .way = Way::Created,
         .resolvesTo = "moved/MyPassword.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::rename((s.dir / "sub").c_str(), (s.dir / "moved").c_str()) == 0,
                          "move the folder");
                     need(::mkdir((s.dir / "sub").c_str(), 0777) == 0, "put another folder there");
                 });
             },
         .changedMeanwhile = {"sub", "moved", "sub/MyPassword.txt"},
         .nowAt = "moved/MyPassword.txt"},
        // Root replacing another user's file hands it over only once it is in place: until then
        // that user cannot open it.
        {.name = "another user's file replaced by root: the new file is not theirs before it is in place",
         .prepare =
             [](const Scene& s) {
                 s.file("MyPassword.txt", OldContent, 0640, s.other);
                 s.folder(0755, s.other);
             },
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile =
             [](const Scene& s, const std::string& temporary) {
                 need(!temporary.empty(), "find the temporary file");
                 actAs(s.other, [&] {
                     const int fd = ::open((s.dir / temporary).c_str(), O_RDONLY | O_CLOEXEC);
                     if (fd >= 0)
                         ::close(fd);
                     need(fd < 0, "be kept out of the temporary file");
                 });
             }},
    };
}

} // namespace writer_bench
