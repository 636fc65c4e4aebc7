// Linux: a configured folder is reached only through links that root, the
// service's own account or the owner of the folder it leads to set; the links
// are made as other users would make them (lchown to their uid) in real
// folders, and the held folder keeps working from its descriptor when the
// path is swapped afterwards. Needs root, as the service has.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/folder_search.h"
#include "platform/held_folder.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using platform::HeldFolder;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;  // "nobody"
constexpr uid_t kNameless = 4242;  // no user of that number on the system

struct Folder {
    std::string name;
    uid_t owner;
};

struct Link {
    std::string name;
    std::string target;  // a leading "@" stands for the tree's own folder
    uid_t owner;
};

// A tree of real folders and links in a fresh folder that everyone may pass.
class Tree {
public:
    Tree()
    {
        fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    std::string Path(const std::string& name) const { return m_dir.File(name); }

    void Make(const Folder& folder) const
    {
        fs::create_directories(Path(folder.name));
        ASSERT_EQ(lchown(Path(folder.name).c_str(), folder.owner, folder.owner), 0);
        // Marks the folder, so a test sees which one it reached.
        test::WriteFileBytes(Path(folder.name) + "/is-" + Leaf(folder.name), "");
    }
    void Make(const Link& link) const
    {
        const std::string target = link.target.starts_with('@') ? Path(link.target.substr(1)) : link.target;
        fs::create_symlink(target, Path(link.name));
        ASSERT_EQ(lchown(Path(link.name).c_str(), link.owner, link.owner), 0);
    }

private:
    static std::string Leaf(const std::string& name) { return name.substr(name.rfind('/') + 1); }
    test::TempDir m_dir;
};

// The marker of the folder that `held` reached.
std::string ReachedMarker(const HeldFolder& held)
{
    platform::FolderSearch search(held, "is-*");
    std::string name;
    return search.Next(name) ? name : "";
}

// Runs `body` with the service's account being `account` (its effective uid).
template <typename Body>
void AsAccount(uid_t account, Body body)
{
    if (account != kRoot) {
        ASSERT_EQ(seteuid(account), 0);
    }
    body();
    if (account != kRoot) {
        ASSERT_EQ(seteuid(kRoot), 0);
    }
}

TEST(HeldFolder, FollowsOnlyLinksThatRootTheServiceOrTheTargetsOwnerSet)
{
    if (geteuid() != kRoot)
        GTEST_SKIP() << "making other users' links needs root, as the service has";
    const struct {
        const char* label;
        std::vector<Folder> folders;
        std::vector<Link> links;
        std::string configured;  // in the tree, "/" at the end
        uid_t account;           // the service's
        std::string reached;     // the marker reached, or empty
        std::string refusal;     // the refusal's text with "@" for the tree, or empty
    } rows[] = {
        {"a plain folder", {{"real", kRoot}}, {}, "real/", kRoot, "is-real", ""},
        {"the folder is a user's link to root's folder", {{"real", kRoot}}, {{"in", "@real", kNobody}}, "in/", kRoot, "",
            "Not following the link \"@in\" of nobody: it leads to a folder of root"},
        {"a parent of the folder is a user's link", {{"etc/real", kRoot}}, {{"parent", "@etc", kNobody}},
            "parent/real/", kRoot, "", "Not following the link \"@parent\" of nobody: it leads to a folder of root"},
        {"the link of a user the system has no name for", {{"real", kRoot}}, {{"in", "@real", kNameless}}, "in/", kRoot,
            "", "Not following the link \"@in\" of uid 4242: it leads to a folder of root"},
        {"a user's link to another user's folder", {{"theirs", kNameless}}, {{"in", "@theirs", kNobody}}, "in/", kRoot, "",
            "Not following the link \"@in\" of nobody: it leads to a folder of uid 4242"},
        {"root's link is followed", {{"disk2/data", kRoot}}, {{"data", "@disk2/data", kRoot}}, "data/", kRoot,
            "is-data", ""},
        {"root's parent link is followed", {{"disk2/data", kRoot}}, {{"srv", "@disk2", kRoot}}, "srv/data/", kRoot,
            "is-data", ""},
        {"a user's link to their own folder is followed", {{"data/u2out", kNobody}}, {{"out", "@data/u2out", kNobody}},
            "out/", kRoot, "is-u2out", ""},
        {"a relative link of a user to their own folder", {{"data/u2out", kNobody}}, {{"out", "data/u2out", kNobody}},
            "out/", kRoot, "is-u2out", ""},
        {"the service's own account's link is followed", {{"real", kRoot}}, {{"in", "@real", kNobody}}, "in/", kNobody,
            "is-real", ""},
        {"root's link through a user's link is refused at the user's", {{"etc/real", kRoot}},
            {{"hop", "@etc", kNobody}, {"admin", "@hop/real", kRoot}}, "admin/", kRoot, "",
            "Not following the link \"@hop\" of nobody: it leads to a folder of root"},
        {"links in a loop end with a refusal", {}, {{"a", "@b", kRoot}, {"b", "@a", kRoot}}, "a/", kRoot, "",
            "Too many links on the way to \"@a/\": not followed"},
        {"a link that leads nowhere is no folder", {}, {{"in", "@absent", kNobody}}, "in/", kRoot, "", ""},
        {"a link to a file is no folder", {}, {{"in", "/etc/hostname", kRoot}}, "in/", kRoot, "", ""},
        {"a missing folder", {}, {}, "absent/", kRoot, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Tree tree;
        for (const Folder& folder : row.folders)
            tree.Make(folder);
        for (const Link& link : row.links)
            tree.Make(link);
        const std::string configured = tree.Path(row.configured);
        AsAccount(row.account, [&] {
            try {
                const std::unique_ptr<HeldFolder> held = HeldFolder::Open(configured);
                EXPECT_EQ(held ? ReachedMarker(*held) : "", row.reached);
                EXPECT_EQ("", row.refusal) << "not refused";
                if (held) {
                    EXPECT_EQ(held->Path(), configured);
                }
            } catch (const HeldFolder::Refused& refusal) {
                std::string expected = row.refusal;
                for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at))
                    expected.replace(at, 1, tree.Path(""));
                EXPECT_EQ(refusal.what(), expected);
            }
        });
    }
}

// Once held, the folder is the one the rule allowed, whatever is put under
// its path later in the tick.
TEST(HeldFolder, ALinkSwappedInAfterTheOpeningLeadsNowhere)
{
    if (geteuid() != kRoot)
        GTEST_SKIP() << "making other users' links needs root, as the service has";
    Tree tree;
    tree.Make(Folder {"outbox", kNobody});
    tree.Make(Folder {"etc", kRoot});
    const std::unique_ptr<HeldFolder> held = HeldFolder::Open(tree.Path("outbox/"));
    ASSERT_TRUE(held);

    fs::rename(tree.Path("outbox"), tree.Path("outbox.old"));
    tree.Make(Link {"outbox", "@etc", kNobody});

    EXPECT_EQ(ReachedMarker(*held), "is-outbox");
    EXPECT_EQ(held->TypeOf("is-outbox"), HeldFolder::EntryType::File);
    EXPECT_EQ(held->TypeOf("is-etc"), HeldFolder::EntryType::Missing);
    EXPECT_TRUE(held->Remove("is-outbox"));
    EXPECT_FALSE(fs::exists(tree.Path("outbox.old/is-outbox")));
    EXPECT_TRUE(fs::exists(tree.Path("etc/is-etc")));
    EXPECT_THROW(HeldFolder::Open(tree.Path("outbox/")), HeldFolder::Refused) << "the next tick refuses it";
}

TEST(HeldFolder, TellsWhatStandsUnderANameWithoutFollowingIt)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.File("file"), "");
    fs::create_directory(dir.File("folder"));
    fs::create_symlink(dir.File("file"), dir.File("link"));
    const std::unique_ptr<HeldFolder> held = HeldFolder::Open(dir.Folder());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->TypeOf("file"), HeldFolder::EntryType::File);
    EXPECT_EQ(held->TypeOf("folder"), HeldFolder::EntryType::Folder);
    EXPECT_EQ(held->TypeOf("link"), HeldFolder::EntryType::Link);
    EXPECT_EQ(held->TypeOf("absent"), HeldFolder::EntryType::Missing);
    EXPECT_EQ(held->TypeOf(""), HeldFolder::EntryType::Missing);
    EXPECT_TRUE(held->Remove("link"));
    EXPECT_TRUE(fs::exists(dir.File("file"))) << "a link is removed, never its target";
}

}  // namespace
}  // namespace zsr
