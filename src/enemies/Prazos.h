#pragma once
// Deadlines of a rule that starts "wait, then act" again on every frame (the attack reset, the
// switch-off after the player's death, the fire effect, the kick stagger). Each frame's wait
// keeps its own deadline and acts on its own, as a timed sequence per frame would, but the
// deadlines sit in one queue that one timed sequence of the owner works through: a pack of
// enemies around a dead player does not hold thousands of sequences.
#include <deque>

class Prazos final {
public:
    // Adds a deadline (scaled clock time).
    void Marcar(double quando) { prazos_.push_back(quando); }
    // Drops every deadline due by `agora`; true when at least one fell due.
    bool Vencer(double agora) {
        bool algum = false;
        while (!prazos_.empty() && prazos_.front() <= agora) {
            prazos_.pop_front();
            algum = true;
        }
        return algum;
    }
    [[nodiscard]] bool vazio() const { return prazos_.empty(); }
    [[nodiscard]] size_t tamanho() const { return prazos_.size(); }

private:
    std::deque<double> prazos_;  // ascending: each is marked later with the same wait
};
