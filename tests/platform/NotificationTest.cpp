#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/Notification.h"

namespace {

// A subscriber that notes who heard, and may change the list once while it hears.
struct Ear final : Object {
    int id = 0;
    std::vector<int>* heard = nullptr;
    std::function<void()> whileHearing;
    void Hear(bool) { Note(1); }
    void Other(bool) { Note(2); }
    void Note(int fn) {
        heard->push_back(id * 10 + fn);
        if (auto act = std::move(whileHearing)) {
            whileHearing = nullptr;
            act();
        }
    }
};

// The same list kept the plain way: a raise copies it and calls the copy.
struct Model {
    struct E {
        int owner, fn;
    };
    std::vector<E> list;
    void Add(int owner, int fn) { list.push_back({owner, fn}); }
    void Remove(int owner, int fn) {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].owner == owner && list[i].fn == fn) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Drop(int owner) {
        std::erase_if(list, [owner](const E& e) { return e.owner == owner; });
    }
};

// Adds, removes, owners going without removing themselves and changes made while a raise
// runs, checked against the plain copy-per-raise list, long enough that the kept block fills,
// is rebuilt and is emptied several times.
TEST(NotificationTest, MatchesACopyTakenAtEveryRaise) {
    constexpr int kOwners = 40;
    Notification<bool> note;
    Model model;
    std::vector<int> heard;
    std::vector<std::unique_ptr<Ear>> ears(kOwners);
    auto make = [&](int i) {
        ears[i] = std::make_unique<Ear>();
        ears[i]->id = i;
        ears[i]->heard = &heard;
    };
    for (int i = 0; i < kOwners; ++i) make(i);
    auto fnOf = [](int fn) { return fn == 1 ? &Ear::Hear : &Ear::Other; };
    auto add = [&](int o, int fn) {
        note.Add(ears[o].get(), fnOf(fn));
        model.Add(o, fn);
    };
    auto remove = [&](int o, int fn) {
        note.Remove(ears[o].get(), fnOf(fn));
        model.Remove(o, fn);
    };

    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 4000; ++step) {
        const int what = pick(100);
        const int o = pick(kOwners), fn = 1 + pick(2);
        if (what < 45) {
            add(o, fn);
        } else if (what < 80) {
            remove(o, fn);
        } else if (what < 83) {
            // Gone without removing itself: never called again; a new owner takes its place.
            ears[o].reset();
            model.Drop(o);
            make(o);
        } else {
            // Up to two subscribers change the list while they hear: the change counts from the
            // next raise on, in the real list as in the copy.
            struct Change {
                int when, owner, fn;
                bool adds;
            };
            std::vector<Change> changes;
            for (int k = pick(3); k-- > 0;)
                changes.push_back({pick(kOwners), pick(kOwners), 1 + pick(2), pick(2) == 0});
            std::vector<int> expected;
            const std::vector<Model::E> snapshot = model.list;
            std::vector<bool> done(changes.size(), false);
            for (const Model::E& e : snapshot) {
                expected.push_back(e.owner * 10 + e.fn);
                for (size_t c = 0; c < changes.size(); ++c)
                    if (!done[c] && changes[c].when == e.owner) {
                        done[c] = true;
                        if (changes[c].adds)
                            model.Add(changes[c].owner, changes[c].fn);
                        else
                            model.Remove(changes[c].owner, changes[c].fn);
                        break;  // one change per hearing, as the ear runs one
                    }
            }
            // An ear runs its first change on its first hearing, the next on its next.
            std::vector<std::vector<Change>> byEar(kOwners);
            for (size_t c = 0; c < changes.size(); ++c)
                if (done[c]) byEar[changes[c].when].push_back(changes[c]);
            std::function<void(int)> arm = [&](int ear) {
                if (byEar[ear].empty()) return;
                const Change c = byEar[ear].front();
                byEar[ear].erase(byEar[ear].begin());
                ears[ear]->whileHearing = [&, c, ear] {
                    if (c.adds)
                        note.Add(ears[c.owner].get(), fnOf(c.fn));
                    else
                        note.Remove(ears[c.owner].get(), fnOf(c.fn));
                    arm(ear);
                };
            };
            for (int e = 0; e < kOwners; ++e) arm(e);
            heard.clear();
            note.Raise(true);
            ASSERT_EQ(heard, expected) << "raise at step " << step;
            for (auto& ear : ears) ear->whileHearing = nullptr;
        }
        ASSERT_EQ(note.count(), model.list.size()) << "step " << step;
    }
}

// A crowd's zones subscribing two handlers each, then going in an order unlike the one they
// came in: every removal takes the right entry and the rest still hear, in order.
TEST(NotificationTest, ACrowdLeavesInAnyOrder) {
    constexpr int kCrowd = 600;
    Notification<bool> note;
    std::vector<int> heard;
    std::vector<std::unique_ptr<Ear>> ears;
    for (int i = 0; i < kCrowd; ++i) {
        ears.push_back(std::make_unique<Ear>());
        ears.back()->id = i;
        ears.back()->heard = &heard;
        note.Add(ears.back().get(), &Ear::Hear);
        note.Add(ears.back().get(), &Ear::Other);
    }
    std::vector<int> order(kCrowd);
    for (int i = 0; i < kCrowd; ++i) order[i] = (i * 337) % kCrowd;  // 337 is prime to 600
    std::vector<bool> gone(kCrowd, false);
    for (int k = 0; k < kCrowd; ++k) {
        const int i = order[k];
        note.Remove(ears[i].get(), &Ear::Other);
        note.Remove(ears[i].get(), &Ear::Hear);
        gone[i] = true;
        if (k % 97 == 0 || k == kCrowd - 1) {
            std::vector<int> expected;
            for (int j = 0; j < kCrowd; ++j)
                if (!gone[j]) expected.insert(expected.end(), {j * 10 + 1, j * 10 + 2});
            heard.clear();
            note.Raise(false);
            ASSERT_EQ(heard, expected) << "after " << k + 1 << " left";
        }
    }
    EXPECT_TRUE(note.empty());
}

}  // namespace

namespace {

// What a subscriber's own removal leaves: a removed entry is gone from both counts; one whose
// owner died without removing itself is never called, yet stays among the subscriptions.
TEST(NotificationTest, SubscriptionsShowAnOwnerThatNeverRemovedItself) {
    Notification<bool> note;
    std::vector<int> heard;
    auto polite = std::make_unique<Ear>(), forgetful = std::make_unique<Ear>();
    polite->heard = forgetful->heard = &heard;
    polite->id = 1;
    forgetful->id = 2;
    note.Add(polite.get(), &Ear::Hear);
    note.Add(forgetful.get(), &Ear::Hear);
    EXPECT_EQ(note.subscriptions(), 2u);
    note.Remove(polite.get(), &Ear::Hear);
    polite.reset();
    forgetful.reset();
    note.Raise(true);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(note.count(), 0u);
    EXPECT_EQ(note.subscriptions(), 1u);
}

}  // namespace
