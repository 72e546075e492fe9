// Scene and template files made to break the loader: each is refused with a line naming the
// file, the object and the field, leaves nothing behind, and never crashes or hangs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "combat/MunicaoGN.h"
#include "engine/SceneBuilder.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// A content folder of its own holding the given template files.
class ContentDir {
public:
    // Each map entry becomes templates/<key>.json, so the key is the name an "instance" or
    // "template" field refers to. The stream is a temporary that closes at the end of its
    // statement, so every file is complete on disk before a world opens the folder.
    explicit ContentDir(const std::map<std::string, std::string>& templates) {
        static int n = 0;
        // The process id keeps test programs running at once apart, and the counter keeps folders
        // within one program apart: process 4242 gets aldeia-hostile-4242-0, then
        // aldeia-hostile-4242-1.
        dir_ = fs::temp_directory_path() / ("aldeia-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir_ / "templates");
        for (auto& [name, text] : templates) std::ofstream(dir_ / "templates" / (name + ".json")) << text;
    }
    ~ContentDir() {
        // The error_code form reports a failed removal without throwing, since an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};

// The loader's refusal of a scene text, or "" when it was accepted.
std::string Refusal(TestWorld& w, const std::string& text, const std::string& file = "hostil.scene.json") {
    // Only SceneDataError counts as a refusal. Any other exception passes through and fails the
    // test that called, so a loader that stops for the wrong reason is not taken for one that
    // refused.
    try {
        w->AddObjectsFromText(text, file);
    } catch (const SceneDataError& e) {
        return e.what();
    }
    return "";
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(HostileScenes, TemplatesThatIncludeThemselvesAreRefusedWithTheChain) {
    const std::string spawner = R"({"object": {"name": "S", "components": [{"type": "SpawnCaixaBalas",
        "caixaBalasPrefab": {"template": "%"}}]}})";
    // Takes the text by value, so `spawner` keeps its "%" and can be filled in again with another
    // name.
    auto withTarget = [](std::string t, const std::string& name) { return t.replace(t.find('%'), 1, name); };
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* chain;
    };
    // A template can lead back to itself by placing a child or by naming a template in a
    // component's field, and the two can be mixed. The expected chain lists the templates from the
    // first one opened to the repeated one; in the second case b reaches a through its child C,
    // and C does not appear.
    const Case cases[] = {
        {"placed inside itself", {{"a", R"({"object": {"name": "A", "children": [{"instance": "a"}]}})"}}, "a -> a"},
        {"two placing each other",
         {{"a", R"({"object": {"name": "A", "children": [{"instance": "b"}]}})"},
          {"b", R"({"object": {"name": "B", "children": [{"name": "C", "children": [{"instance": "a"}]}]}})"}},
         "a -> b -> a"},
        {"a template field naming its own file", {{"a", withTarget(spawner, "a")}}, "a -> a"},
        {"a field and a placement",
         {{"a", withTarget(spawner, "b")}, {"b", R"({"object": {"name": "B", "children": [{"instance": "a"}]}})"}},
         "a -> b -> a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the world, so it is destroyed after it and the folder outlives its user.
        ContentDir content(c.files);
        TestWorld w(content.path());
        std::string e = Refusal(w, R"({"objects": [{"instance": "a"}]})");
        EXPECT_TRUE(Has(e, "includes itself: " + std::string(c.chain))) << e;
        EXPECT_EQ(w->RootObjects().size(), 0u);
    }
    // A template placed twice by another (no cycle) still loads, also after a refusal.
    ContentDir content(
        {{"leaf", R"({"object": {"name": "Leaf"}})"},
         {"pair", R"({"object": {"name": "Pair", "children": [{"instance": "leaf"}, {"instance": "leaf"}]}})"},
         {"loop", R"({"object": {"name": "Loop", "children": [{"instance": "loop"}]}})"}});
    TestWorld w(content.path());
    EXPECT_NE(Refusal(w, R"({"objects": [{"instance": "loop"}]})"), "");
    // Both leaves are siblings, so neither is inside the other: a check that refused any name seen
    // before, instead of one still being opened, would fail here. So would one that kept "loop"
    // from the refusal just above.
    EXPECT_EQ(Refusal(w, R"({"objects": [{"instance": "pair"}, {"instance": "pair", "name": "Pair2"}]})"), "");
    EXPECT_NE(w.Find("Pair2/Leaf"), nullptr);
}

// `depth` objects, each the only child of the one before; the deepest is "Fundo".
std::string Chain(int depth, const std::string& wrapFirst = "{\"objects\": [", const std::string& wrapLast = "]}") {
    // Chain(3) gives n, n, Fundo: depth - 1 wrappers are opened, then closed by as many "]}". The
    // outer wrapping is a parameter so that the same chain can serve as a scene or as a template
    // file.
    std::string s = wrapFirst;
    for (int i = 1; i < depth; ++i) s += "{\"name\": \"n\", \"children\": [";
    s += "{\"name\": \"Fundo\"}";
    for (int i = 1; i < depth; ++i) s += "]}";
    return s + wrapLast;
}

TEST(HostileScenes, DeepNestingIsRefusedPastTheLimitAndLoadsUpToIt) {
    const int limit = SceneBuilder::kMaxObjectDepth;
    TestWorld w;
    std::string e = Refusal(w, Chain(14000));
    EXPECT_TRUE(Has(e, "hostil.scene.json: lists and objects nested deeper than")) << e.substr(0, 300);
    // The brackets sit in a component's field of a single object, so counting object depth alone
    // would not notice them.
    e = Refusal(w, R"({"objects": [{"name": "A", "components": [{"type": "MunicaoGN", "granadas": )" +
                       std::string(200000, '[') + std::string(200000, ']') + "}]}]}");
    EXPECT_TRUE(Has(e, "nested deeper than")) << e.substr(0, 300);
    // One level too many has to reach the object count and its own message, which means the
    // general limit on nested lists and objects must leave room for limit + 1 objects.
    e = Refusal(w, Chain(limit + 1));
    EXPECT_TRUE(Has(e, "objects nested deeper than " + std::to_string(limit) + " levels")) << e.substr(0, 300);
    EXPECT_EQ(w->RootObjects().size(), 0u);

    EXPECT_EQ(Refusal(w, Chain(limit)), "");
    // The path holds limit - 1 times "n" before Fundo; with a limit of 5 it would be
    // n/n/n/n/Fundo.
    std::string path = "n";
    for (int i = 2; i < limit; ++i) path += "/n";
    EXPECT_NE(w.Find(path + "/Fundo"), nullptr);
}

TEST(HostileScenes, PlacedTemplatesCountTowardTheDepth) {
    const int limit = SceneBuilder::kMaxObjectDepth;
    // A template 100 deep: fine at the top, too deep placed 40 levels down.
    ContentDir content({{"poco", Chain(100, "{\"object\": ", "}")}});
    TestWorld w(content.path());
    EXPECT_EQ(Refusal(w, R"({"objects": [{"instance": "poco"}]})"), "");
    // 39 objects above a template of 100 make 139 levels, so these figures suit a limit from 100
    // to 138; a kMaxObjectDepth outside that range needs other figures.
    std::string deep = Chain(40);
    const std::string deepest = "{\"name\": \"Fundo\"}";
    deep.replace(deep.find(deepest), deepest.size(), "{\"instance\": \"poco\"}");
    std::string e = Refusal(w, deep);
    EXPECT_TRUE(Has(e, "nested deeper than " + std::to_string(limit))) << e.substr(0, 300);
}

TEST(HostileScenes, NumbersOutOfRangeAreRefusedNamingFileObjectAndField) {
    // The value is passed as text, so a case can hold numbers no int could carry and keep 3.0
    // distinct from 3.
    auto grenades = [](const std::string& v) {
        return R"({"objects": [{"name": "Bolsa", "components": [{"type": "MunicaoGN", "granadas": )" + v + "}]}]}";
    };
    auto placed = [](const std::string& key, const std::string& v) {
        return R"({"objects": [{"name": "Jogador", ")" + key + "\": " + v + "}]}";
    };
    struct Case {
        std::string text;
        std::string named;  // object and field the line names
        std::string fault;
    };
    // Several values would look harmless after a careless narrowing: 18446744073709551615 cut to
    // 32 bits is -1, and layer 4294967297 is 2^32 + 1, which would become layer 1. Others lie just
    // past an edge, such as 2147483648 and 1000001. The scale -3e38 still fits a float, so it is
    // the loader's own limit that refuses it, while the mass 1e39 does not fit one.
    const Case refused[] = {
        {grenades("3000000000.0"), "object 'Bolsa', component 'MunicaoGN', field 'granadas'", "out of range"},
        {grenades("-1e300"), "field 'granadas'", "out of range"},
        {grenades("18446744073709551615"), "field 'granadas'", "out of range"},
        {grenades("2147483648"), "field 'granadas'", "out of range"},
        {grenades("2.5"), "field 'granadas'", "expected an integer"},
        {placed("layer", "4294967297"), "object 'Jogador', field 'layer'", "expected an integer 0-31"},
        {placed("position", "[1e308, 0, 0]"), "object 'Jogador', field 'position'", "beyond the limit"},
        {placed("position", "[0, 1000001, 0]"), "field 'position'", "beyond the limit"},
        {placed("scale", "[1, 1, -3e38]"), "field 'scale'", "beyond the limit"},
        {placed("rotation", "[0, 1e300, 0]"), "field 'rotation'", "beyond the limit"},
        {placed("rotation", "[0, 0, 0, 1e308]"), "field 'rotation'", "beyond the limit"},
        {R"({"objects": [{"name": "Corpo", "components": [{"type": "Rigidbody", "mass": 1e39}]}]})",
         "object 'Corpo', component 'Rigidbody', field 'mass'", "out of range for a float"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        // A fresh world for each case, so the count of root objects below speaks of this text
        // alone.
        TestWorld w;
        std::string e = Refusal(w, c.text);
        EXPECT_TRUE(Has(e, "hostil.scene.json: object ")) << e;
        EXPECT_TRUE(Has(e, c.named)) << e;
        EXPECT_TRUE(Has(e, c.fault)) << e;
        EXPECT_EQ(w->RootObjects().size(), 0u);
    }
    // The edges of the ranges still load as written.
    TestWorld w;
    EXPECT_EQ(Refusal(w, grenades("2147483647")), "");
    EXPECT_EQ(w.Find("Bolsa")->GetComponent<MunicaoGN>()->granadas, 2147483647);
    // A number written with a decimal point is accepted for an integer field when its value is
    // whole, unlike the 2.5 above.
    EXPECT_EQ(Refusal(w, R"({"objects": [{"name": "B2", "components": [{"type": "MunicaoGN", "granadas": 3.0}]}]})"),
              "");
    EXPECT_EQ(w.Find("B2")->GetComponent<MunicaoGN>()->granadas, 3);
    // Exactly at the limit, on both sides of zero. One million and 0.5 are exact in a float, so
    // the comparison needs no tolerance.
    EXPECT_EQ(Refusal(w, placed("position", "[1000000, -1000000, 0.5]")), "");
    EXPECT_EQ(w.Find("Jogador")->transform().position(), Vector3(1e6f, -1e6f, 0.5f));
}

}  // namespace
