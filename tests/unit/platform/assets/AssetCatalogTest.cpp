/*
 * Loads catalogs from fixture folders and from scratch folders, then checks what the loader
 * returns or the text it leaves in its error argument. Refusals are matched on substrings that
 * carry a JSON path and a reason, so rewording a message breaks these tests. Entries whose file
 * would lie outside the asset root are refused at load, and the containment check behind that idea
 * is also called directly.
 */
#include "platform/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include "support/ScratchPath.h"

namespace fs = std::filesystem;
using engine::AssetCatalog;

namespace {

// Fixture root; the build supplies the macro, and the tests only read below this folder.
const fs::path Data = fs::path(HOPSPIRE_TEST_DATA) / "assets";

// A scratch asset root holding one catalog.json.
struct ScratchRoot {
    fs::path dir;
    // Clears what an earlier run may have left at this path before writing, so a case sees its own
    // catalog alone.
    explicit ScratchRoot(const std::string& catalog) {
        dir = scratch::path("hop_catalog");
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a test loads it.
        std::ofstream(dir / "catalog.json") << catalog;
    }
    // Runs at the end of each loop pass in the table test, so the next case starts from a new
    // folder.
    ~ScratchRoot() { fs::remove_all(dir); }
};

TEST(AssetCatalog, ReadsEntriesWithAbsoluteFilesAndSortedAddresses) {
    std::string error;
    auto catalog = AssetCatalog::load(Data / "good", error);
    ASSERT_TRUE(catalog) << error;
    auto addresses = catalog->addresses();
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
    EXPECT_EQ(addresses.front(), "BigFlag");
    const auto* flag = catalog->find("Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->address, "Flag");
    EXPECT_EQ(flag->kind, "template");
    // The catalog file gives relative names; the loader joins them to the root, so callers can
    // open the result from whatever working directory they have.
    EXPECT_TRUE(flag->file.is_absolute());
    EXPECT_TRUE(fs::exists(flag->file));
    EXPECT_EQ(flag->file.filename(), "Flag.json");
    EXPECT_EQ(catalog->find("flag"), nullptr) << "addresses are exact";
    EXPECT_EQ(catalog->find(""), nullptr);
}

TEST(AssetCatalog, BadCatalogsNameTheFileThePathAndTheReason) {
    // The paths in the messages are JSON pointers, where a slash inside a key is written ~1: the
    // address ui/a gives /assets/ui~1a/kind. The file x/../a.txt would resolve to a.txt inside the
    // root, yet it is refused, so the rule looks at how the path is written and not only at where
    // it ends.
    const struct {
        const char* name;
        const char* catalog;
        const char* error;
    } cases[] = {
        {"broken JSON", "{\n  \"assets\": {\n    \"a\": }\n}", "catalog.json: parse error at line 3, column"},
        {"root not an object", "[]", "catalog.json: /: expected an object, got array"},
        {"no assets", "{}", "catalog.json: /assets: missing"},
        {"stray key", R"({"assets": {}, "extra": 1})", "catalog.json: /extra: unknown key"},
        {"entry not an object", R"({"assets": {"a": "x.json"}})", "catalog.json: /assets/a: expected an object, got string"},
        {"no file", R"({"assets": {"a": {"kind": "text"}}})", "catalog.json: /assets/a/file: missing"},
        {"file not a string", R"({"assets": {"a": {"file": 1, "kind": "text"}}})", "/assets/a/file: expected a string"},
        {"no kind", R"({"assets": {"a": {"file": "a.txt"}}})", "catalog.json: /assets/a/kind: missing"},
        {"unknown kind", R"({"assets": {"a": {"file": "a.txt", "kind": "tempalte"}}})",
         "/assets/a/kind: unknown kind \"tempalte\""},
        {"absolute file", R"({"assets": {"a": {"file": "/etc/passwd", "kind": "text"}}})",
         "/assets/a/file: \"/etc/passwd\" is absolute"},
        {"dot dot", R"({"assets": {"a": {"file": "x/../../a.txt", "kind": "text"}}})",
         "/assets/a/file: \"x/../../a.txt\" leaves the asset root"},
        {"harmless dot dot is still refused", R"({"assets": {"a": {"file": "x/../a.txt", "kind": "text"}}})",
         "leaves the asset root"},
        {"slash in address", R"({"assets": {"ui/a": {"file": "a.txt", "kind": "nope"}}})", "/assets/ui~1a/kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchRoot root(c.catalog);
        std::string error;
        EXPECT_FALSE(AssetCatalog::load(root.dir, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the message must open with the full path of the catalog, not merely mention it.
        EXPECT_EQ(error.rfind((root.dir / "catalog.json").string(), 0), 0u) << error;
    }
}

// The folder itself does not exist here, and that is reported as a failure to open the catalog, at
// the root pointer.
TEST(AssetCatalog, MissingCatalogIsAnError) {
    std::string error;
    EXPECT_FALSE(AssetCatalog::load(Data / "no_such_root", error));
    EXPECT_NE(error.find("catalog.json: /: cannot open"), std::string::npos) << error;
}

// Covers both ways out: a name that climbs with dot-dot, and a name that looks local but is a link
// to somewhere else.
TEST(AssetCatalog, FilesThatLeaveTheRootAreRefused) {
    const struct {
        const char* root;
        const char* error;
    } cases[] = {
        {"escape_dotdot", "/assets/Outside/file: \"sub/../../outside.json\" leaves the asset root"},
        {"escape_symlink", "/assets/Outside/file: \"templates/link.json\" leads out of the asset root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        // The target must exist, or a refusal could come from a missing file instead of from the
        // containment rule.
        ASSERT_TRUE(fs::exists(Data / "outside.json"));
        std::string error;
        EXPECT_FALSE(AssetCatalog::load(Data / c.root, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AssetCatalog, StaysInsideFollowsSymlinksAndComparesWholeNames) {
    EXPECT_TRUE(AssetCatalog::staysInside(Data / "good", Data / "good/templates/Flag.json"));
    // The path need not exist to be judged; names that are not there yet are still compared.
    EXPECT_TRUE(AssetCatalog::staysInside(Data / "good", Data / "good/not/yet/there.json"));
    // As text this path lies below the root; only following the link shows that it leads out.
    EXPECT_FALSE(AssetCatalog::staysInside(Data / "escape_symlink", Data / "escape_symlink/templates/link.json"));
    // "good2" starts with "good" but is another folder.
    EXPECT_FALSE(AssetCatalog::staysInside(Data / "good", Data / "good2/a.json"));
    // The root does not count as being inside itself; an entry must name something below it.
    EXPECT_FALSE(AssetCatalog::staysInside(Data / "good", Data / "good"));
}

} // namespace
