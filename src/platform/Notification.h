#pragma once
// A class-wide multicast notification (the input hub's presses, for one).
//
//   static inline Notification<bool> OnMiraChanged;
//   GlobalPlayerInput::OnMiraChanged.Add(this, &PlayerController::HandleMiraChanged);   // in Start
//   GlobalPlayerInput::OnMiraChanged.Remove(this, &PlayerController::HandleMiraChanged); // in OnDestroy
//
// Subscribers run in the order they were added; one added twice runs twice. Each raise calls
// the list as it was when the raise began, so adding or removing during a raise counts from
// the next one. A subscriber whose owner was destroyed is never called, even if it forgot to
// remove itself: its entry is skipped and dropped.
//
// Adding and removing build a new list and swap it into the class-wide slot with a
// compare-and-exchange, retried until the slot still held the list the new one was built from,
// so two changes can never lose one another.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Object.h"

template <class... Args>
class Notification final {
public:
    using Id = uint64_t;

    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Adds `owner->fn` at the end of the list.
    template <class C>
    void Add(C* owner, void (C::*fn)(Args...)) {
        static_assert(std::is_base_of_v<Object, C>, "subscribers are scene objects or components");
        Entry e;
        e.life = owner->life();
        e.owner = owner;
        e.key = MemberKey::Of(fn);
        e.member = [](const void* o, const MemberKey& k, Args... a) {
            void (C::*f)(Args...);
            std::memcpy(&f, k.bytes, sizeof f);
            (static_cast<C*>(const_cast<void*>(o))->*f)(a...);
        };
        Append(std::move(e));
    }
    // Adds a function that lives as long as `owner`; remove it with the id returned.
    Id Add(const Object& owner, std::function<void(Args...)> fn) {
        Entry e;
        e.life = owner.life();
        e.owner = &owner;
        e.id = lastId_.fetch_add(1) + 1;
        e.call = std::move(fn);
        Id id = e.id;
        Append(std::move(e));
        return id;
    }
    // Removes the last matching entry (as a multicast delegate does); nothing when absent.
    template <class C>
    void Remove(C* owner, void (C::*fn)(Args...)) {
        MemberKey key = MemberKey::Of(fn);
        RemoveWhere([&](const Entry& e) { return e.id == 0 && e.owner == owner && e.key == key; });
    }
    void Remove(Id id) {
        if (id == 0) return;
        RemoveWhere([&](const Entry& e) { return e.id == id; });
    }
    void Clear() { list_.store(nullptr); }

    // Calls every live subscriber of the list as it stands now, in order.
    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = list_.load();
        if (!snapshot) return;
        for (const Entry& e : *snapshot)
            if (e.life && e.life->alive) {
                if (e.member) e.member(e.owner, e.key, args...);
                else e.call(args...);
            }
    }

    // Live subscribers (an entry added twice counts twice).
    [[nodiscard]] size_t count() const {
        size_t n = 0;
        if (auto cur = list_.load())
            for (const Entry& e : *cur)
                if (e.life && e.life->alive) ++n;
        return n;
    }
    [[nodiscard]] bool empty() const { return count() == 0; }

private:
    // A member-function pointer compared by its bytes and type.
    struct MemberKey {
        const std::type_info* type = nullptr;
        unsigned char bytes[32] = {};
        template <class F>
        static MemberKey Of(F fn) {
            static_assert(sizeof(F) <= sizeof(bytes));
            MemberKey k;
            k.type = &typeid(F);
            std::memcpy(k.bytes, &fn, sizeof(F));
            return k;
        }
        bool operator==(const MemberKey& o) const {
            return type && o.type && *type == *o.type && std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
        }
    };
    struct Entry {
        Life life;
        const void* owner = nullptr;
        MemberKey key;
        Id id = 0;
        // A member function of `owner` (its pointer in key.bytes) is called through a plain
        // function: every change copies the whole list, and copying a std::function that
        // holds a member pointer allocates (a crowd's hit zones subscribing one by one made
        // the spawn frame quadratic in allocations).
        void (*member)(const void* owner, const MemberKey& key, Args... a) = nullptr;
        std::function<void(Args...)> call;  // the other form
    };
    using List = std::vector<Entry>;

    // The list is replaced whole on every change, so a raise in progress keeps its copy.
    void Append(Entry e) {
        std::shared_ptr<const List> cur = list_.load();
        for (;;) {
            auto next = std::make_shared<List>();
            if (cur) {
                next->reserve(cur->size() + 1);
                for (const Entry& old : *cur)
                    if (old.life && old.life->alive) next->push_back(old);
            }
            next->push_back(e);
            std::shared_ptr<const List> made = std::move(next);
            if (list_.compare_exchange_weak(cur, made)) return;
        }
    }
    template <class Pred>
    void RemoveWhere(Pred pred) {
        std::shared_ptr<const List> cur = list_.load();
        for (;;) {
            if (!cur) return;
            size_t found = cur->size();
            for (size_t i = cur->size(); i-- > 0;)
                if (pred((*cur)[i])) {
                    found = i;
                    break;
                }
            bool anyDead = false;
            for (const Entry& e : *cur) anyDead |= !(e.life && e.life->alive);
            if (found == cur->size() && !anyDead) return;  // absent: the list stays as it was
            auto next = std::make_shared<List>();
            next->reserve(cur->size());
            for (size_t i = 0; i < cur->size(); ++i)
                if (i != found && (*cur)[i].life && (*cur)[i].life->alive) next->push_back((*cur)[i]);
            std::shared_ptr<const List> made;
            if (!next->empty()) made = std::move(next);
            if (list_.compare_exchange_weak(cur, made)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<Id> lastId_ = 0;
};
