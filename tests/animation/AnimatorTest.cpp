/*
 * Drives an animator the way game code does and watches what comes out. Each test gets a fresh
 * world from the fixture, lets Make put the event notes and an animator on one object, sets
 * parameters, steps the clock by hand, then reads the state, the weights, the root speed, the log
 * or the notes. Parameter writes can be read back at once, but transitions are taken and events
 * fire while the world steps, so the order of writes, steps and checks matters. Make points
 * `notes` at the newest object, so a second Make changes whose events are checked.
 */
#include "AnimationFixture.h"

namespace {

using Notes = std::vector<std::string>;

TEST_F(AnimationTest, BoolStartsAStateWhoseEventsFireInOrderAtTheirTimes) {
    Animator& a = Make("soldier");
    ASSERT_TRUE(a.hasController());
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a.SetBool("Ataque", true);
    w.Step(0.02f);
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Shoot"));
    EXPECT_TRUE(info.IsName("Base.Shoot"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FALSE(info.loop);
    // The events are listed out of order in the file; they fire in time order, each once.
    w.StepFor(1.0f, 0.02f);
    EXPECT_EQ(notes->notes, (Notes{"Som@0.14", "Fim@0.44"}));
    EXPECT_EQ(notes->args, (std::vector<int>{7}));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));  // held until the bool drops
    a.SetBool("Ataque", false);
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimationTest, LoopingClipFiresItsEventsOncePerLoop) {
    Animator& a = Make("soldier");
    a.SetBool("Andar", true);
    w.StepFor(3.0f, 0.04f);
    // Frames of 0.04 s meet footsteps at 0.25 and 0.75 of a 1 s loop: the first is passed in the
    // frame ending at 0.28, the second in the one ending at 0.76. The pattern then repeats each
    // second without drift.
    EXPECT_EQ(notes->notes, (Notes{"PlayStep@0.28", "PlayStep@0.76", "PlayStep@1.28", "PlayStep@1.76", "PlayStep@2.28",
                                   "PlayStep@2.76"}));
    EXPECT_EQ(notes->args, (std::vector<int>{0, 2, 0, 2, 0, 2}));
    // The normalized time keeps counting whole loops instead of wrapping at 1: 75 frames of 0.04 s
    // give 3.0, with a tolerance for the float sums.
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f, 1e-3f);
}

TEST_F(AnimationTest, EventsInsideOneLongFrameAllFire) {
    Animator& a = Make("soldier");
    a.SetBool("Ataque", true);
    a.speed = 2.0f;
    w.Step(0.3f);  // 0.6 s of the clip: both events of the shot
    // One frame has one time, so both notes say 0.30, yet their order still follows the clip.
    EXPECT_EQ(notes->notes, (Notes{"Som@0.30", "Fim@0.30"}));

    // A short loop stepped over several passes fires each pass.
    Animator& b = Make("soldier", "corredor");
    b.SetBool("Andar", true);
    b.speed = 10.0f;
    w.Step(0.3f);  // 3 loops of the walk
    // `notes` now belongs to the second object. 0.3 s at speed 10 is 3 s of a 1 s walk with two
    // footsteps a loop, hence 6; the first object's notes are kept apart.
    EXPECT_EQ(notes->notes.size(), 6u);
}

TEST_F(AnimationTest, SpeedZeroAndTimeScaleZeroStopTimeAndEvents) {
    Animator& a = Make("soldier");
    a.SetBool("Andar", true);
    // Five frames bring the walk to 0.2, just short of the footstep at 0.25, so time leaking
    // through either stop below would show up as a note.
    w.StepFor(0.2f, 0.04f);
    a.speed = 0.0f;
    const float frozenAt = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    w.StepFor(2.0f, 0.04f);
    EXPECT_TRUE(notes->notes.empty());
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, frozenAt);
    // Root speed is scaled by `speed`, so it is 0 here although the state is still the walk.
    EXPECT_EQ(a.rootSpeed(), 0.0f);

    a.speed = 1.0f;
    Time::SetTimeScale(0.0f);
    // At full time scale these frames would be 1.2 s of walk, enough for three footsteps.
    w.StepFrames(30, 0.04f);
    EXPECT_TRUE(notes->notes.empty());
    Time::SetTimeScale(1.0f);
    w.StepFor(0.1f, 0.04f);
    EXPECT_EQ(notes->notes.size(), 1u);  // the footstep at 0.25 comes when time runs again
}

TEST_F(AnimationTest, DisabledOrInactiveControllerFiresNothingAndHoldsItsTime) {
    Animator& a = Make("soldier");
    a.SetBool("Andar", true);
    w.StepFor(0.2f, 0.04f);
    a.SetEnabled(false);
    const float heldAt = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Two seconds would pass several footsteps if the walk went on while the component is off.
    w.StepFor(2.0f, 0.04f);
    EXPECT_TRUE(notes->notes.empty());
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, heldAt);
    EXPECT_EQ(a.rootSpeed(), 0.0f);
    // Parameters still take writes while it is off.
    a.SetBool("Andar", false);
    EXPECT_FALSE(a.GetBool("Andar"));
    // Both writes fall between frames, so no frame sees the bool as false and the walk is not
    // left.
    a.SetBool("Andar", true);

    a.SetEnabled(true);
    // The component is on again before the object goes off, with no frame between, so the second
    // wait tests the inactive object alone.
    a.gameObject().SetActive(false);
    w.StepFor(2.0f, 0.04f);
    EXPECT_TRUE(notes->notes.empty());
    a.gameObject().SetActive(true);
    w.StepFor(0.1f, 0.04f);
    // The walk goes on from 0.2 and passes 0.25. Had it started again from 0, this 0.1 s could not
    // reach the footstep, so the note also proves that the clip's time was kept.
    EXPECT_EQ(notes->notes.size(), 1u);
}

TEST_F(AnimationTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator& a = Make("soldier");
    w.Step(0.02f);
    a.SetTrigger("QuickTurn");
    // A waiting trigger reads as true through GetBool, which lets the test see when it is used up.
    EXPECT_TRUE(a.GetBool("QuickTurn"));
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Turn"));
    // Cleared in the same frame that took the transition. Left set, it could start the turn again
    // once the turn had ended.
    EXPECT_FALSE(a.GetBool("QuickTurn"));
    // The turn ends by its exit time and nothing sends it round again.
    w.StepFor(0.5f, 0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    w.StepFor(0.5f, 0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // A trigger reset before the frame takes nothing.
    a.SetTrigger("QuickTurn");
    a.ResetTrigger("QuickTurn");
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // A trigger no transition can use yet stays set until one can.
    a.SetBool("Ataque", true);
    // This frame enters the shot, and its bool stays true, so the turn below has to leave a state
    // that would otherwise be held.
    w.Step(0.02f);
    a.SetTrigger("QuickTurn");
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Turn"));  // any state cuts into the shot
}

TEST_F(AnimationTest, LayersByNameAndWeightsByIndex) {
    Animator& a = Make("soldier");
    EXPECT_EQ(a.layerCount(), 3);
    EXPECT_EQ(a.GetLayerIndex("Base"), 0);
    EXPECT_EQ(a.GetLayerIndex("LayerArma2"), 2);
    EXPECT_EQ(a.GetLayerIndex("LayerArma3"), -1);
    EXPECT_EQ(a.GetLayerIndex(""), -1);
    EXPECT_EQ(a.GetLayerName(1), "LayerArma1");
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.0f);  // from the file

    // The weapon switcher's pattern: one layer at 1, every other at 0, index 0 included.
    for (int chosen = 0; chosen < a.layerCount(); ++chosen) {
        for (int i = 0; i < a.layerCount(); ++i) a.SetLayerWeight(i, i == chosen ? 1.0f : 0.0f);
        for (int i = 0; i < a.layerCount(); ++i) EXPECT_FLOAT_EQ(a.GetLayerWeight(i), i == chosen ? 1.0f : 0.0f);
    }
    // Weights are clamped to [0, 1] when written: 1.5 reads back as 1 and -2 as 0.
    a.SetLayerWeight(1, 1.5f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1.0f);
    a.SetLayerWeight(1, -2.0f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.0f);
    a.SetLayerWeight(7, 1.0f);  // out of range: nothing
    // With three layers, 7 and -1 name nothing: the weight reads as 0 and the state info below has
    // length 0.
    EXPECT_FLOAT_EQ(a.GetLayerWeight(7), 0.0f);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(-1), 0.0f);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(9).length, 0.0f);
}

TEST_F(AnimationTest, EventsFireOnLayersThatWeighSomething) {
    Animator& a = Make("soldier");
    w.StepFor(1.0f, 0.04f);
    EXPECT_TRUE(notes->notes.empty());  // the aim layers start at weight 0
    a.SetLayerWeight(a.GetLayerIndex("LayerArma1"), 1.0f);
    w.StepFor(1.0f, 0.04f);
    // Whatever the layer passed over in the first second at weight 0 is not made up when the
    // weight rises.
    EXPECT_EQ(notes->notes, (Notes{"Mirou@1.52"}));
    // The base layer fires even at weight 0.
    a.SetLayerWeight(0, 0.0f);
    a.SetLayerWeight(1, 0.0f);
    a.SetBool("Andar", true);
    w.StepFor(0.3f, 0.04f);
    // Mirou and one footstep: 0.3 s of walk passes 0.25 and stops well before 0.75.
    EXPECT_EQ(notes->notes.size(), 2u);
}

TEST_F(AnimationTest, PrecomputedIdReadsAndWritesTheSameParameterAsTheName) {
    Animator& a = Make("soldier");
    const int hMove = Animator::StringToHash("HMove");
    const int andar = Animator::StringToHash("Andar");
    // The second string is built at run time, so equal ids must come from equal text, not from a
    // shared literal.
    EXPECT_EQ(hMove, Animator::StringToHash(std::string("HM") + "ove"));
    EXPECT_NE(hMove, andar);
    EXPECT_FLOAT_EQ(a.GetFloat(hMove), 0.25f);  // the file's default
    a.SetFloat(hMove, 0.8f);
    EXPECT_FLOAT_EQ(a.GetFloat("HMove"), 0.8f);
    a.SetFloat("HMove", -0.5f);
    EXPECT_FLOAT_EQ(a.GetFloat(hMove), -0.5f);
    EXPECT_EQ(a.GetInteger(Animator::StringToHash("Arma")), 1);
    a.SetBool(andar, true);
    EXPECT_TRUE(a.GetBool("Andar"));
    // A bool written by id must drive transitions as well, not just read back by name.
    w.Step(0.02f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

TEST_F(AnimationTest, EveryParameterOfABigControllerIsFoundByItsId) {
    // Forty parameters share a table of 128 slots: ids that land on the same slot are all told apart.
    std::string params;
    for (int i = 0; i < 40; ++i)
        params += (i ? ", " : "") + std::string("{\"name\": \"p") + std::to_string(i) + "\", \"type\": \"int\"}";
    // The controller is given as text under a name, before the animator that names it is made.
    system().AddController("muitos", "{\"parameters\": [" + params +
                                         "], \"layers\": [{\"name\": \"Base\", \"states\": [{\"name\": \"A\"}]}]}");
    Animator& a = Make("muitos");
    // Written by id and read by name, each with its own value: if two parameters shared a slot,
    // one of them would read back the other's number.
    for (int i = 0; i < 40; ++i) a.SetInteger(Animator::StringToHash("p" + std::to_string(i)), 100 + i);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(a.GetInteger("p" + std::to_string(i)), 100 + i) << i;
    // Names the controller lacks, p40 to p79, must not match an entry that merely sits on the same
    // slot. Asking through HasParameter does not warn, as the count below shows.
    for (int i = 40; i < 80; ++i) EXPECT_FALSE(a.HasParameter("p" + std::to_string(i))) << i;
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0);
}

TEST_F(AnimationTest, MissingParameterChangesNothingAndWarnsOnce) {
    Animator& a = Make("soldier");
    a.SetBool("Pular", true);
    a.SetBool("Pular", true);
    a.SetFloat(Animator::StringToHash("Pular"), 1.0f);
    EXPECT_FALSE(a.GetBool("Pular"));
    EXPECT_FALSE(a.HasParameter("Pular"));
    // Three writes and a read, by name and by id, share one warning. It quotes the name although
    // the last write had nothing but the id.
    EXPECT_EQ(w.Log().Count("\"Pular\""), 1);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 1);
}

TEST_F(AnimationTest, WithoutAControllerItIsAPlainParameterStore) {
    SceneObject& o = w.Create("sem");
    Animator& a = w.Add<Animator>(o);
    EXPECT_FALSE(a.hasController());
    // No controller declares these names, so a write creates the parameter, where a controller
    // that lacks the name would drop the write and warn.
    a.SetBool("Dano", true);
    a.SetFloat(Animator::StringToHash("VMove"), 0.5f);
    a.SetTrigger("Recarga");
    EXPECT_TRUE(a.GetBool("Dano"));
    EXPECT_FLOAT_EQ(a.GetFloat("VMove"), 0.5f);
    EXPECT_TRUE(a.GetBool("Recarga"));
    EXPECT_EQ(a.layerCount(), 0);
    EXPECT_EQ(a.GetLayerIndex("Base"), -1);
    w.StepFrames(3);
    EXPECT_TRUE(a.GetBool("Recarga"));  // nothing consumes it
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0);
}

TEST_F(AnimationTest, ParameterKindsMeetAcrossCalls) {
    Animator& a = Make("soldier");
    // A trigger fired on a bool sets it; a bool written on a trigger sets or clears it.
    a.SetTrigger("Ataque");
    EXPECT_TRUE(a.GetBool("Ataque"));
    a.SetBool("QuickTurn", true);
    EXPECT_TRUE(a.GetBool("QuickTurn"));
    a.SetBool("QuickTurn", false);
    EXPECT_FALSE(a.GetBool("QuickTurn"));
    // A float written to an int parameter loses its fraction: 2.7 becomes 2, not 3.
    a.SetFloat("Arma", 2.7f);
    EXPECT_EQ(a.GetInteger("Arma"), 2);
}

TEST_F(AnimationTest, EventsReachEveryComponentThatHasTheOperation) {
    Animator& a = Make("soldier");
    // `notes` still points at the first receiver; this is another one on the same object.
    auto& second = w.Add<EventNotes>(a.gameObject());
    a.SetBool("Ataque", true);
    w.StepFor(0.2f, 0.02f);
    // The bool was set before the first frame, so the shot starts one frame earlier than in the
    // first test and Som comes at 0.12 instead of 0.14.
    EXPECT_EQ(notes->notes, (Notes{"Som@0.12"}));
    EXPECT_EQ(second.notes, (Notes{"Som@0.12"}));
    // Disabled behaviours get them too.
    second.SetEnabled(false);
    w.StepFor(0.4f, 0.02f);
    // Som came while it was enabled, Fim after it was disabled.
    EXPECT_EQ(second.notes.size(), 2u);
}

TEST_F(AnimationTest, EventWithoutReceiverWarnsOnceAndDisablingInAnEventStopsTheRest) {
    SceneObject& o = w.Create("mudo");
    Animator& a = w.Add<Animator>(o);
    a.controller = "soldier";
    a.SetBool("Andar", true);
    w.StepFor(2.0f, 0.04f);
    // Four footsteps go by in these 2 s with nobody to take them, at 0.25, 0.75, 1.25 and 1.75,
    // but the log names the method once.
    EXPECT_EQ(w.Log().Count("PlayStep"), 1);

    // An event that turns the animator off: the later event of the same frame does not fire.
    class Stopper final : public Behaviour {
    public:
        Animator* a = nullptr;
        int calls = 0;
        // The call is counted before the animator is switched off, while its events are still
        // being sent.
        void Som(int) { ++calls, a->SetEnabled(false); }
        void Fim() { ++calls; }
        void Reflect(Reflector& r) override {
            r.Method("Som", &Stopper::Som);
            r.Method("Fim", &Stopper::Fim);
        }
    };
    // Static, so running the test again in the same process does not register the type twice.
    static const TypeRegistrar<Stopper> reg{"AnimationTestStopper"};
    SceneObject& p = w.Create("parador");
    auto& stop = w.Add<Stopper>(p);
    Animator& b = w.Add<Animator>(p);
    // Must be set before the first step, since Som uses the pointer unchecked.
    stop.a = &b;
    b.controller = "soldier";
    b.SetBool("Ataque", true);
    b.speed = 2.0f;
    w.Step(0.3f);
    // 0.3 s at speed 2 covers both events of the shot, as in the long frame test. Som counts 1 and
    // disables the animator, so Fim must not make it 2.
    EXPECT_EQ(stop.calls, 1);
}

TEST_F(AnimationTest, ExitTimeBlendAndRootSpeed) {
    Animator& a = Make("soldier");
    a.SetBool("Andar", true);
    w.Step(0.02f);
    EXPECT_FLOAT_EQ(a.rootSpeed(), 1.5f);
    a.speed = 2.0f;
    // No frame runs after the change of speed, so the value is worked out when read: 1.5 * 2 = 3.
    EXPECT_FLOAT_EQ(a.rootSpeed(), 3.0f);
    a.speed = 1.0f;
    // Walk to Idle blends over 0.1 s: the pace falls through the blend.
    a.SetBool("Andar", false);
    w.Step(0.05f);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // 0.05 s is half of the 0.1 s blend from 1.5 to 0, hence 0.75. The state already reported as
    // current is the one being entered.
    EXPECT_NEAR(a.rootSpeed(), 0.75f, 1e-4f);
    // 0.05 + 0.06 s is past the 0.1 s of the blend.
    w.Step(0.06f);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_FLOAT_EQ(a.rootSpeed(), 0.0f);
}

TEST_F(AnimationTest, PlayJumpsWithoutFiringEarlierEvents) {
    Animator& a = Make("soldier");
    // The start is a fraction of the clip: 0.45 of 0.5 s is 0.225 s. Som lies before that point
    // and stays silent; Fim is passed at 0.20, when the clip stands at 0.425 s.
    a.Play("Shoot", -1, 0.45f);
    w.StepFor(0.6f, 0.02f);
    EXPECT_EQ(notes->notes, (Notes{"Fim@0.20"}));
    a.Play("Nenhum");
    EXPECT_TRUE(w.Log().Contains("\"Nenhum\""));
    // Scene data and buttons reach it by name.
    EXPECT_TRUE(CallMethod(a, "SetTrigger", Arg("QuickTurn")));
    // No frame runs after the call, so no transition has used the trigger yet.
    EXPECT_TRUE(a.GetBool("QuickTurn"));
}

TEST_F(AnimationTest, ClonesStartFromTheControllerDefaults) {
    w.AddObjects(R"({"objects": [{"name": "aldrok", "components": [
        {"type": "EventNotes"}, {"type": "Animator", "controller": "soldier", "speed": 1.5}]}]})");
    SceneObject* o = w.Find("aldrok");
    ASSERT_NE(o, nullptr);
    Animator* a = o->GetComponent<Animator>();
    a->SetBool("Andar", true);
    // The copy takes over the fields, such as the controller and the speed, but not the parameter
    // value set just above.
    SceneObject& copy = w->Instantiate(*o, {1, 0, 0}, Quaternion::identity());
    Animator* b = copy.GetComponent<Animator>();
    EXPECT_FLOAT_EQ(b->speed, 1.5f);
    EXPECT_TRUE(b->hasController());
    EXPECT_FALSE(b->GetBool("Andar"));
    w.Step(0.02f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    // The two animators keep separate parameters, so the original's bool does not start the copy
    // walking.
    EXPECT_TRUE(b->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimationTest, BadOrMissingControllerGivesOneErrorNamingTheFile) {
    Animator& a = Make("nao_existe");
    Animator& b = Make("nao_existe", "outro");
    EXPECT_FALSE(a.hasController());
    EXPECT_FALSE(b.hasController());
    // Two animators ask for the same missing controller, but the failure is reported once for the
    // name, not once for each asker.
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(w.Log().Contains("animators/nao_existe.json"));
    // A name that leaves the folder is refused before any file is read.
    Animator& c = Make("../scenes/first.scene");
    EXPECT_FALSE(c.hasController());
    EXPECT_TRUE(w.Log().Contains("not a plain name"));
}

}  // namespace
