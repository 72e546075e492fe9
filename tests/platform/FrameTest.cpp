/*
 * Checks the order and timing in which a world runs its behaviours' callbacks, routines, delayed
 * calls and destroys, frame by frame. The tests build a small tree of objects, step the world, and
 * compare what was noted with an exact expected list. Recorder components write to one log shared
 * by the whole process, which Take() reads and empties, so where Take() is called decides which
 * calls an expectation covers. The helper behaviours act from inside Update or OnDestroy, because
 * changes made in the middle of a frame or a teardown are the hard cases. Sequencer and Brancher
 * keep their own notes, which can be read only while their object lives; after a destroy the tests
 * look at the world's counts instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/Recorder.h"
#include "support/TestWorld.h"

namespace {

// The copy is taken before the clear, so each expectation sees only the calls made since the last
// Take(). Calling it without using the result drops setup calls that a test does not care about.
std::vector<std::string> Take() {
    auto v = Recorder::Calls();
    Recorder::Calls().clear();
    return v;
}

// Starts sequences and delayed calls on request, and notes when they run.
class Sequencer final : public Behaviour {
public:
    std::vector<std::string> notes;
    // Runs up to its first co_await inside StartRoutine itself, so "begin" carries the frame of
    // the caller. Both later notes fall in the next frame: NextFrame resumes during it, EndOfFrame
    // at its close.
    Routine WaitFrames() {
        notes.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        notes.push_back("next@" + std::to_string(Time::frameCount()));
        co_await EndOfFrame();
        notes.push_back("eof@" + std::to_string(Time::frameCount()));
    }
    // Counts scaled time: with the time scale at 0 it stays suspended however many frames pass.
    Routine WaitSeconds(float s) {
        co_await Seconds(s);
        notes.push_back("seconds@" + std::to_string(Time::time()));
    }
    void Ping() { notes.push_back("ping@" + std::to_string(Time::frameCount())); }
    // Gives Ping the name that Invoke("Ping", ...) looks up; the call through a member pointer
    // does not use it.
    void Reflect(Reflector& r) override { r.Method("Ping", &Sequencer::Ping); }
};
REGISTER_COMPONENT(Sequencer);

// Creates a child object with a recorder during its first Update.
class Spawner final : public Behaviour {
public:
    // Without this a further object would be spawned in each frame, and the second frame's
    // expected list would not hold.
    bool done = false;
    void Update() override {
        Recorder::Calls().push_back("spawner.Update");
        if (done) return;
        done = true;
        SceneObject& o = world().CreateObject("spawned");
        auto& r = o.AddComponent<Recorder>();
        // The log therefore shows the object under two names: "r.Awake" and "r.OnEnable" from
        // within AddComponent, then "new.Start" and the rest.
        r.label = "new";  // set after Awake/OnEnable ran, as a clone's fields would be
    }
};
REGISTER_COMPONENT(Spawner);

// Destroys another object when it goes, and notes what it still finds of one gone before it.
class Dropper final : public Behaviour {
public:
    Ref<SceneObject> other;
    Ref<SceneObject> goneBefore;
    bool* sawGoneBefore = nullptr;  // set by the test: the behaviour is freed with its object
    // These names are the keys under which the scene data fills in the two references.
    void Reflect(Reflector& r) override {
        r.Field("other", other);
        r.Field("goneBefore", goneBefore);
    }
    // Looks for the earlier object in three ways: by reference, by name, and by the tag that its
    // child carries. The note is taken before the next destroy is asked for, so it shows only what
    // the earlier tree left behind.
    void OnDestroy() override {
        if (sawGoneBefore)
            *sawGoneBefore = static_cast<bool>(goneBefore) || world().Find("a") || world().FindWithTag("Enemy");
        if (other) Destroy(*other);
    }
};
REGISTER_COMPONENT(Dropper);

class FrameTest : public ::testing::Test {
protected:
    // The log outlives each test's world, and a world that ends still logs its OnDisable and
    // OnDestroy calls, so leftovers of the previous test must go first.
    void SetUp() override { Recorder::Calls().clear(); }
};

TEST_F(FrameTest, CallbacksComeInFrameOrder) {
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "label": "a"}]},
                                 {"name": "b", "components": [{"type": "Recorder", "label": "b"}]}]})");
    // The whole scene exists before anything wakes; every Awake comes before any OnEnable.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    w.Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    // Only marks the object: it still gets Update and LateUpdate in the coming frame and goes
    // after them.
    w->Destroy(*w.Find("a"));
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable",
                                                "a.OnDestroy"}));
    EXPECT_EQ(w.Find("a"), nullptr);
}

TEST_F(FrameTest, DestroysOfOneFrameComeTreeByTreeAndLeaveNothingBehind) {
    TestWorld w;
    w.AddObjects(R"({"objects": [
        {"name": "a", "components": [{"type": "Recorder", "label": "a"}], "children": [
            {"name": "a1", "tag": "Enemy", "components": [{"type": "Recorder", "label": "a1"}]}]},
        {"name": "b", "components": [{"type": "Recorder", "label": "b"},
                                     {"type": "Dropper", "other": {"ref": "c"}, "goneBefore": {"ref": "a"}}]},
        {"name": "c", "components": [{"type": "Recorder", "label": "c"}]},
        {"name": "d", "components": [{"type": "Recorder", "label": "d"}]}]})");
    w.Step();
    // Disabled, it waits in the list of behaviours to start when its object goes.
    auto& waiting = w.Add<Recorder>(*w.Find("a/a1"));
    waiting.label = "waiting";
    // Having been disabled already, it gets no OnDisable when its tree goes, only OnDestroy.
    waiting.SetEnabled(false);
    // Starts as true so that the false expected below also proves that b's OnDestroy ran and wrote
    // to it.
    bool sawA = true;
    w.Find("b")->GetComponent<Dropper>()->sawGoneBefore = &sawA;
    const size_t before = w->objectCount();
    Take();
    w->Destroy(*w.Find("a"));
    w->Destroy(*w.Find("b"));
    w.Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Update", "a1.Update", "b.Update", "c.Update", "d.Update", "a.LateUpdate",
                                        "a1.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate",
                                        // each tree in turn: all its OnDisable, then all its OnDestroy
                                        "a.OnDisable", "a1.OnDisable", "a.OnDestroy", "a1.OnDestroy",
                                        "waiting.OnDestroy", "b.OnDisable", "b.OnDestroy",
                                        // asked by b's OnDestroy: in the same frame
                                        "c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(sawA);  // a went first: b's OnDestroy finds nothing of it
    // The four are a, its child a1, b, and c, which b's OnDestroy took along. The waiting recorder
    // is a component, not an object.
    EXPECT_EQ(w->objectCount(), before - 4);
    for (const char* gone : {"a", "a/a1", "b", "c"}) EXPECT_EQ(w.Find(gone), nullptr) << gone;
    EXPECT_EQ(w->FindWithTag("Enemy"), nullptr);
    EXPECT_NE(w.Find("d"), nullptr);
    // Two more frames show that no list still holds an entry of the destroyed trees: only d is
    // called.
    w.StepFrames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"d.Update", "d.LateUpdate", "d.Update", "d.LateUpdate"}));
}

// When it goes, starts a sequence and a delayed call on another behaviour of its own tree.
class LastWish final : public Behaviour {
public:
    // A plain pointer is enough because the heir sits in the same tree and is still there when the
    // root's OnDestroy runs.
    Sequencer* heir = nullptr;
    void OnDestroy() override {
        if (!heir) return;
        heir->StartRoutine(heir->WaitFrames());
        heir->Invoke(&Sequencer::Ping, 0.0f);
    }
};
REGISTER_COMPONENT(LastWish);

TEST_F(FrameTest, SequencesAndDelayedCallsOfADestroyedTreeEndWithItEvenIfStartedAsItGoes) {
    TestWorld w;
    SceneObject& root = w.Create("root");
    auto& wish = w.Add<LastWish>(root);
    SceneObject& child = w.Create("child");
    child.transform().SetParent(&root.transform());
    auto& heir = w.Add<Sequencer>(child);
    // These two are still pending when the tree goes, so the test covers work started long before
    // as well as work started during the destroy.
    heir.StartRoutine(heir.WaitSeconds(5.0f));
    heir.Invoke(&Sequencer::Ping, 5.0f);
    wish.heir = &heir;
    w.Step();
    w->Destroy(root);
    w.Step();
    // The heir was freed with the tree: nothing of it may be left to run.
    EXPECT_EQ(w->counts().routines, 0u);
    EXPECT_EQ(w->counts().invokes, 0u);
    // Anything left behind would come due in these frames and run on freed memory.
    w.StepFrames(3);
}

// The inner scope ends the world before the log is read. No frame runs after the last Take(), so
// the calls come from the teardown alone, with the same tree by tree order as a destroy within a
// frame.
TEST_F(FrameTest, TheWorldEndingDestroysTreeByTreeInOrder) {
    {
        TestWorld w;
        w.AddObjects(R"({"objects": [
            {"name": "a", "components": [{"type": "Recorder", "label": "a"}], "children": [
                {"name": "a1", "components": [{"type": "Recorder", "label": "a1"}]}]},
            {"name": "b", "components": [{"type": "Recorder", "label": "b"}]}]})");
        w.Step();
        Take();
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a1.OnDisable", "a.OnDestroy", "a1.OnDestroy",
                                                "b.OnDisable", "b.OnDestroy"}));
}

// Switches another object off, or its behaviour, or moves it under an inactive parent, from
// its own Update (so within the frame, before the other's turn).
class Switcher final : public Behaviour {
public:
    std::function<void()> act;
    void Update() override {
        // The action is moved out before it runs and the member is cleared afterwards, so it runs
        // in one Update only. An action assigned to act while this one runs would be lost.
        if (auto a = std::move(act)) a();
        act = nullptr;
    }
};
REGISTER_COMPONENT(Switcher);

TEST_F(FrameTest, UpdateFollowsActivityAndEnablingHoweverTheyChange) {
    // Each case pairs a way to stop the recorder with the way to undo it. Both take all three
    // objects, and a case uses those it needs.
    struct Case {
        const char* name;
        std::function<void(SceneObject&parent, SceneObject&off, Recorder&r)> stop, resume;
    };
    const Case cases[] = {
        {"parent off", [](SceneObject& p, SceneObject&, Recorder&) { p.SetActive(false); },
         [](SceneObject& p, SceneObject&, Recorder&) { p.SetActive(true); }},
        {"own object off", [](SceneObject&, SceneObject&, Recorder& r) { r.gameObject().SetActive(false); },
         [](SceneObject&, SceneObject&, Recorder& r) { r.gameObject().SetActive(true); }},
        {"disabled", [](SceneObject&, SceneObject&, Recorder& r) { r.SetEnabled(false); },
         [](SceneObject&, SceneObject&, Recorder& r) { r.SetEnabled(true); }},
        {"moved under an inactive parent",
         [](SceneObject&, SceneObject& off, Recorder& r) { r.transform().SetParent(&off.transform()); },
         [](SceneObject& p, SceneObject&, Recorder& r) { r.transform().SetParent(&p.transform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Must be created before the recorder's object: its Update then comes first, and the
        // change is made before the recorder's turn in that frame.
        SceneObject& first = w.Create("first");
        auto& sw = w.Add<Switcher>(first);
        SceneObject& parent = w.Create("parent");
        SceneObject& off = w.Create("off");
        off.SetActive(false);
        SceneObject& child = w.Create("child");
        child.transform().SetParent(&parent.transform());
        auto& r = w.Add<Recorder>(child);
        // Lets the recorder have its Start now, so that a second Start after resuming would show
        // as a mistake.
        w.Step();
        Take();
        // Changed by an Update earlier in the same frame: no Update this frame already.
        sw.act = [&] { c.stop(parent, off, r); };
        w.Step();
        w.Step();
        for (const std::string& call : Take()) EXPECT_NE(call, "r.Update");
        sw.act = [&] { c.resume(parent, off, r); };
        // A single step: the recorder's Update must come in the very frame in which it was
        // resumed.
        w.Step();
        const std::vector<std::string> calls = Take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "r.Update"), calls.end());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "r.Start"), calls.end());  // once only
    }
}

// Awake and OnEnable run at once, inside the spawner's Update, while Start, Update and LateUpdate
// wait for the next frame. There the new object's Start comes even before the older spawner's
// Update.
TEST_F(FrameTest, ObjectMadeDuringAFrameStartsInTheNext) {
    TestWorld w;
    SceneObject& s = w.Create("spawner");
    w.Add<Spawner>(s);
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"spawner.Update", "r.Awake", "r.OnEnable"}));
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"new.Start", "spawner.Update", "new.Update", "new.LateUpdate"}));
}

TEST_F(FrameTest, DisabledBehaviourWaitsForStartUntilEnabled) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    auto& r = w.Add<Recorder>(o);
    r.SetEnabled(false);
    // Drops the calls made by adding and disabling the recorder, so the empty log below speaks of
    // the three frames alone.
    Take();
    w.StepFrames(3);
    EXPECT_TRUE(Take().empty());
    r.SetEnabled(true);
    // OnEnable comes from within SetEnabled, before any step; Start waits for the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable"}));
    w.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(FrameTest, InactiveObjectWakesOnFirstActivationAndDeactivationEndsRoutines) {
    TestWorld w;
    w.AddObjects(R"({"objects": [{"name": "p", "active": false, "children": [
        {"name": "c", "components": [{"type": "Recorder", "label": "c"}, {"type": "Sequencer"}]}]}]})");
    EXPECT_TRUE(Take().empty());
    SceneObject* p = w->Find("p/c");
    EXPECT_EQ(p, nullptr);  // inactive objects are not found
    // Reached through the root list because a lookup by name passes over inactive objects. The
    // child's Awake and OnEnable run inside this call.
    w->RootObjects()[0]->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    auto* seq = w.Find("p/c")->GetComponent<Sequencer>();
    w.Step();
    seq->StartRoutine(seq->WaitSeconds(0.5f));
    w.Find("p")->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate", "c.OnDisable"}));
    // Twice the routine's wait, so it would have resumed by now had it only been paused.
    w.StepFor(1.0f);
    EXPECT_TRUE(seq->notes.empty());  // ended with the deactivation, not resumed later
    EXPECT_EQ(w->counts().routines, 0u);
}

TEST_F(FrameTest, RoutineWaitsAndTimeScaleZero) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    auto& s = w.Add<Sequencer>(o);
    w.Step();  // frame 1
    s.StartRoutine(s.WaitFrames());
    EXPECT_EQ(s.notes, (std::vector<std::string>{"begin@1"}));
    w.Step();
    EXPECT_EQ(s.notes, (std::vector<std::string>{"begin@1", "next@2", "eof@2"}));

    s.notes.clear();
    s.StartRoutine(s.WaitSeconds(0.5f));
    Time::SetTimeScale(0.0f);
    w.StepFrames(100);
    EXPECT_TRUE(s.notes.empty());
    Time::SetTimeScale(1.0f);
    // 0.45 s is short of the 0.5 s asked for, and the next 0.05 s completes it. The 100 frames at
    // scale 0 must have counted for nothing.
    w.StepFor(0.45f);
    EXPECT_TRUE(s.notes.empty());
    w.StepFor(0.05f);
    ASSERT_EQ(s.notes.size(), 1u);
}

// Each sequence starts two more (three levels down) before it waits: the list of sequences
// grows, and moves, while one of them runs.
class Brancher final : public Behaviour {
public:
    std::vector<std::string> notes;
    // The name is taken by value because the routine still needs it after its wait, when the
    // temporary string built by the caller is long gone.
    Routine Branch(int depth, std::string name) {
        notes.push_back("start " + name);
        if (depth < 3) {
            StartRoutine(Branch(depth + 1, name + "l"));
            StartRoutine(Branch(depth + 1, name + "r"));
        }
        co_await NextFrame();
        notes.push_back("next " + name);
    }
};
REGISTER_COMPONENT(Brancher);

TEST_F(FrameTest, SequencesStartedWhileAnotherRunsEachGoOnOnceInTheOrderStarted) {
    TestWorld w;
    auto& b = w.Add<Brancher>(w.Create("b"));
    w.Step();
    b.StartRoutine(b.Branch(0, "x"));
    // Depths 0 to 3 give 1 + 2 + 4 + 8 = 15 sequences. Each child runs to its wait inside its
    // parent's StartRoutine, so the starts are noted depth first: x, xl, xll, xlll, xllr, xlr and
    // so on.
    ASSERT_EQ(b.notes.size(), 15u);
    EXPECT_EQ(b.notes[1], "start xl");
    EXPECT_EQ(b.notes[2], "start xll");
    EXPECT_EQ(w->counts().routines, 15u);
    std::vector<std::string> expected;
    // Cuts the six characters of "start ", so "start xl" becomes "next xl". The order expected is
    // that of starting, not of reaching the wait: a parent goes on before its children although
    // they wait first.
    for (const std::string& n : b.notes) expected.push_back("next " + n.substr(6));
    b.notes.clear();
    w.Step();
    EXPECT_EQ(b.notes, expected);
    // A second frame shows that none goes on twice.
    w.Step();
    EXPECT_EQ(b.notes.size(), 15u);
    EXPECT_EQ(w->counts().routines, 0u);
}

TEST_F(FrameTest, RoutineAndDelayedCallEndWithTheirOwner) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    auto& s = w.Add<Sequencer>(o);
    w.Step();
    s.StartRoutine(s.WaitSeconds(1.0f));
    s.Invoke(&Sequencer::Ping, 1.0f);
    // The same method asked for by name counts as a call of its own, hence two pending calls.
    s.Invoke("Ping", 1.0f);
    EXPECT_EQ(w->counts().routines, 1u);
    EXPECT_EQ(w->counts().invokes, 2u);
    w->Destroy(o);
    w.StepFor(2.0f);
    EXPECT_EQ(w->counts().routines, 0u);
    EXPECT_EQ(w->counts().invokes, 0u);
}

TEST_F(FrameTest, DelayedCallsRunWhenDueEachAsked) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    auto& s = w.Add<Sequencer>(o);
    w.Step();
    // Asked three frames running: three separate calls, each 0.1 s after its own request.
    for (int i = 0; i < 3; ++i) {
        s.Invoke(&Sequencer::Ping, 0.1f);
        w.Step(0.05f);
    }
    // Asked at 0, 0.05 and 0.10 s, the calls are due at 0.10, 0.15 and 0.20 s. The loop ends at
    // 0.15 s with two of them run, and one more step brings the third.
    EXPECT_EQ(s.notes.size(), 2u);
    w.Step(0.05f);
    EXPECT_EQ(s.notes.size(), 3u);
    s.SetEnabled(false);  // a disabled behaviour's delayed calls go on
    s.Invoke(&Sequencer::Ping, 0.0f);
    w.Step();
    EXPECT_EQ(s.notes.size(), 4u);
}

TEST_F(FrameTest, DelayedDestroyKeepsTheFirstDeadline) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    Ref<SceneObject> link(&o);
    w->Destroy(o, 1.0f);
    // The later request does not push the deadline back: the object is still there after 0.9 s and
    // gone by 1.1 s.
    w->Destroy(o, 5.0f);
    w.StepFor(0.9f);
    EXPECT_TRUE(link);
    w.StepFor(0.2f);
    EXPECT_FALSE(link);
}

TEST_F(FrameTest, TimeScaleStopsDelayedDestroyAndDeltaIsCapped) {
    TestWorld w;
    SceneObject& o = w.Create("o");
    Ref<SceneObject> link(&o);
    w->Destroy(o, 0.5f);
    Time::SetTimeScale(0.0f);
    w.StepFrames(120);
    EXPECT_TRUE(link);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    Time::SetTimeScale(2.0f);
    // The cap applies before the scale: 1/3 s doubled is 2/3 s, which passes the 0.5 s deadline
    // within this one step. Capped after scaling, the step would be 1/3 s and the object would
    // still be there.
    w.Step(1.0f);  // a long stall counts as 1/3 s, doubled
    EXPECT_NEAR(Time::deltaTime(), 2.0f / 3.0f, 1e-6);
    EXPECT_FALSE(link);
}

}  // namespace
