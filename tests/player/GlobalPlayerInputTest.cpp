/*
 * Checks how button presses on the input hub reach their subscribers: who is called, in which
 * order, with which value, and when a change to the subscriber list takes effect. A press stores a
 * bool in the hub and raises the matching notification, which calls the subscribed handlers. The
 * listeners write to one shared log, so the order of its entries is the order of the calls. The
 * hub's notifications are static and outlive each test's world, so subscriptions must be gone
 * before the next test. The last test changes a notification of its own from several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "player/GlobalPlayerInput.h"
#include "support/TestWorld.h"

namespace {

// A subscriber that notes what each notification carried.
class Listener final : public Behaviour {
public:
    std::string label = "l";
    // Borrowed from the fixture and set by Make; the handlers use it without a null check, so it
    // must be set before the first raise.
    std::vector<std::string>* log = nullptr;
    Listener* recruit = nullptr;  // subscribed by this one during its first aim notification

    void HandleMiraChanged(bool v) {
        log->push_back(label + (v ? ":true" : ":false"));
        if (recruit) {
            // Changes the very list that is being raised at this moment; the raise in progress
            // must cope with that and not reach the new entry.
            GlobalPlayerInput::OnMiraChanged.Add(recruit, &Listener::HandleMiraChanged);
            // Cleared so that the next raise does not subscribe it a second time, which would make
            // it run twice per press.
            recruit = nullptr;
        }
    }
    // The suffix tells the log which notification called: "a.f:true" is the knife aim, "a.a:true"
    // the attack, plain "a:true" the aim.
    void HandleMiraFChanged(bool v) { log->push_back(label + ".f" + (v ? ":true" : ":false")); }
    void HandleAtaqueChanged(bool v) { log->push_back(label + ".a" + (v ? ":true" : ":false")); }
};
REGISTER_COMPONENT(Listener);

// Provides a hub and two listeners that start with no subscriptions; each test adds the ones it
// needs.
class GlobalPlayerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &w.Add<GlobalPlayerInput>(w.Create("Hub"));
        a = &Make("a");
        b = &Make("b");
    }
    // Clears just the three notifications that Listener has handlers for. A test that subscribes
    // to others has to remove those entries itself.
    void TearDown() override {
        // The notifications outlive every scene; leave them empty for the next test.
        GlobalPlayerInput::OnMiraChanged.Clear();
        GlobalPlayerInput::OnMiraFChanged.Clear();
        GlobalPlayerInput::OnAtaqueChanged.Clear();
    }
    // Each listener gets its own scene object, so one can be destroyed without the other.
    Listener& Make(const char* label) {
        auto& l = w.Add<Listener>(w.Create(label));
        l.label = label;
        l.log = &log;
        return l;
    }

    TestWorld w;
    GlobalPlayerInput* hub = nullptr;
    Listener* a = nullptr;
    Listener* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(GlobalPlayerInputTest, AimPressesToggleAndReachEverySubscriberInOrder) {
    GlobalPlayerInput::OnMiraChanged.Add(a, &Listener::HandleMiraChanged);
    GlobalPlayerInput::OnMiraChanged.Add(b, &Listener::HandleMiraChanged);
    // The hub starts at false, so the first press carries true and the second false.
    hub->M_Mira();
    hub->M_Mira();
    EXPECT_EQ(log, (std::vector<std::string>{"a:true", "b:true", "a:false", "b:false"}));
    EXPECT_FALSE(hub->Mira());
}

TEST_F(GlobalPlayerInputTest, KnifeAimWritesItsArgumentAndRaisesEveryTime) {
    GlobalPlayerInput::OnMiraFChanged.Add(a, &Listener::HandleMiraFChanged);
    hub->M_MiraF(true);
    // Unlike the aim press, this one takes its value from the caller and does not toggle.
    // Repeating the same value must still raise, hence two equal entries in the log.
    hub->M_MiraF(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.f:true", "a.f:true"}));
    EXPECT_TRUE(hub->MiraF());
}

TEST_F(GlobalPlayerInputTest, EachButtonRaisesItsOwnNotificationOnce) {
    struct Case {
        void (GlobalPlayerInput::*press)();
        Notification<bool>* note;
        bool (GlobalPlayerInput::*read)() const;
    };
    // M_MiraF is absent because it takes an argument and does not fit the press pointer. Its
    // notification is still watched in the list below and must stay silent for all eight presses.
    const Case cases[] = {
        {&GlobalPlayerInput::M_Mira, &GlobalPlayerInput::OnMiraChanged, &GlobalPlayerInput::Mira},
        {&GlobalPlayerInput::M_Ataque, &GlobalPlayerInput::OnAtaqueChanged, &GlobalPlayerInput::Ataque},
        {&GlobalPlayerInput::M_AtqueF, &GlobalPlayerInput::OnAtaqueFChanged, &GlobalPlayerInput::AtaqueF},
        {&GlobalPlayerInput::M_Recarga, &GlobalPlayerInput::OnRecargaChanged, &GlobalPlayerInput::Recarga},
        {&GlobalPlayerInput::M_Correr, &GlobalPlayerInput::OnCorrerChanged, &GlobalPlayerInput::Correr},
        {&GlobalPlayerInput::M_Interagir, &GlobalPlayerInput::OnInteragirChanged, &GlobalPlayerInput::Interagir},
        {&GlobalPlayerInput::M_Chute, &GlobalPlayerInput::OnChuteChanged, &GlobalPlayerInput::Chute},
        {&GlobalPlayerInput::M_Rotaciona, &GlobalPlayerInput::OnRotacionaChanged, &GlobalPlayerInput::Rotaciona},
    };
    Notification<bool>* all[] = {&GlobalPlayerInput::OnMiraChanged,      &GlobalPlayerInput::OnMiraFChanged,
                                 &GlobalPlayerInput::OnAtaqueChanged,    &GlobalPlayerInput::OnAtaqueFChanged,
                                 &GlobalPlayerInput::OnRecargaChanged,   &GlobalPlayerInput::OnCorrerChanged,
                                 &GlobalPlayerInput::OnInteragirChanged, &GlobalPlayerInput::OnChuteChanged,
                                 &GlobalPlayerInput::OnRotacionaChanged};
    std::vector<int> raised(std::size(all), 0);
    std::vector<bool> carried;
    std::vector<Notification<bool>::Id> ids;
    for (size_t i = 0; i < std::size(all); ++i)
        ids.push_back(all[i]->Add(*a, [&raised, &carried, i](bool v) {
            // The index is captured by value so that each handler keeps its own slot; the two
            // vectors are captured by reference and must outlive the subscriptions.
            ++raised[i];
            carried.push_back(v);
        }));
    GlobalPlayerInput* h = hub;
    for (const Case& c : cases) {
        std::fill(raised.begin(), raised.end(), 0);
        carried.clear();
        (h->*c.press)();
        (h->*c.press)();
        // Both presses must land on one notification: for M_Recarga the counts are 2 at index 4
        // and 0 at the other eight.
        for (size_t i = 0; i < std::size(all); ++i) EXPECT_EQ(raised[i], all[i] == c.note ? 2 : 0);
        // True then false shows that each press toggles from a false start and passes on the new
        // value. The pair also leaves the flag at false, as the read below confirms.
        EXPECT_EQ(carried, (std::vector<bool>{true, false}));
        EXPECT_FALSE((h->*c.read)());
    }
    // These handlers refer to local vectors, so they have to go before the test returns; TearDown
    // would miss six of the nine notifications.
    for (size_t i = 0; i < std::size(all); ++i) all[i]->Remove(ids[i]);
    for (Notification<bool>* n : all) EXPECT_TRUE(n->empty());
}

TEST_F(GlobalPlayerInputTest, ASubscriberAddedDuringARaiseHearsFromTheNextOne) {
    a->recruit = b;
    GlobalPlayerInput::OnMiraChanged.Add(a, &Listener::HandleMiraChanged);
    hub->M_Mira();
    // The handler of a has already subscribed b by now, yet this raise reached only the entries
    // present when it began.
    EXPECT_EQ(log, (std::vector<std::string>{"a:true"}));
    hub->M_Mira();
    EXPECT_EQ(log, (std::vector<std::string>{"a:true", "a:false", "b:false"}));
}

TEST_F(GlobalPlayerInputTest, AddedTwiceRunsTwiceAndRemovingTheAbsentChangesNothing) {
    GlobalPlayerInput::OnMiraChanged.Add(a, &Listener::HandleMiraChanged);
    GlobalPlayerInput::OnMiraChanged.Add(a, &Listener::HandleMiraChanged);
    // Never subscribed: neither b nor a's other handler is in the list.
    GlobalPlayerInput::OnMiraChanged.Remove(b, &Listener::HandleMiraChanged);
    // Owner and handler must both match for an entry to be removed; here the owner is subscribed,
    // but with another handler.
    GlobalPlayerInput::OnMiraChanged.Remove(a, &Listener::HandleMiraFChanged);
    EXPECT_EQ(GlobalPlayerInput::OnMiraChanged.count(), 2u);
    hub->M_Mira();
    EXPECT_EQ(log, (std::vector<std::string>{"a:true", "a:true"}));
    // One Remove takes off one of the two equal entries, leaving a count of 1.
    GlobalPlayerInput::OnMiraChanged.Remove(a, &Listener::HandleMiraChanged);
    EXPECT_EQ(GlobalPlayerInput::OnMiraChanged.count(), 1u);
}

TEST_F(GlobalPlayerInputTest, NoSubscriberOnlyStoresAndADestroyedOneIsNeverCalled) {
    hub->M_Ataque();
    EXPECT_TRUE(hub->Ataque());
    EXPECT_TRUE(log.empty());

    GlobalPlayerInput::OnAtaqueChanged.Add(a, &Listener::HandleAtaqueChanged);
    GlobalPlayerInput::OnAtaqueChanged.Add(b, &Listener::HandleAtaqueChanged);
    w->Destroy(a->gameObject());  // without removing itself
    // Runs a frame between the destruction and the next press.
    w.Step();
    hub->M_Ataque();
    // The press without subscribers had already stored true, so this one toggles to false, and b
    // alone hears it.
    EXPECT_EQ(log, (std::vector<std::string>{"b.a:false"}));
}

TEST_F(GlobalPlayerInputTest, SceneButtonsCallTheHubWithTheirBoundArgument) {
    GlobalPlayerInput::OnMiraFChanged.Add(a, &Listener::HandleMiraFChanged);
    // SetUp has already made an object named Hub. Whichever hub the button calls, the same static
    // notification is raised, so the listener hears it.
    w.AddObjects(R"({"objects": [{"name": "Hub", "components": [{"type": "GlobalPlayerInput"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Faca", "components": [{"type": "UIRect", "sizeDelta": [100, 100]},
        {"type": "Button", "onClick": [{"target": {"ref": "Hub"}, "method": "M_MiraF", "arg": true}]}]}]}]})");
    // A tap is a press in one frame and a release in the next. Both taps report true because the
    // argument is bound in the scene data and does not toggle.
    for (int i = 0; i < 2; ++i) {
        w.Touch(0, TouchPhase::Began, {640, 360});
        w.Step();
        w.Touch(0, TouchPhase::Ended, {640, 360});
        w.Step();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a.f:true", "a.f:true"}));
}

TEST(NotificationTest, ChangesFromSeveralThreadsAreNeverLost) {
    Notification<bool> note;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::unique_ptr<Object>> owners;
    // The owners are created before any thread starts, so the threads only read this vector.
    for (int i = 0; i < kThreads * kEach; ++i) owners.push_back(std::make_unique<Object>());
    std::vector<std::vector<Notification<bool>::Id>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread works on its own slice of owners (thread 2 starts at 1000) and its own
            // id list, which leaves the notification as the one object they all change.
            for (int i = 0; i < kEach; ++i) ids[t].push_back(note.Add(*owners[t * kEach + i], [](bool) {}));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(note.count(), static_cast<size_t>(kThreads * kEach));
    // The joined threads must be dropped first, since joining one again in the second round would
    // throw.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Removes the even positions, 250 per thread, so 1000 of the 2000 entries remain. The
            // halved total below relies on kEach being even.
            for (int i = 0; i < kEach; i += 2) note.Remove(ids[t][i]);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(note.count(), static_cast<size_t>(kThreads * kEach / 2));
}

}  // namespace
