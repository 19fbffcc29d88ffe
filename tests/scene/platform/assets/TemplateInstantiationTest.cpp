/*
 * Turns template JSON, inline or loaded through a catalog, into trees of scene objects and checks
 * the result from three sides: the values on the finished objects, the order in which hooks ran,
 * and the text of the errors. The hook order is read from Probe::journal, which all Probe
 * components share, so a test that wants only a later part of it clears it first. Text goes
 * through TemplateAsset::parse and then engine::instantiate. Parsing reports faults of syntax and
 * of the outermost value, while faults inside the objects surface in instantiate, apart from a
 * separate check of component type names that needs no build.
 */
#include "AssetTestSupport.h"

#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"

using namespace assets_test;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The catalog here supplies the Tower and BigFlag templates, and the parse test opens
// templates/Flag.json below it directly.
const std::filesystem::path Good = std::filesystem::path(HOPSPIRE_TEST_DATA) / "assets/good";

// Inline templates go through build and need no loader unless they nest another template. For
// buildFromCatalog a test must call addLoader first, since it uses the engine's AssetLoader
// without checking that there is one.
struct Instantiation : EngineFixture {
    // The label "templates/Test.json" is what error messages start with, so tests can match on it.
    // A parse fault fails the test through EXPECT and yields null; only faults of instantiate
    // reach the caller's error.
    SceneObject* build(const std::string& json, SceneObject* parent = nullptr, std::string* error = nullptr) {
        std::string parseError;
        auto t = engine::TemplateAsset::parse("templates/Test.json", json, parseError);
        EXPECT_TRUE(t) << parseError;
        return t ? engine::instantiate(engine, *t, parent, error) : nullptr;
    }
    // The catalog is taken by value and moved on into the system, so a caller that moved its own
    // in must not use it afterwards.
    engine::AssetLoader& addLoader(engine::AssetCatalog catalog) {
        return engine.addSystem<engine::AssetLoader>(std::move(catalog), true);
    }
    SceneObject* buildFromCatalog(const std::string& address) {
        // The cast gives null both when the load fails and when the address names an asset of
        // another kind, so the one check below covers both.
        auto t = std::dynamic_pointer_cast<engine::TemplateAsset>(engine.system<engine::AssetLoader>()->loadNow(address));
        EXPECT_TRUE(t);
        return t ? engine::instantiate(engine, *t) : nullptr;
    }
};

// Exact comparison of the floating-point fields works because 1.5, 2.5 and 0.25 have exact binary
// forms.
TEST_F(Instantiation, EveryFieldTypeIsSetFromData) {
    SceneObject* root = build(R"({
        "name": "all", "tag": "Player", "layer": "Spire", "active": true,
        "transform": {"position": [3, 120], "rotation": 90, "scale": [2, 3]},
        "components": [{"type": "Probe", "b": true, "i": -7, "f": 1.5, "d": 0.25, "s": "蛙",
                        "v2": [1, 2], "v3": [1, 2, 3], "c": "#ff000080", "floats": [1, 2.5],
                        "strings": ["a", "b"], "points": [[1, 2], [3, 4]], "points3": [[1, 2], [3, 4, 5]],
                        "side": 2}]
    })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "all");
    EXPECT_EQ(root->tag, "Player");
    // The file gives the layer by name and the object stores its number, here 20 for "Spire".
    EXPECT_EQ(root->layer, 20);
    // Two numbers are enough for a position or a scale. The missing z becomes 0 for a position but
    // 1 for a scale, so [2, 3] does not flatten the object to nothing along z.
    EXPECT_EQ(root->transform().localPosition(), Vec3(3, 120, 0));
    EXPECT_EQ(root->transform().localRotation(), 90);
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 3, 1));
    auto* p = root->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->b);
    EXPECT_EQ(p->i, -7);
    EXPECT_EQ(p->f, 1.5f);
    EXPECT_EQ(p->d, 0.25);
    EXPECT_EQ(p->s, "蛙");
    EXPECT_EQ(p->v2, Vec2(1, 2));
    EXPECT_EQ(p->v3, Vec3(1, 2, 3));
    // The last two hex digits are alpha: 80 is 128, giving 128 / 255, or about 0.502.
    EXPECT_EQ(p->c, (engine::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(p->floats, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(p->strings, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->points, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    // Entries of one list may differ in length: [1, 2] is filled up with z = 0 while [3, 4, 5] is
    // taken whole.
    EXPECT_EQ(p->points3, (std::vector<Vec3>{{1, 2, 0}, {3, 4, 5}}));
    // An enum field is written as its number, and 2 is Side::Up.
    EXPECT_EQ(p->side, Side::Up);
}

// Both "i" and "alsoI" write to the same member, so the value left at the end tells which was set
// last.
TEST_F(Instantiation, FieldsAreSetInTheOrderWritten) {
    // Sorted keys would set "alsoI" first and leave 1.
    SceneObject* root = build(R"({"components": [{"type": "Probe", "i": 1, "alsoI": 2}]})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getComponent<Probe>()->i, 2);
    // The same two keys the other way round. Without this half, code that set "alsoI" last
    // whatever the order would pass as well.
    SceneObject* other = build(R"({"components": [{"type": "Probe", "alsoI": 2, "i": 1}]})");
    EXPECT_EQ(other->getComponent<Probe>()->i, 1);
}

// Paths in references start at the root of the template, not at the object that holds them: "b"
// written on a means the root's child b, and "." written there means the root. A reference may
// point at an object that comes later in the file.
TEST_F(Instantiation, ReferencesResolveBeforeAwakeWhichRunsInTreeOrder) {
    SceneObject* root = build(R"({
        "name": "root",
        "components": [{"type": "Probe", "i": 1, "obj": "", "peer": "b/deep", "objs": ["a", null, "./b"]}],
        "children": [
            {"name": "a", "components": [{"type": "Probe", "i": 2, "peer": ".", "obj": "b"}],
             "children": [{"name": "a1", "components": [{"type": "Probe", "i": 3}]}]},
            {"name": "b", "children": [{"name": "deep", "components": [{"type": "Marker"}, {"type": "Probe", "i": 4}]}]}
        ]
    })");
    ASSERT_NE(root, nullptr);
    // Each awake line prints the references as they were at that moment. The root wakes first and
    // already sees deep, which wakes last, so all references must be resolved before the first
    // hook. Objects go parent before children and siblings in file order, and each one is enabled
    // before the next is awoken.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{
                                  "awake root i=1 obj=root peer=deep", "enable root",
                                  "awake a i=2 obj=b peer=root", "enable a",
                                  "awake a1 i=3 obj=- peer=-", "enable a1",
                                  "awake deep i=4 obj=- peer=-", "enable deep"}));
    auto* p = root->getComponent<Probe>();
    // A null entry keeps its place in the list as an empty reference, so the later entries do not
    // move up.
    ASSERT_EQ(p->objs.size(), 3u);
    EXPECT_EQ(p->objs[0].get(), root->find("a"));
    EXPECT_EQ(p->objs[1].get(), nullptr);
    // "./b" leads to the same object as "b".
    EXPECT_EQ(p->objs[2].get(), root->find("b"));
    EXPECT_EQ(p->peer.get(), root->find("b/deep")->getComponent<Probe>());
}

// The object "under" is active itself and is held back only by its parent, which tells the two
// kinds of inactive apart.
TEST_F(Instantiation, InactiveSubtreesAreBuiltButNotAwoken) {
    SceneObject* root = build(R"({
        "name": "root",
        "children": [
            {"name": "off", "active": false, "components": [{"type": "Probe"}],
             "children": [{"name": "under", "components": [{"type": "Probe"}]}]},
            {"name": "on", "components": [{"type": "Probe"}]}
        ]
    })");
    ASSERT_NE(root, nullptr);
    // Only "on" has run hooks, though the two inactive objects come before it in the file.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"awake on i=0 obj=- peer=-", "enable on"}));
    SceneObject* off = root->find("off");
    EXPECT_FALSE(off->activeSelf());
    // activeSelf is the object's own flag; activeInHierarchy also takes the parents into account.
    EXPECT_TRUE(root->find("off/under")->activeSelf());
    EXPECT_FALSE(root->find("off/under")->activeInHierarchy());
    Probe::journal.clear();
    // Switching the parent on wakes what was held back at once, without a frame in between, and in
    // the same parent-first order as a build.
    off->setActive(true);
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"awake off i=0 obj=- peer=-", "enable off",
                                                        "awake under i=0 obj=- peer=-", "enable under"}));
}

// "enabled" stands among the fields in the JSON but sets the component's own switch. It is
// independent of the object's "active": here the object is active, so the component still gets its
// awake.
TEST_F(Instantiation, AComponentCanStartSwitchedOff) {
    SceneObject* root = build(R"({
        "name": "root",
        "components": [{"type": "Probe", "enabled": false, "i": 3}],
        "children": [{"name": "on", "components": [{"type": "Probe", "enabled": true}]}]
    })");
    ASSERT_NE(root, nullptr);
    Probe* off = root->getComponent<Probe>();
    EXPECT_FALSE(off->enabled());
    // Fields are filled in even when the component starts switched off.
    EXPECT_EQ(off->i, 3);
    EXPECT_TRUE(root->find("on")->getComponent<Probe>()->enabled());
    // Woken like any other, but never enabled.
    EXPECT_EQ(Probe::journal,
              (std::vector<std::string>{"awake root i=3 obj=- peer=-", "awake on i=0 obj=- peer=-", "enable on"}));
}

// Whether hooks run depends on the whole chain of parents, so a build below an inactive object
// must hold them back although everything in the template is active.
TEST_F(Instantiation, BuildsUnderAParentAndAnInactiveParentHoldsTheHooksBack) {
    SceneObject& holder = engine.createObject("holder");
    holder.setActive(false);
    SceneObject* child = build(R"({"name": "kid", "components": [{"type": "Probe"}]})", &holder);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), &holder);
    EXPECT_TRUE(Probe::journal.empty());
    holder.setActive(true);
    // The test looks at the first entry only: it shows that the waiting awake came when the parent
    // was switched on.
    EXPECT_EQ(Probe::journal.front(), "awake kid i=0 obj=- peer=-");
}

// Tower holds an instance of another template, renamed "top", that changes some values, adds a
// component and a child, and overrides an object inside. The checks below separate what comes from
// the outer file from what the inner template keeps.
TEST_F(Instantiation, NestedInstancesWithMergesOverridesAndAppendedChildren) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(Good, error);
    ASSERT_TRUE(catalog) << error;
    addLoader(std::move(*catalog));
    SceneObject* tower = buildFromCatalog("Tower");
    ASSERT_NE(tower, nullptr);

    SceneObject* top = tower->find("top");
    ASSERT_NE(top, nullptr) << "the instance is renamed";
    EXPECT_EQ(top->tag, "VFX") << "what the instance does not say stays as the template has it";
    EXPECT_EQ(top->transform().localPosition(), Vec3(1, 2, 0));
    auto probes = top->getComponents<Probe>();
    // Entries are matched by component type. Were the entry appended instead, there would be two
    // Probes here and getComponent could hand back the wrong one.
    ASSERT_EQ(probes.size(), 1u) << "the Probe entry merges onto the existing one";
    EXPECT_EQ(probes[0]->i, 5);
    EXPECT_EQ(probes[0]->f, 2.5f) << "fields the instance leaves out keep the template's values";
    EXPECT_NE(top->getComponent<Marker>(), nullptr) << "a type the instance root lacks is added";
    // The template's own reference is relative to the template's root.
    EXPECT_EQ(probes[0]->peer.get(), top->find("pole")->getComponent<Probe>());

    SceneObject* pole = top->find("pole");
    // An override may reach below the instance's root and change the active flag and component
    // fields of an object there.
    EXPECT_FALSE(pole->activeSelf());
    auto* poleProbe = pole->getComponent<Probe>();
    EXPECT_EQ(poleProbe->s, "steel");
    // An override is written by the outer file, so its paths start at the outer root.
    EXPECT_EQ(poleProbe->obj.get(), tower->find("base"));
    // An object of the outer file can also point into the instance, since the inner tree is there
    // by the time references are resolved.
    EXPECT_EQ(tower->find("base")->getComponent<Probe>()->obj.get(), pole);

    // The instance's own children go after those of the template, so pole stays at index 0 and
    // pennant lands at index 1.
    ASSERT_EQ(top->children().size(), 2u);
    EXPECT_EQ(top->children()[1]->name, "pennant");

    // The overridden pole is inactive, so only base and top are awoken, base first.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"awake base i=0 obj=pole peer=-", "enable base",
                                                        "awake top i=5 obj=- peer=pole", "enable top"}));
}

// A file whose root is itself an instance gives one object, not a wrapper with the instance below
// it: name, scale and Probe values are all found on the returned root.
TEST_F(Instantiation, AVariantFileIsAnInstanceAtItsRoot) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(Good, error);
    ASSERT_TRUE(catalog) << error;
    addLoader(std::move(*catalog));
    SceneObject* big = buildFromCatalog("BigFlag");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->name, "big");
    EXPECT_EQ(big->transform().localScale(), Vec3(2, 2, 1));
    EXPECT_EQ(big->transform().localPosition(), Vec3(0, 0, 0)) << "an instance transform replaces the whole pose";
    auto* p = big->getComponent<Probe>();
    EXPECT_EQ(p->i, 9);
    // Here the instance is the outer root, so the path "pole" finds the child directly.
    EXPECT_EQ(p->obj.get(), big->find("pole"));
}

// The two instances of one template differ only in that the first gives a transform and the second
// a name.
TEST_F(Instantiation, InstanceTransformReplacesTheTemplateRootPose) {
    ScratchAssets files;
    addLoader(files.catalog({{"Moved", R"({"name": "m", "transform": {"position": [5, 5], "rotation": 30}})"}}));
    SceneObject* root = build(R"({"children": [{"template": "Moved", "transform": {"position": [1, 1]}},
                                               {"template": "Moved", "name": "kept"}]})");
    ASSERT_NE(root, nullptr);
    // The first instance has no name of its own and is found under the template's, "m"; the other
    // is renamed, so the two lookups cannot be confused.
    SceneObject* replaced = root->find("m");
    EXPECT_EQ(replaced->transform().localPosition(), Vec3(1, 1, 0));
    // The instance writes a position only, yet the template's rotation of 30 is gone: a transform
    // is taken as a whole, and what it leaves out falls back to its default.
    EXPECT_EQ(replaced->transform().localRotation(), 0);
    SceneObject* kept = root->find("kept");
    EXPECT_EQ(kept->transform().localPosition(), Vec3(5, 5, 0));
    EXPECT_EQ(kept->transform().localRotation(), 30);
}

// One faulty set of templates and the message it must give.
struct ErrorCase {
    const char* name;
    // Keys are catalog addresses; the one under "A" appears in messages as templates/A.json.
    std::map<std::string, std::string> templates; // "Root" is built
    const char* line;                             // the whole line must contain this
};

// Every case must fail in the same way: null, one logged line equal to the returned error, no hook
// run and no object left after a frame.
TEST_F(Instantiation, EveryFailureLeavesNothingAndLogsOneLineWithFileAndPath) {
    // Used by the two override cases. The pole sits below the instance, not directly under the
    // outer root, which is why a reference to "pole" from the override fails though the override
    // itself finds its target.
    const char* flag = R"({"name": "flag", "components": [{"type": "Probe"}], "children": [{"name": "pole"}]})";
    // After the file name comes the path of the faulty value, with indices from zero:
    // /children/0/components/1/type is the type of the second component of the first child. The
    // file named is the one the fault is written in. In the cycle case Root uses A, A uses B, and
    // B's second child uses A again, so the message names B at /children/1 and lists the chain.
    // Some texts stop early and leave the rest of the line open.
    const ErrorCase cases[] = {
        {"unknown type",
         {{"Root", R"({"children": [{"components": [{"type": "Probe"}, {"type": "Blah"}]}]})"}},
         "templates/Root.json: /children/0/components/1/type: unknown component type \"Blah\""},
        {"missing type", {{"Root", R"({"components": [{"i": 1}]})"}}, "templates/Root.json: /components/0: missing \"type\""},
        {"unknown field",
         {{"Root", R"({"components": [{"type": "Probe", "nope": 1}]})"}},
         "templates/Root.json: /components/0/nope: unknown field \"nope\" of component type \"Probe\""},
        {"switch that is not a boolean",
         {{"Root", R"({"components": [{"type": "Probe", "enabled": 0}]})"}},
         "templates/Root.json: /components/0/enabled: expected boolean, got number"},
        {"wrong field type",
         {{"Root", R"({"components": [{"type": "Probe", "i": "one"}]})"}},
         "templates/Root.json: /components/0/i: expected integer, got string"},
        {"reference to no object",
         {{"Root", R"({"children": [{"name": "a", "components": [{"type": "Probe", "obj": "missing"}]}]})"}},
         "templates/Root.json: /children/0/components/0/obj: bad reference: no object at \"missing\""},
        {"referenced object lacks the component",
         {{"Root", R"({"components": [{"type": "Probe", "peer": "plain"}], "children": [{"name": "plain"}]})"}},
         "templates/Root.json: /components/0/peer: bad reference: the object at \"plain\" lacks the component"},
        {"reference list entry",
         {{"Root", R"({"components": [{"type": "Probe", "objs": ["", "gone"]}]})"}},
         "templates/Root.json: /components/0/objs: bad reference: no object at \"gone\""},
        {"unknown template address",
         {{"Root", R"({"children": [{"template": "Nope"}]})"}},
         "templates/Root.json: /children/0/template: unknown template address \"Nope\""},
        {"a template that is not one",
         {{"Root", R"({"children": [{"template": "words"}]})"}},
         "templates/Root.json: /children/0/template: \"words\" is a text asset, not a template"},
        {"template cycle",
         {{"Root", R"({"children": [{"template": "A"}]})"},
          {"A", R"({"name": "a", "children": [{"template": "B"}]})"},
          {"B", R"({"name": "b", "children": [{"name": "x"}, {"template": "A"}]})"}},
         "templates/B.json: /children/1/template: template cycle: templates/Root.json -> A -> B -> A"},
        {"a template containing itself",
         {{"Root", R"({"children": [{"template": "Root"}]})"}},
         "templates/Root.json: /children/0/template: template cycle"},
        {"unknown layer",
         {{"Root", R"({"children": [{"name": "a"}, {"layer": "Nowhere"}]})"}},
         "templates/Root.json: /children/1/layer: unknown layer \"Nowhere\""},
        {"broken JSON in a nested template",
         {{"Root", R"({"children": [{"template": "Broken"}]})"}, {"Broken", "{\n  \"name\": \"b\",\n  oops\n}"}},
         "templates/Root.json: /children/0/template: asset \"Broken\": templates/Broken.json: parse error at line 3, "
         "column"},
        {"nested template error names the inner file and where it was instanced",
         {{"Root", R"({"children": [{"name": "x"}, {"template": "Inner"}]})"},
          {"Inner", R"({"components": [{"type": "Probe", "b": 1}]})"}},
         "templates/Inner.json: /components/0/b: expected boolean, got integer (in the instance at "
         "templates/Root.json: /children/1)"},
        {"override of a missing object",
         {{"Root", R"({"children": [{"template": "Flag", "overrides": {"nothing": {"active": false}}}]})"},
          {"Flag", flag}},
         "templates/Root.json: /children/0/overrides/nothing: no object \"nothing\" in the instance of \"Flag\""},
        {"override with a bad reference is checked against the outer root",
         {{"Root", R"({"children": [{"template": "Flag", "overrides": {"pole": {"components": [
             {"type": "Probe", "obj": "pole"}]}}}]})"},
          {"Flag", flag}},
         "templates/Root.json: /children/0/overrides/pole/components/0/obj: bad reference: no object at \"pole\""},
        {"unknown key in an object", {{"Root", R"({"nmae": "x"})"}}, "templates/Root.json: /nmae: unknown key \"nmae\""},
        {"unknown transform key",
         {{"Root", R"({"transform": {"position": [1, 2], "rotate": 3}})"}},
         "templates/Root.json: /transform/rotate: unknown key"},
        {"bad position", {{"Root", R"({"transform": {"position": [1]}})"}}, "templates/Root.json: /transform/position:"},
        {"children not a list", {{"Root", R"({"children": {"a": {}}})"}}, "templates/Root.json: /children: expected an array"},
        {"child not an object", {{"Root", R"({"children": [3]})"}}, "templates/Root.json: /children/0: expected an object"},
        {"active not a boolean", {{"Root", R"({"active": 1})"}}, "templates/Root.json: /active: expected boolean"},
        {"template address not a string", {{"Root", R"({"template": 3})"}}, "templates/Root.json: /template: expected string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so its root objects and its log are those of this case
        // alone. It has its own registry, so Probe and Marker must be registered again.
        engine::Engine local;
        local.registry().add<Probe>("Probe");
        local.registry().add<Marker>("Marker");
        ScratchAssets files;
        // Besides the case's templates the catalog gets a text asset, "words", for the case that
        // names something other than a template.
        auto& loader = local.addSystem<engine::AssetLoader>(
            files.catalog(c.templates, R"("words": {"file": "words.txt", "kind": "text"})"), true);
        files.write("words.txt", "hello");
        // The journal outlives each local engine, so entries from before must go.
        Probe::journal.clear();

        std::string parseError;
        // Root must load without a fault in all cases, even where a template it nests is broken:
        // nested templates are reported on when the tree is built.
        auto root = std::dynamic_pointer_cast<engine::TemplateAsset>(loader.loadNow("Root", parseError));
        ASSERT_TRUE(root) << parseError;
        // The capture starts after the load, so the count below takes in only what instantiate
        // logs.
        engine::LogCapture log;
        std::string error;
        EXPECT_EQ(engine::instantiate(local, *root, nullptr, &error), nullptr);
        EXPECT_EQ(log.errorCount(), 1);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, error);
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_TRUE(Probe::journal.empty()) << "no hook may run on a failed tree";
        // Destroying is put off: right after the failure the partial tree may still be listed, but
        // it must be marked. The frame that follows removes it.
        for (auto& r : local.rootObjects()) EXPECT_TRUE(r->destroyRequested()) << r->name;
        local.runFrame(1.0f / 60);
        EXPECT_TRUE(local.rootObjects().empty());
        EXPECT_TRUE(Probe::journal.empty()) << "nor when the partial tree goes";
    }
}

// The parent is live and has a Probe of its own, so a failed build must take away its child
// without switching off or disturbing what was there.
TEST_F(Instantiation, AFailedBuildUnderAParentLeavesTheParentAsItWas) {
    SceneObject& holder = engine.createObject("holder");
    holder.addComponent<Probe>();
    // Drops the hooks of the holder's own Probe.
    Probe::journal.clear();
    std::string error;
    EXPECT_EQ(build(R"({"name": "kid", "components": [{"type": "Probe"}, {"type": "Nope"}]})", &holder, &error),
              nullptr);
    EXPECT_NE(error.find("/components/1/type"), std::string::npos) << error;
    // The child can no longer be found as soon as the build has failed, even before the frame that
    // clears the list of children.
    EXPECT_EQ(holder.find("kid"), nullptr);
    frame();
    EXPECT_TRUE(holder.children().empty());
    EXPECT_TRUE(holder.activeInHierarchy());
    // Only lines that name the child count as a failure; the holder's Probe may write its own.
    for (auto& line : Probe::journal) EXPECT_EQ(line.find("kid"), std::string::npos) << line;
}

// The fixture adds no loader by itself. That matters only once a "template" key has to be looked
// up, and then it must be an ordinary error with file and path, not a crash.
TEST_F(Instantiation, NestedInstancesNeedALoader) {
    engine::LogCapture log;
    std::string error;
    EXPECT_EQ(build(R"({"children": [{"template": "Flag"}]})", nullptr, &error), nullptr);
    EXPECT_NE(error.find("templates/Test.json: /children/0/template: no asset loader to look up the template \"Flag\""),
              std::string::npos)
        << error;
}

// Builds nest: hooks wait until the outermost one ends, so an object built on the way can be
// completed by the outer code before it wakes.
TEST_F(Instantiation, ABuildInsideAnotherBuildIsAwokenWhenTheOuterEnds) {
    engine.beginBuild();
    SceneObject& outer = engine.createObject("outer");
    SceneObject* inner = build(R"({"name": "inner", "components": [{"type": "Probe"}]})", &outer);
    ASSERT_NE(inner, nullptr);
    // The inner build has succeeded and returned its object, yet nothing has run, because the
    // outer build is still open.
    EXPECT_TRUE(Probe::journal.empty());
    std::string error;
    // A failure inside the open build must neither end it nor let the Probe of the failed tree
    // wake later with the others.
    EXPECT_EQ(build(R"({"name": "bad", "components": [{"type": "Probe"}, {"type": "Nope"}]})", &outer, &error),
              nullptr);
    // Takes the object below which the waiting hooks are to run.
    engine.endBuild(outer);
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"awake inner i=0 obj=- peer=-", "enable inner"}));
    frame();
    // Only inner is left; the failed object is gone after the frame.
    EXPECT_EQ(outer.children().size(), 1u);
}

// Parsing needs no engine, so this is a plain TEST without the fixture.
TEST(TemplateAsset, ParseReportsTheFileAndPosition) {
    // The texts end at "column" because the exact column is left open. The first case lacks the
    // colon after "b", which is on the second line; \xff can never occur in valid UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"name\": \"a\",\n\"b\" 1}", "templates/T.json: parse error at line 2, column"},
        {"[1, 2]", "templates/T.json: /: expected an object, got array"},
        {"", "templates/T.json: parse error at line 1, column"},
        {"{\"s\": \"\xff\"}", "templates/T.json: parse error"},
    };
    for (auto [text, line] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(engine::TemplateAsset::parse("templates/T.json", text, error), nullptr);
        EXPECT_NE(error.find(line), std::string::npos) << error;
    }
    // 400 arrays inside one object make 401 levels, all properly closed, so the text is refused
    // for its depth alone.
    std::string deep(400, '[');
    deep = "{\"a\": " + deep + std::string(400, ']') + "}";
    std::string error;
    EXPECT_EQ(engine::TemplateAsset::parse("templates/T.json", deep, error), nullptr);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;

    auto missing = engine::TemplateAsset::parseFile(Good / "templates/Absent.json", error);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(error.find("Absent.json: cannot open"), std::string::npos) << error;
    // The error still holds the text of the failed open above, so success is judged by the
    // pointer.
    auto flag = engine::TemplateAsset::parseFile(Good / "templates/Flag.json", error);
    ASSERT_NE(flag, nullptr) << error;
    // parseFile uses the path it was given as the label, where parse takes the label from its
    // caller.
    EXPECT_EQ(flag->label(), (Good / "templates/Flag.json").string());
}

// Without building anything, the first component type the registry lacks is named with its
// path, wherever it sits: on the root, deep in children, on an instance, in its overrides.
TEST_F(Instantiation, AnUnknownComponentTypeIsFoundWithoutABuild) {
    // The fault is written without the file name, which the comparison below puts in front.
    struct Case {
        const char* json;
        const char* fault; // empty: every type is known
    };
    // In a path, a slash that belongs to a key is written ~1, so the key "a/b" becomes a~1b and is
    // not mistaken for two steps. "Flag" is never loaded here: no loader is added, and the check
    // stays within the file's own text.
    const Case cases[] = {
        {R"({"components": [{"type": "Marker"}], "children": [{"components": [{"type": "Marker"}]}]})", ""},
        {R"({"components": [{"type": "Marker"}, {"type": "Markr"}]})", "/components/1/type: unknown component type \"Markr\""},
        {R"({"children": [{"name": "a"}, {"children": [{"components": [{"type": "Nope"}]}]}]})",
         "/children/1/children/0/components/0/type: unknown component type \"Nope\""},
        {R"({"children": [{"template": "Flag", "components": [{"type": "Nope"}]}]})",
         "/children/0/components/0/type: unknown component type \"Nope\""},
        {R"({"template": "Flag", "overrides": {"a/b": {"components": [{"type": "Nope"}]}}})",
         "/overrides/a~1b/components/0/type: unknown component type \"Nope\""},
        // Faults of another kind are the build's to report.
        {R"({"components": [{"name": "no type"}, 3], "children": "not a list"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        auto t = engine::TemplateAsset::parse("templates/T.json", c.json, error);
        ASSERT_TRUE(t) << error;
        const bool known = t->namesKnownComponents(engine.registry(), error);
        EXPECT_EQ(known, *c.fault == 0) << error;
        // The whole message is compared, not just a part, so nothing may follow the first fault.
        if (*c.fault) {
            EXPECT_EQ(error, std::string("templates/T.json: ") + c.fault);
        }
    }
}

} // namespace
