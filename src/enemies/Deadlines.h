#pragma once
// Deadlines of a rule that starts "wait, then act" again on every frame (the attack reset, the
// switch-off after the player's death, the fire effect, the kick stagger). Each frame's wait
// keeps its own deadline and acts on its own, as a timed sequence per frame would, but the
// deadlines sit in one queue that one timed sequence of the owner works through: a pack of
// enemies around a dead player does not hold thousands of sequences.
#include <cstddef>
#include <deque>

class Deadlines final {
public:
    // Adds a deadline (scaled clock time).
    void Schedule(double when) { deadlines_.push_back(when); }
    // Drops every deadline due by `now`; true when at least one fell due.
    bool ExpireDue(double now) {
        bool any = false;
        while (!deadlines_.empty() && deadlines_.front() <= now) {
            deadlines_.pop_front();
            any = true;
        }
        return any;
    }
    [[nodiscard]] bool empty() const { return deadlines_.empty(); }
    [[nodiscard]] size_t size() const { return deadlines_.size(); }

private:
    std::deque<double> deadlines_;  // ascending: each is marked later with the same wait
};
