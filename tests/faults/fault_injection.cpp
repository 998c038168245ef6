// Kills the file writer at each of its file-system calls and fails each call once with the errors a
// disk gives; after every run the target, every other file and what the writer told are checked.

#include "file_writer.h"
#include "traced_save.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace faults;
using tamberly::FailureKind;

namespace {

enum class Setup { New, Replaced, InPlace };

struct Injected
{
    const char* name;
    int error;        // 0: killed
    FailureKind told; // the reason a failure must give
};

constexpr Injected Faults[] = {
    {"kill", 0, FailureKind::Other},
    {"EIO", EIO, FailureKind::IoError},
    {"ENOSPC", ENOSPC, FailureKind::NoSpace},
    {"EDQUOT", EDQUOT, FailureKind::Quota},
    {"EACCES", EACCES, FailureKind::NoPermission},
    {"EINTR", EINTR, FailureKind::Other},            // retried: never a failure
    {"short write", ShortWrite, FailureKind::Other}, // written on: never a failure
};

constexpr uid_t Nobody = 65534;
constexpr std::uintmax_t MaxScanned = 1 << 20;

std::string randomText(std::size_t length)
{
    static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device random;
    std::string text;
    for (std::size_t at = 0; at < length; ++at)
        text += letters[random() % (sizeof letters - 1)];
    return text;
}

// The purpose "Для всего" in Windows-1251, as the program writes it.
const std::string Purpose = "\xC4\xEB\xFF \xE2\xF1\xE5\xE3\xEE";

std::string lineOf(const std::string& password)
{
    return Purpose + ":" + password + "\r\n";
}

std::string hex(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes)
        text += {digits[byte >> 4], digits[byte & 15]};
    return text;
}

std::optional<std::string> contentOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct Tokens
{
    std::string newPassword = randomText(20);
    std::string oldPassword = randomText(40); // longer, so a rewrite that leaves its tail shows
    std::string newLine = lineOf(newPassword);
    std::string oldLine = lineOf(oldPassword);
};

// One setup's folders and the save it makes, run again and again from the same start.
class Bench
{
public:
    Bench(Setup setup, const fs::path& root, const std::string& driver, const Tokens& tokens)
        : m_setup(setup), m_root(root), m_driver(driver), m_tokens(tokens)
    {
        m_folder = root / "folder";
        m_target = m_folder / "MyPassword.txt";
    }

    Setup setup() const { return m_setup; }
    const fs::path& target() const { return m_target; }
    const fs::path& folder() const { return m_folder; }
    const fs::path& root() const { return m_root; }

    // The folder as the save finds it, and empty temporary and runtime folders.
    void reset() const
    {
        ::chmod(m_folder.c_str(), 0755);
        fs::remove_all(m_root);
        for (const char* name : {"folder", "tmp", "runtime"})
            fs::create_directories(m_root / name);
        for (const char* name : {"tmp", "runtime"})
            fs::permissions(m_root / name, fs::perms::all);
        if (m_setup == Setup::New)
            return;
        std::ofstream(m_target, std::ios::binary) << m_tokens.oldLine;
        ::chmod(m_target.c_str(), 0600);
        // A folder that takes no new file, with the saver's own file in it: rewritten in place.
        if (m_setup == Setup::InPlace) {
            if (::geteuid() == 0)
                need(::chown(m_target.c_str(), Nobody, Nobody) == 0, "give the file to nobody");
            else
                need(::chmod(m_folder.c_str(), 0555) == 0, "make the folder read-only");
        }
    }

    Launch launch(const std::string& line, std::size_t callLimit) const
    {
        Launch launch{m_driver, {m_target.native(), hex(line)}, {}, m_target.native(), callLimit};
        if (m_setup == Setup::InPlace && ::geteuid() == 0) {
            launch.args.push_back(std::to_string(Nobody));
            launch.args.push_back(std::to_string(Nobody));
        }
        launch.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TMPDIR=" + (m_root / "tmp").native(),
                      "XDG_RUNTIME_DIR=" + (m_root / "runtime").native(),
                      "HOME=" + (m_root / "tmp").native()};
        return launch;
    }

private:
    static void need(bool done, const char* what)
    {
        if (!done)
            throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    }

    Setup m_setup;
    fs::path m_root;
    fs::path m_folder;
    fs::path m_target;
    std::string m_driver;
    const Tokens& m_tokens;
};

// What the driver told, field by field: result, kind, code, old file moved to, new file left at,
// emptied file left at, where a failure left things (Standing).
std::vector<std::string> fields(const std::string& told)
{
    std::vector<std::string> parts;
    std::stringstream stream(told);
    for (std::string part; std::getline(stream, part, '\t');)
        parts.push_back(part);
    parts.resize(7);
    return parts;
}

// Files that hold the text, among the given folders and, in the shared ones, among files changed
// since the run began.
std::vector<fs::path> holding(const std::string& text, const std::vector<fs::path>& own,
                              const std::vector<fs::path>& exclude, const timespec& since)
{
    std::vector<fs::path> found;
    const auto look = [&](const fs::path& path) {
        if (std::find(exclude.begin(), exclude.end(), path) != exclude.end())
            return;
        std::error_code error;
        // A leftover of the save is a line long; the shared folders may hold large files of others.
        if (fs::file_size(path, error) > MaxScanned || error)
            return;
        // A folder of the setup's own may lie in a shared one.
        if (std::find(found.begin(), found.end(), path) != found.end())
            return;
        if (const auto content = contentOf(path); content && content->find(text) != std::string::npos)
            found.push_back(path);
    };
    for (const fs::path& folder : own) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
             it.increment(error))
            if (it->is_regular_file(error))
                look(it->path());
    }
    for (const char* shared : {"/tmp", "/dev/shm"}) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(shared, fs::directory_options::skip_permission_denied,
                                                        error);
             !error && it != fs::end(it); it.increment(error)) {
            struct stat status = {};
            if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            const auto after = [&](const timespec& at) {
                return at.tv_sec > since.tv_sec || (at.tv_sec == since.tv_sec && at.tv_nsec >= since.tv_nsec);
            };
            if (after(status.st_mtim) || after(status.st_ctim))
                look(it->path());
        }
    }
    return found;
}

// A little before now: the kernel stamps files with a coarser clock than it reads.
timespec runStart()
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    --now.tv_sec;
    return now;
}

std::string describe(const std::optional<std::string>& content, const Tokens& tokens)
{
    if (!content)
        return "absent";
    if (*content == tokens.newLine)
        return "the new line";
    if (*content == tokens.oldLine)
        return "the old file";
    if (content->empty())
        return "empty";
    return std::to_string(content->size()) + " bytes, neither old nor new";
}

// A file of the setup's own folders by its place in them, any other by its whole path.
std::string shown(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_relative(root);
    return relative.empty() || *relative.begin() == ".." ? path.native() : relative.native();
}

std::string callText(const Call& call)
{
    return callName(call.number) + "(" + std::to_string(static_cast<int>(call.args[0])) + ", ...)";
}

// Checks one run; every invariant it broke, in words.
std::vector<std::string> check(const Bench& bench, const Tokens& tokens, const TracedSave& save,
                               const Injected& injected, const timespec& since)
{
    std::vector<std::string> broken;
    const Setup setup = bench.setup();
    const std::optional<std::string> now = contentOf(bench.target());
    const std::string state = describe(now, tokens);
    const bool isNew = now && *now == tokens.newLine;
    const bool isOld = setup == Setup::New ? !now : (now && *now == tokens.oldLine);
    const bool allowed = isNew || isOld || (setup == Setup::InPlace && now && now->empty());
    if (!allowed)
        broken.push_back("the target is " + state);
    if (save.endless)
        broken.push_back("the save went on without end");
    if (injected.error == ShortWrite && fields(save.told)[0] == "failed")
        broken.push_back("a short write was not written on: told failed");
    if (save.durability.namedUnsynced)
        broken.push_back("the target's name was given to unsynced data, which a power cut could empty");

    std::vector<fs::path> announced{bench.target()};
    if (!save.killed && !save.endless) {
        const std::vector<std::string> told = fields(save.told);
        const std::string& result = told[0];
        if (result == "saved" || result == "old-left" || result == "emptied-left") {
            if (!isNew)
                broken.push_back("told saved, but the target is " + state);
            struct stat target = {};
            struct stat folder = {};
            if (isNew && ::stat(bench.target().c_str(), &target) == 0 &&
                ::stat(bench.folder().c_str(), &folder) == 0 &&
                !save.durability.holds({target.st_dev, target.st_ino}, FileId{folder.st_dev, folder.st_ino}))
                broken.push_back("told saved before the new line and its name were synced");
        } else if (result == "failed") {
            const int kind = std::atoi(told[1].c_str());
            const int code = std::atoi(told[2].c_str());
            const bool saysWhere = !told[3].empty() || !told[4].empty();
            const auto standing = static_cast<tamberly::Standing>(std::atoi(told[6].c_str()));
            if (standing == tamberly::Standing::WrittenUnchecked && !isNew)
                broken.push_back("told written but unconfirmed, but the target is " + state);
            if (standing == tamberly::Standing::OldContentGone && (setup != Setup::InPlace || isOld))
                broken.push_back("told the old content gone, but the target is " + state);
            if (standing == tamberly::Standing::OldIntact && !saysWhere && !isOld)
                broken.push_back("told failed, but the target is " + state);
            if (!told[4].empty()) {
                announced.push_back(told[4]);
                if (contentOf(told[4]) != tokens.newLine)
                    broken.push_back("the file named as holding the new line does not hold it");
            }
            if (injected.error == EINTR)
                broken.push_back("EINTR was not retried: told failed");
            else if (injected.error != 0 &&
                     (code != injected.error || kind != static_cast<int>(injected.told)))
                broken.push_back("told kind " + told[1] + " with code " + told[2] + " for " + injected.name);
        } else {
            broken.push_back("the save ended without telling anything (status " +
                             std::to_string(save.status) + ")");
        }
    }

    // The old file set aside under a name the writer told is the user's to remove.
    if (const std::string movedTo = fields(save.told)[3]; !save.killed && !movedTo.empty())
        announced.push_back(movedTo);
    const std::vector<fs::path> own{bench.folder(), bench.root() / "tmp", bench.root() / "runtime"};
    // Files with either password: the new one, or the old one the target held.
    const auto leftovers = [&](const std::vector<fs::path>& exclude) {
        std::vector<std::pair<fs::path, const char*>> found;
        for (const auto& [password, which] : {std::pair{&tokens.newPassword, "the password"},
                                              std::pair{&tokens.oldPassword, "the old password"}})
            for (const fs::path& path : holding(*password, own, exclude, since))
                found.emplace_back(path, which);
        return found;
    };
    auto left = leftovers(announced);
    if (!left.empty() && save.killed && setup == Setup::Replaced) {
        // Replacing needs a name for the new file until its rename; what a killed run left there is
        // the next save's to remove.
        traceSave(bench.launch(lineOf(randomText(20)), 100000), std::nullopt);
        for (const auto& [path, which] : leftovers({bench.target()}))
            broken.push_back(shown(path, bench.root()) + " holds " + which + " even after the next save");
    } else {
        for (const auto& [path, which] : left)
            broken.push_back(shown(path, bench.root()) + " holds " + which);
    }
    return broken;
}

const char* setupName(Setup setup)
{
    switch (setup) {
    case Setup::New:
        return "new file";
    case Setup::Replaced:
        return "replaced file";
    case Setup::InPlace:
        return "in place";
    }
    return "?";
}

// Every fault at every call of one setup; prints each broken invariant, returns how many runs broke one.
int runSetup(Setup setup, const fs::path& root, const std::string& driver)
{
    const Tokens tokens;
    Bench bench(setup, root, driver, tokens);
    std::string report;
    const auto say = [&](const std::string& text) {
        report += std::string(setupName(setup)) + ": " + text + "\n";
    };

    bench.reset();
    struct stat before = {};
    ::stat(bench.target().c_str(), &before);
    timespec since = runStart();
    const TracedSave map = traceSave(bench.launch(tokens.newLine, 100000), std::nullopt);
    int failed = 0;
    for (const std::string& problem : check(bench, tokens, map, {"no fault", 0, FailureKind::Other}, since)) {
        say("without a fault: " + problem);
        failed = 1;
    }
    struct stat after = {};
    ::stat(bench.target().c_str(), &after);
    const bool sameInode = before.st_ino == after.st_ino;
    if (map.calls.empty() || fields(map.told)[0] != "saved" || (setup == Setup::InPlace) != sameInode) {
        say("the setup does not save as it should: told '" + map.told + "', " +
            std::to_string(map.calls.size()) + " file calls");
        std::fputs(report.c_str(), stdout);
        return 1;
    }
    std::string calls;
    for (const Call& call : map.calls)
        calls += " " + callName(call.number);
    say(std::to_string(map.calls.size()) + " file calls:" + calls);

    const std::size_t limit = map.calls.size() * 10 + 100;
    for (std::size_t at = 1; at <= map.calls.size(); ++at) {
        // The faults that broke each invariant at this call, so one line names them all.
        std::vector<std::pair<std::string, std::string>> found;
        for (const Injected& injected : Faults) {
            if (injected.error == ShortWrite &&
                (!mayBeShort(map.calls[at - 1].number) || map.calls[at - 1].args[2] < 2))
                continue;
            bench.reset();
            since = runStart();
            const TracedSave save = traceSave(bench.launch(tokens.newLine, limit), Fault{at, injected.error});
            const std::vector<std::string> problems = check(bench, tokens, save, injected, since);
            for (const std::string& problem : problems) {
                const auto same = std::find_if(found.begin(), found.end(),
                                               [&](const auto& entry) { return entry.first == problem; });
                if (same == found.end())
                    found.emplace_back(problem, injected.name);
                else
                    same->second += std::string("/") + injected.name;
            }
            failed += problems.empty() ? 0 : 1;
        }
        for (const auto& [problem, faults] : found)
            say("call " + std::to_string(at) + " " + callText(map.calls[at - 1]) + ", " + faults + ": " +
                problem);
    }
    bench.reset();
    ::chmod(bench.folder().c_str(), 0755);
    fs::remove_all(root);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return failed;
}

} // namespace

// fault_injection DRIVER WORK-FOLDER: each setup runs in a process of its own.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fault_injection DRIVER WORK-FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path work = fs::absolute(argv[2]);
    fs::create_directories(work);
    ::chmod(work.c_str(), 0755);
    std::vector<pid_t> children;
    for (const Setup setup : {Setup::New, Setup::Replaced, Setup::InPlace}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                const int failed =
                    runSetup(setup, work / ("setup-" + std::to_string(static_cast<int>(setup))), argv[1]);
                _exit(failed == 0 ? 0 : 1);
            } catch (const std::exception& error) {
                std::printf("%s: the harness failed: %s\n", setupName(setup), error.what());
                std::fflush(stdout);
                _exit(2);
            }
        }
        children.push_back(pid);
    }
    int result = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            result = 1;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f s\n", seconds);
    return result;
}
