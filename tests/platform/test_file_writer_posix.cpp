// The POSIX file writer against real files. Each row runs in a child process, so a row can limit
// the file size, take another user's ids, or mount a small tmpfs in a mount namespace of its own,
// and a writer that blocks (on a FIFO) is ended instead of hanging the test. The child reports the
// folder as it was before and after the write; the checks run here, in the parent. The rows that
// need root run on their own ("--as-root"), reported skipped without it. What both writers promise
// alike is the contract suite's.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "writer_bench_posix.h"

using namespace writer_bench;

namespace {

// Builds the whole table of expected outcomes afresh for each test case. The initializers name
// their fields, so they must keep the order in which Row declares them, and a field left out keeps
// Row's default. A new row that can only be set up by root has to say needsRoot.
std::vector<Row> writerRows()
{
    // The lambdas capture nothing and get their scene as an argument, so building the table
    // touches no file. What a row needs on disk is made only when its prepare is called.
    std::vector<Row> rows{
        {.name = "file-size limit",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096},
        {.name = "file-size limit, folder not writable",
         .prepare =
             [](const Scene& s) {
                 // The old file goes in before the folder is closed to writing, as a process
                 // without root's rights could not add it afterwards. The row then asks for 65536
                 // bytes under a limit of 4096, so the limit is met partway through the content,
                 // not at its start.
                 oldFile(s);
                 readOnlyFolder(s);
             },
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096,
         .writer = Writer::Unprivileged},
        {.name = "file-size limit, no file yet",
         .prepare = nothing,
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096},
        {.name = "full tmpfs",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::NoSpace,
         .needsRoot = true,
         .mount = Mount::FullTmpfs},
        {.name = "full tmpfs, folder not writable",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::NoSpace,
         .bytes = 8192,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .mount = Mount::FullTmpfs},
        {.name = "read-only file system",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::ReadOnlyFileSystem,
         .needsRoot = true,
         .mount = Mount::ReadOnlyTmpfs},
        {.name = "read-only folder, no file yet",
         .prepare = readOnlyFolder,
         .failure = FailureKind::NoPermission,
         .writer = Writer::Unprivileged},
        {.name = "read-only folder, writable file",
         .prepare =
             [](const Scene& s) {
                 // Same scene as in the size-limit row, but without the limit. Adding or renaming
                 // a name takes write permission on the folder, while changing an existing file's
                 // content takes it only on the file. So the save is expected to succeed in place.
                 oldFile(s);
                 readOnlyFolder(s);
             },
         .way = Way::InPlace,
         .writer = Writer::Unprivileged},
        {.name = "read-only file",
         .prepare = [](const Scene& s) { oldFile(s, 0444); },
         .failure = FailureKind::NoPermission,
         .writer = Writer::Unprivileged},
        {.name = "FIFO",
         .prepare =
             [](const Scene& s) { need(::mkfifo((s.dir / "MyPassword.txt").c_str(), 0600) == 0, "mkfifo"); },
         .failure = FailureKind::NotRegularFile},
        {.name = "symlink to a file",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.dir / "real");
                 s.file("real/secret.txt", OldContent, 0640, s.writer);
                 // A relative link target is read from the folder that holds the link, not from
                 // the process's working folder, so this leads to real/secret.txt inside the
                 // scene. The row expects that file to be the one written.
                 fs::create_symlink("real/secret.txt", s.dir / "MyPassword.txt");
             },
         .resolvesTo = "real/secret.txt"},
        {.name = "symlink to a file not there yet",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.dir / "real");
                 // Making a link does not check that its target exists. The folder real is there
                 // but new.txt is not, so the row expects the file to be created behind the link,
                 // at real/new.txt.
                 fs::create_symlink("real/new.txt", s.dir / "MyPassword.txt");
             },
         .way = Way::Created,
         .resolvesTo = "real/new.txt"},
        {.name = "symlink to a FIFO",
         .prepare =
             [](const Scene& s) {
                 need(::mkfifo((s.dir / "pipe").c_str(), 0600) == 0, "mkfifo");
                 // The name itself is a link and only what it leads to is a FIFO, so a check of
                 // the kind of file has to look at the link's target to give NotRegularFile.
                 fs::create_symlink("pipe", s.dir / "MyPassword.txt");
             },
         .failure = FailureKind::NotRegularFile},
        // A node of its own, with the numbers of /dev/null: a faulty writer must not reach a real one.
        {.name = "device node",
         .prepare =
             [](const Scene& s) {
                 // The type bits and the permission bits go in as one value. Making a device node
                 // is a privileged operation on Linux, which is why this row needs root while the
                 // FIFO rows do not.
                 need(::mknod((s.dir / "MyPassword.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0,
                      "mknod");
             },
         .failure = FailureKind::NotRegularFile,
         .needsRoot = true},
        {.name = "folder that makes no files",
         .prepare = nothing,
         .target = "/proc/MyPassword.txt",
         .failure = FailureKind::NoPermission},
        // Root saving into a user's folder: the file stays the user's.
        {.name = "file of another user, written by root",
         .prepare =
             [](const Scene& s) {
                 // Both the folder and the file belong to the other user, so a file newly made by
                 // root would have the wrong owner unless it is handed over.
                 s.folder(0755, s.other);
                 // Mode 0604 gives the owner reading and writing, the group nothing and everyone
                 // else reading. Such an unusual mode shows a replacement made with a common one,
                 // such as 0600 or 0644.
                 s.file("MyPassword.txt", OldContent, 0604, s.other);
             },
         .needsRoot = true},
        {.name = "file of another user, writer may not take it over",
         .prepare = [](const Scene& s) { s.file("MyPassword.txt", OldContent, 0666, s.other); },
         .failure = FailureKind::ForeignFile,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // A neighbour's empty file, open to all, in a folder everyone shares.
        {.name = "sticky folder: a neighbour's file",
         .prepare =
             [](const Scene& s) {
                 // 01777 is the sticky bit with full rights for everybody: any user may add a name
                 // here, but only the owner of the file, the owner of the folder or root may
                 // remove or rename it. The ids {0, 0} are root's user and group.
                 s.folder(01777, {0, 0});
                 // Mode 0666 would let the writer write here, so the expected ForeignFile has to
                 // come from who owns the file and not from its permission bits.
                 s.file("MyPassword.txt", "", 0666, s.neighbour);
             },
         .failure = FailureKind::ForeignFile,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to the writer's own file",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/.profile", OldContent, 0644, s.writer);
                 // The new name comes first and its target second, the reverse of
                 // fs::create_symlink. The target is the writer's own file, so a look at the
                 // target's owner alone would find nothing wrong: it is the link's owner that
                 // counts.
                 s.link("MyPassword.txt", "mine/.profile", s.neighbour);
             },
         .failure = FailureKind::ForeignLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to nothing yet",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.folder(0755, s.writer, "mine");
                 // Nothing exists at mine/new.txt, so there is no file whose owner could be
                 // checked. Following the link would create a file in the writer's folder under a
                 // name the neighbour chose.
                 s.link("MyPassword.txt", "mine/new.txt", s.neighbour);
             },
         .failure = FailureKind::ForeignLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a user's link, written by root into that user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.other);
                 s.file("root-only", OldContent, 0600, {0, 0});
                 // Root passes the permission check on root-only, so mode 0600 stops nothing here.
                 // The folder is not sticky either, so the kernel's own protection of links in
                 // sticky folders does not come into play: the refusal has to come from the
                 // writer.
                 s.link("MyPassword.txt", "root-only", s.other);
             },
         .failure = FailureKind::ForeignLink,
         .needsRoot = true},
        {.name = "root's link is followed",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.file("mine.txt", OldContent, 0640, s.writer);
                 // Here the link and the sticky folder both belong to root, unlike in the rows
                 // with a neighbour's link, and an unprivileged writer is expected to follow it to
                 // mine.txt.
                 s.link("MyPassword.txt", "mine.txt", {0, 0});
             },
         .resolvesTo = "mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // The group is kept out by the access list alone: its mode bits show the mask.
        {.name = "an access list and attributes go with the replaced file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // With owner 6, neighbour 4, group 0, mask 4 and others 0, the mode reads as
                 // 0640, because the middle digit shows the mask. The group's real right is none.
                 // Copying only the mode to a new file would drop the list and let the group read.
                 s.attribute(
                     "MyPassword.txt", "system.posix_acl_access",
                     aclBytes(
                         {{UserObj, 6}, {User, 4, s.neighbour.uid}, {GroupObj, 0}, {Mask, 4}, {Other, 0}}));
                 s.attribute("MyPassword.txt", "user.origin", "kept");
             }},
        {.name = "a folder's default access list does not widen a replaced file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // The default list is set after the old file is made, because files take it over
                 // only at creation. The old file therefore has no entry for the neighbour, while
                 // a temporary file made in this folder would inherit one with 6, reading and
                 // writing.
                 s.attribute(
                     ".", "system.posix_acl_default",
                     aclBytes(
                         {{UserObj, 7}, {User, 6, s.neighbour.uid}, {GroupObj, 0}, {Mask, 6}, {Other, 0}}));
             }},
        {.name = "a folder's default access list does not widen a new file",
         .prepare =
             [](const Scene& s) {
                 // A default list is used in place of the umask, and the mode asked for at
                 // creation limits the inherited mask. A file created with 0666 would get mask 6
                 // and open itself to the neighbour; one created with 0600 gets mask 0, which
                 // leaves the neighbour's entry without effect.
                 s.attribute(
                     ".", "system.posix_acl_default",
                     aclBytes(
                         {{UserObj, 7}, {User, 6, s.neighbour.uid}, {GroupObj, 0}, {Mask, 6}, {Other, 0}}));
             },
         .way = Way::Created},
        // Only root may set a security attribute, so the writer's new file could not carry it.
        {.name = "an attribute a new file cannot carry: the writer's own file in place",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // Writing in place keeps the same file, and with it the label. Replacing it by
                 // rename would put a file without the label under the name, so the row expects
                 // InPlace.
                 s.attribute("MyPassword.txt", "security.tamberly", "label");
             },
         .way = Way::InPlace,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // Renamed in, the file is whole; that its folder cannot be opened to be synced changes nothing.
        {.name = "through a link into a folder that cannot be read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "drop");
                 s.file("drop/MyPassword.txt", OldContent, 0640, s.writer);
                 s.link("MyPassword.txt", "drop/MyPassword.txt", s.writer);
                 // The second call changes the folder that already exists. Mode 0300 allows
                 // adding, renaming and reaching names but not opening the folder for reading,
                 // which a sync of the folder needs.
                 s.folder(0300, s.writer, "drop");
             },
         .resolvesTo = "drop/MyPassword.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a rename the system refuses leaves the old file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // Linux refuses, with a busy error, to rename onto a name that serves as a mount
                 // point. By then the new content may already stand in a temporary file, so the
                 // row also shows that a late failure leaves the old state.
                 s.file("over", OldContent, 0640, s.writer);
             },
         .failure = FailureKind::FileBusy,
         .needsRoot = true,
         .mount = Mount::FileOverTarget},
        // Another name for a file, which a user can give any file where hard links are not protected.
        {.name = "a file with another name, in a sticky folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 // The folder belongs to the writer, yet 01777 still lets other users add names to
                 // it. Ownership of the folder is therefore not enough for the file to be
                 // replaced.
                 s.folder(01777, s.writer);
                 // As with s.link, the new name comes first. Afterwards both names stand for one
                 // file with a link count of 2, and neither is the original.
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
             },
         .failure = FailureKind::HardLinked},
        {.name = "a file with another name, in a sticky folder of root's",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.folder(01777, {0, 0});
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
             },
         .failure = FailureKind::HardLinked,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // No temporary file can be made there, and the file is the writer's own: once it was
        // rewritten in place, through its other name too.
        {.name = "a file with another name, in another user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 // The folder is given away last. With 0755 and another owner the writer can add
                 // no name here, so only writing in place would be left, and that would change
                 // mine/notes.txt as well.
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::HardLinked,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a file of root's with another name, in another user's folder, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0600, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 // Root could make a temporary file here in spite of the 0755. What leads to the
                 // refusal is that the folder's owner is another user, who may add names to it.
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::HardLinked,
         .needsRoot = true},
        // Nobody else can name a file there: the rename leaves the other name its old content.
        {.name = "a file with another name, in the writer's own folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 // Mode 0755 with the writer as owner is what sets this apart from the 01777 rows:
                 // the same two names for one file, but here the save is expected to go through.
                 s.folder(0755, s.writer);
             }},
        {.name = "another name for root's link, in another user's folder, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, {0, 0}, "root");
                 s.file("root/root-only", OldContent, 0600, {0, 0});
                 // The target is an absolute path because this link gets a second name in another
                 // folder. A relative root-only would be looked up beside whichever name was used,
                 // and would lead nowhere from the scene's own folder.
                 s.link("root/link", s.dir / "root/root-only", {0, 0});
                 // The hard link is made to the symbolic link itself, so MyPassword.txt is a link
                 // that root owns although root did not put it there. The link's owner alone
                 // proves nothing; the folder's owner has to be looked at too.
                 s.hardLink("MyPassword.txt", "root/link");
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::ForeignLink,
         .needsRoot = true},
        {.name = "sticky folder: another name for root's link to the writer's own file",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.folder(0755, {0, 0}, "root");
                 s.link("root/link", s.dir / "mine/notes.txt", {0, 0});
                 // The link now has two names. Its owner and its folder are root's, as in the row
                 // where root's link is followed, so the count of names is the only thing that can
                 // tell the two cases apart.
                 s.hardLink("MyPassword.txt", "root/link");
                 s.folder(01777, {0, 0});
             },
         .failure = FailureKind::LinkWithOtherNames,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // A folder on the way is a link: followed under the rule for the last name.
        {.name = "the writer's own link to a folder on the way",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "real");
                 // The link stands for a folder in the middle of the path, not for the last name.
                 // The target sub/MyPassword.txt is expected to be created as real/MyPassword.txt.
                 s.link("sub", "real", s.writer);
             },
         .target = "sub/MyPassword.txt",
         .way = Way::Created,
         .resolvesTo = "real/MyPassword.txt"},
        {.name = "another user's link to a folder of root's on the way, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, {0, 0}, "keys");
                 s.file("keys/MyPassword.txt", OldContent, 0600, {0, 0});
                 // Followed, this link would have root replace the file in its own keys folder, at
                 // a place picked by the other user. The last name is an ordinary file of root's,
                 // so checking that name alone would not show it.
                 s.link("sub", s.dir / "keys", s.other);
                 s.folder(0755, s.other);
             },
         .target = "sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to the writer's own folder on the way",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "keys");
                 s.file("keys/MyPassword.txt", OldContent, 0640, s.writer);
                 s.link("sub", "keys", s.neighbour);
                 s.folder(01777, {0, 0});
             },
         .target = "sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // Root's link in a folder another user owns could be a name that user gave it.
        {.name = "root's link to a folder, in another user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "keys");
                 s.folder(0755, s.neighbour, "theirs");
                 // The link lies one folder down, so its target is given in full: a relative keys
                 // would be looked up inside theirs.
                 s.link("theirs/sub", s.dir / "keys", {0, 0});
             },
         .target = "theirs/sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // A folder that keeps every name it was given: no temporary name is made in it, as it could
        // not go; a new file needs none.
        {.name = "append-only folder, the writer's own file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // In a folder marked append-only, Linux lets names be added but not removed or
                 // renamed, even by root. Replacing by rename is therefore impossible, and the
                 // writer's own file is expected to be rewritten in place.
                 s.appendOnly(true);
             },
         .way = Way::InPlace,
         .needsRoot = true},
        {.name = "append-only folder, no file yet",
         .prepare = [](const Scene& s) { s.appendOnly(true); },
         .way = Way::Created,
         .needsRoot = true},
        {.name = "append-only folder, a file of another user's, written by root",
         .prepare =
             [](const Scene& s) {
                 s.file("MyPassword.txt", OldContent, 0604, s.other);
                 // The folder is closed to renames as in the row with the writer's own file, but
                 // this file is another user's. Rewriting in place is not accepted for it, so the
                 // save is expected to fail.
                 s.appendOnly(true);
             },
         .failure = FailureKind::AppendOnlyFolder,
         .needsRoot = true},
        {.name = "a link that leads to itself",
         .prepare = [](const Scene& s) { s.link("MyPassword.txt", "MyPassword.txt", s.writer); },
         .failure = FailureKind::LinkLoop},
        {.name = "a file marked unchangeable",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 // The content has to be there before the mark is set, since afterwards not even
                 // root can write to the file.
                 s.unchangeable("MyPassword.txt", true);
             },
         .failure = FailureKind::ReadOnlyFile,
         .needsRoot = true,
         .unchangeable = true},
        // The folder holds what a save that died left: wiped and removed by the next save, unless a
        // running save holds it.
        {.name = "a temporary file a save that died left is wiped and removed",
         .prepare = [](const Scene& s) { s.file(".tamberly-42.tmp", std::string(7, 'n'), 0600, s.writer); },
         .way = Way::Created,
         .sweptAway = {".tamberly-42.tmp"}},
        {.name = "a temporary file a running save holds stays",
         .prepare =
             [](const Scene& s) {
                 s.file(".tamberly-42.tmp", "held", 0600, s.writer);
                 // Held by the child until it ends, as a running save holds its own.
                 const int held = ::open((s.dir / ".tamberly-42.tmp").c_str(), O_RDONLY | O_CLOEXEC);
                 // A flock lock belongs to the opened file, not to the process, so the writer is
                 // refused the lock even though it runs in the same child. The descriptor is left
                 // open on purpose: closing it would release the lock, and the file would look
                 // like one left by a dead save.
                 need(held >= 0 && ::flock(held, LOCK_EX) == 0, "hold the file");
             },
         .way = Way::Created},
        {.name = "another user's file named as a temporary one stays",
         .prepare = [](const Scene& s) { s.file(".tamberly-42.tmp", "theirs", 0644, s.other); },
         .way = Way::Created,
         .needsRoot = true},
        {.name = "a disk that keeps no permissions: saved, and told that anyone may read it",
         .prepare = nothing,
         .way = Way::Created,
         .needsRoot = true,
         .mount = Mount::Ntfs,
         .readableByAll = true},
        {.name = "a disk that keeps no permissions: a replaced file, told the same",
         .prepare =
             [](const Scene& s) {
                 // The stream is a temporary object, so the file is closed by the end of this
                 // statement, before the save starts. No mode or owner is given, as the disk would
                 // not keep them.
                 need(bool(std::ofstream(s.dir / "MyPassword.txt") << OldContent), "write");
             },
         .needsRoot = true,
         .mount = Mount::Ntfs,
         .readableByAll = true},
        {.name = "a folder name that is not UTF-8",
         .prepare = [](const Scene& s) { s.folder(0700, s.writer, "chosen\xff"); },
         .target = "chosen\xff/MyPassword.txt",
         .way = Way::Created},
        {.name = "a folder name that ends in a backslash",
         .prepare = [](const Scene& s) { s.folder(0700, s.writer, "odd\\"); },
         .target = "odd\\/MyPassword.txt",
         .way = Way::Created},
    };
    // The race rows join the end of the table, so both test cases hand them to checkRows together
    // with the fixed ones.
    for (Row& row : raceRows())
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

TEST_CASE("writing a file replaces only a regular file, keeps its access, and on failure leaves "
          "everything as it was")
{
    checkRows(writerRows(), false);
}

// The name has to begin with "as root:", because main picks the case by that prefix. Under another
// name it would run in the ordinary run, and "--as-root" would select no case.
TEST_CASE("as root: other users' files and links, attributes only root sets, mounts")
{
    checkRows(writerRows(), true);
}

// The flag is looked for only as the first argument. It decides two things that belong together:
// whether root is demanded, and which of the two test cases runs.
int main(int argc, char** argv)
{
    // "--as-root" runs the rows that need root, and reports them skipped without it.
    const bool asRoot = argc > 1 && std::string(argv[1]) == "--as-root";
    if (asRoot && !isRoot()) {
        std::puts("SKIPPED: these rows need root");
        // doctest's own result is 0 or 1, so 77 lets the caller tell a skipped run from a passed
        // or a failed one.
        return 77;
    }
    // The flag is this program's own, so it is dropped before doctest reads the rest. For "test
    // --as-root -s", the count goes from 3 to 2 and the list starts at "--as-root", which takes
    // the place of the program's name; "-s" still reaches doctest.
    doctest::Context context(argc - (asRoot ? 1 : 0), argv + (asRoot ? 1 : 0));
    // The same pattern selects the root case in one run and leaves it out in the other, so each
    // test case belongs to exactly one kind of run.
    context.addFilter(asRoot ? "test-case" : "test-case-exclude", "as root:*");
    return context.run();
}
