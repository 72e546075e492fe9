/*
 * Loads scene data from inline JSON and fixture files into test worlds and checks what gets built,
 * what is refused and with which message, how clones remap links, and how one scene replaces
 * another. Linker's Reflect ties the JSON keys and the callable method names to C++ members, so
 * most tests look at the world through a Linker. AddObjects and LoadSceneFileNow act at once,
 * while LoadScene and LoadSceneAsync only take effect as the world is stepped, so those tests step
 * before they look at the result.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

// A behaviour with one field of every kind scene data can set.
class Linker final : public Behaviour {
public:
    static inline int classWide = 0;  // class-wide values live for the whole run
    int number = 0;
    float ratio = 0;
    bool flag = false;
    std::string text;
    Vector3 offset;
    Color tint;
    std::vector<int> list;
    Ref<SceneObject> target;
    Ref<Linker> peer;
    Template tpl;
    EventList events;
    int pinged = 0;

    // Adds instead of setting, so a call made twice or with the wrong argument shows in the total.
    void Ping(int n) { pinged += n; }
    // The strings are the keys scene data uses and the names error messages give. A key not listed
    // here is refused as an unknown field, so pinged and classWide cannot be set from JSON.
    void Reflect(Reflector& r) override {
        r.Field("number", number);
        r.Field("ratio", ratio);
        r.Field("flag", flag);
        r.Field("text", text);
        r.Field("offset", offset);
        r.Field("tint", tint);
        r.Field("list", list);
        r.Field("target", target);
        r.Field("peer", peer);
        r.Field("tpl", tpl);
        r.Field("events", events);
        // Makes Ping reachable by name, both from an event in scene data and from CallMethod. A
        // name that is not registered, such as "Pong", is refused when the data loads.
        r.Method("Ping", &Linker::Ping);
    }
};
// Without this the loader would refuse "type": "Linker" as an unknown component type.
REGISTER_COMPONENT(Linker);

std::filesystem::path Fixtures() { return TestWorld::SourceDir() / "tests/fixtures/content"; }

// Gives the message of the refusal, or an empty string if the data loaded. Exceptions of other
// types pass through and fail the test.
std::string LoadError(TestWorld& w, const std::string& json) {
    try {
        w.AddObjects(json);
    } catch (const SceneDataError& e) {
        return e.what();
    }
    return "";
}

TEST(SceneData, FieldsAndLinksLoad) {
    TestWorld w(Fixtures());
    // A links to B/C, which comes later in the same text, so links can only be resolved once all
    // the objects exist.
    w.AddObjects(R"({"objects": [
      {"name": "A", "tag": "Player", "layer": 6, "rotation": [0, 90, 0], "components": [{"type": "Linker",
        "number": 3, "ratio": 0.5, "flag": true, "text": "Pegar munição de Pistola?", "offset": [1, 2, 3],
        "tint": [1, 0, 0], "list": [4, 5], "target": {"ref": "B/C"}, "peer": {"ref": "B/C"},
        "events": [{"target": {"ref": "B/C"}, "method": "Ping", "arg": 2}]}]},
      {"name": "B", "children": [{"name": "C", "components": [{"type": "Linker"}]}]}]})");
    SceneObject* a = w.Find("A");
    ASSERT_NE(a, nullptr);
    auto* l = a->GetComponent<Linker>();
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 6);
    // A yaw of 90 degrees turns forward from +z to +x. The tolerance allows for rounding in the
    // rotation.
    EXPECT_NEAR(a->transform().forward().x, 1.0f, 1e-5);
    EXPECT_EQ(l->number, 3);
    EXPECT_FLOAT_EQ(l->ratio, 0.5f);
    EXPECT_TRUE(l->flag);
    EXPECT_EQ(l->text, "Pegar munição de Pistola?");
    EXPECT_EQ(l->offset, Vector3(1, 2, 3));
    // The JSON gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(l->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(l->list, (std::vector<int>{4, 5}));
    SceneObject* c = w.Find("B/C");
    EXPECT_EQ(l->target.get(), c);
    // Both links use the path "B/C", but the field's type decides what they hold: target gets the
    // object, peer its Linker.
    EXPECT_EQ(l->peer.get(), c->GetComponent<Linker>());
    l->events.Invoke();
    EXPECT_EQ(c->GetComponent<Linker>()->pinged, 2);
}

TEST(SceneData, BadFilesAreRefusedWithFileObjectAndField) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",} ]})", "<test>: malformed JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "object 'A': unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "numbr": 1}]}]})",
         "object 'A', component 'Linker', field 'numbr': unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "number": "x"}]}]})",
         "field 'number': expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "target": {"ref": "Nowhere"}}]}]})",
         "field 'target': link to 'Nowhere' does not resolve"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "peer": {"ref": "A/B"}}]},
                         ]})",
         "malformed JSON"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "peer": {"ref": "B"}}]}, {"name": "B"}]})",
         "field 'peer': object 'B' has no component of the linked type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "tpl": {"template": "../../etc/passwd"}}]}]})",
         "is not a plain file name"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "events": [{"target": {"ref": "A"}, "method": "Pong"}]}]}]})",
         "field 'events[0]': 'A' has no operation Pong"},
        {R"({"objects": [{"nome": "A"}]})", "every object needs a \"name\""},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "object 'A', field 'layer': expected an integer 0-31"},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so the object count below covers only what the refused text
        // left behind.
        TestWorld w(Fixtures());
        std::string err = LoadError(w, c.json);
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err << "\nfor: " << c.json;
        // Some errors show up late. That B lacks a Linker can only be known after A and B have
        // been read, and even then neither may stay in the world.
        EXPECT_EQ(w->objectCount(), 0u) << "nothing half built for: " << c.json;
    }
}

TEST(SceneData, CloneRemapsLinksInsideAndKeepsLinksOutside) {
    TestWorld w(Fixtures());
    w->LoadSceneFileNow(Fixtures() / "scenes/second.scene.json");
    SceneObject* spawner = w.Find("Spawner");
    ASSERT_NE(spawner, nullptr);
    SceneObject* original = nullptr;
    for (SceneObject* r : w->RootObjects())
        if (r->name() == "Template") original = r;
    ASSERT_NE(original, nullptr);

    SceneObject& copy = w->Instantiate(*original, {5, 0, 0}, Quaternion::identity());
    EXPECT_FALSE(copy.activeSelf());  // a clone of an inactive template is inactive too
    copy.SetActive(true);
    auto* lid = copy.transform().Find("Lid")->gameObject().GetComponent<Linker>();
    EXPECT_EQ(lid->peer.get(), copy.GetComponent<Linker>());  // inside: the copy's own part
    EXPECT_EQ(lid->number, 5);
    EXPECT_EQ(copy.GetComponent<Linker>()->target.get(), spawner);  // outside: the same object
    EXPECT_EQ(copy.transform().position(), Vector3(5, 0, 0));

    // A template file: "local" links point into the clone, scene paths resolve in this scene.
    Template tpl = spawner->GetComponent<Linker>()->tpl;
    ASSERT_TRUE(tpl);
    SceneObject& crate = w->Instantiate(tpl, {0, 1, 0}, Quaternion::identity());
    auto* root = crate.GetComponent<Linker>();
    auto* piece = crate.transform().Find("Piece")->gameObject().GetComponent<Linker>();
    EXPECT_EQ(crate.tag(), "Quebraveis");
    EXPECT_EQ(root->target.get(), spawner);
    // The two parts link to each other, so a clone needs both before either link can be set.
    EXPECT_EQ(root->peer.get(), piece);
    EXPECT_EQ(piece->peer.get(), root);
    SceneObject& crate2 = w->Instantiate(tpl, {0, 2, 0}, Quaternion::identity());
    // Each clone gets its own parts; a link resolved for the first crate must not be reused for
    // the second.
    EXPECT_NE(crate2.GetComponent<Linker>()->peer.get(), piece);
}

TEST(SceneData, LinkReadsUnsetAfterDestroyAndUsingItNamesTheField) {
    TestWorld w(Fixtures());
    w->LoadSceneFileNow(Fixtures() / "scenes/first.scene.json");
    auto* arm = w.Find("Player/Arm")->GetComponent<Linker>();
    ASSERT_TRUE(arm->target);
    w->Destroy(*w.Find("Holder"));
    EXPECT_TRUE(arm->target);  // gone at the end of the frame, not before
    w.Step();
    EXPECT_FALSE(arm->target);
    // The message has to name the object that holds the link, its behaviour and the field as
    // listed in Reflect, since the destroyed target can no longer be asked.
    try {
        (void)arm->target->name();
        FAIL() << "using an unset link must stop";
    } catch (const SceneDataError& e) {
        EXPECT_NE(std::string(e.what()).find("object 'Player/Arm', behaviour Linker, field 'target'"),
                  std::string::npos)
            << e.what();
    }
}

TEST(SceneData, KeptObjectAndClassWideValuesSurviveALoad) {
    TestWorld w(Fixtures());
    w->LoadScene(0);
    w.Step();
    EXPECT_EQ(w->activeScene().name, "Primeira");
    SceneObject* holder = w.Find("Holder");
    w->KeepAcrossLoads(*holder);
    // A Ref, not a plain pointer: the load destroys the player, and a Ref then reads unset where a
    // pointer would dangle.
    Ref<SceneObject> player(w.Find("Player"));
    Linker::classWide = 42;
    SceneManager::LoadScene("Segunda");
    EXPECT_EQ(w->activeScene().buildIndex, 0);  // takes effect in a later frame
    w.Step();
    EXPECT_EQ(w->activeScene().name, "Segunda");
    EXPECT_EQ(w->activeScene().buildIndex, 1);
    EXPECT_FALSE(player);
    // Compares addresses: the very same object was carried over, not a new one with the same name.
    EXPECT_EQ(w.Find("Holder"), holder);
    EXPECT_NE(w.Find("Spawner"), nullptr);
    EXPECT_EQ(Linker::classWide, 42);
    // The value is static and would otherwise leak into later tests of the same run.
    Linker::classWide = 0;
}

TEST(SceneData, SceneNamesResolveOnlyThroughTheBuildList) {
    TestWorld w(Fixtures());
    // A path is not a scene name, even if such a file exists. The request is only logged, and
    // buildIndex stays at -1 because no listed scene became active.
    SceneManager::LoadScene("scenes/first.scene.json");
    w.Step();
    EXPECT_TRUE(w.Log().Contains("não está na lista de cenas"));
    EXPECT_EQ(w->activeScene().buildIndex, -1);
    // A bad scene in the list is refused with its message; the running scene stays.
    w->LoadScene(0);
    w.Step();
    w->LoadScene(2);
    // LoadScene(2) only queues the request, so the exception comes out of the step that carries it
    // out.
    try {
        w.Step();
        FAIL() << "a broken scene must be refused";
    } catch (const SceneDataError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown component type 'Nope'"), std::string::npos);
    }
    EXPECT_EQ(w->activeScene().name, "Primeira");
    EXPECT_NE(w.Find("Player"), nullptr);
}

TEST(SceneData, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    TestWorld w(Fixtures());
    w->LoadScene(0);
    w.Step();
    auto op = SceneManager::LoadSceneAsync("Segunda");
    // Cleared before the first step, so that none of the frames below can switch scenes.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    // Five frames are given, yet progress stops at 0.9 and the old scene stays active until the
    // flag is set again.
    w.StepFrames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(w->activeScene().name, "Primeira");
    op->allowSceneActivation = true;
    w.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(w->activeScene().name, "Segunda");
    // The new scene replaces the old one, so its objects are gone too.
    EXPECT_EQ(w.Find("Player"), nullptr);
}

TEST(SceneData, OperationsCallableByNameWithArgument) {
    TestWorld w(Fixtures());
    SceneObject& o = w.Create("o");
    auto& l = w.Add<Linker>(o);
    EXPECT_TRUE(CallMethod(l, "Ping", Arg(3)));
    // An unknown name is reported by the return value, not by an exception.
    EXPECT_FALSE(CallMethod(l, "Nothing"));
    EXPECT_EQ(l.pinged, 3);
    l.Invoke("Ping", 0.1f);
    // Steps past the 0.1 second delay, so the unchanged total does not just mean that the call is
    // still pending.
    w.StepFor(0.2f);
    EXPECT_EQ(l.pinged, 3);  // a delayed call by name carries no argument
}

}  // namespace
