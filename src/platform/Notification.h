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
// Every change publishes a new list whole in the class-wide slot, and a raise reads that slot
// once. A list is a view (how many entries, as of which change) of entries kept in a block
// that later lists share: adding writes the entry past the end of the current view, removing
// stamps the entry with the number of the change that removed it, and a raise calls what its
// view holds and what was not removed by its own change or an earlier one. So a crowd's hit
// zones subscribing one by one, or all going at once, cost a constant amount each instead of a
// copy of the whole list each. The block is copied, dropping the gone entries, only when it is
// full or half of it is gone. Changes from several threads take turns (a lock held by changes
// only, never by a raise), so two of them can never lose one another.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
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
        Subscriber e;
        e.life = owner->life();
        e.owner = owner;
        e.key = MemberKey::Of(fn);
        e.member = [](const void* o, const MemberKey& k, Args... a) {
            void (C::*f)(Args...);
            std::memcpy(&f, k.bytes, sizeof f);
            (static_cast<C*>(const_cast<void*>(o))->*f)(a...);
        };
        std::lock_guard<std::mutex> turn(change_);
        Append(std::move(e));
    }
    // Adds a function that lives as long as `owner`; remove it with the id returned.
    Id Add(const Object& owner, std::function<void(Args...)> fn) {
        Subscriber e;
        e.life = owner.life();
        e.owner = &owner;
        e.call = std::move(fn);
        std::lock_guard<std::mutex> turn(change_);
        e.id = ++lastId_;
        const Id id = e.id;
        Append(std::move(e));
        return id;
    }
    // Removes the last matching entry (as a multicast delegate does); nothing when absent.
    template <class C>
    void Remove(C* owner, void (C::*fn)(Args...)) {
        const MemberKey key = MemberKey::Of(fn);
        std::lock_guard<std::mutex> turn(change_);
        auto it = byOwner_.find(owner);
        if (it == byOwner_.end()) return;
        std::vector<uint32_t>& slots = it->second;
        for (size_t i = slots.size(); i-- > 0;) {
            const Entry& e = block_->slots[slots[i]];
            if (e.id == 0 && e.key == key && Live(e)) {
                const uint32_t slot = slots[i];
                slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
                if (slots.empty()) byOwner_.erase(it);
                RemoveSlot(slot);
                return;
            }
        }
    }
    void Remove(Id id) {
        if (id == 0) return;
        std::lock_guard<std::mutex> turn(change_);
        auto it = byId_.find(id);
        if (it == byId_.end()) return;
        const uint32_t slot = it->second;
        byId_.erase(it);
        if (Live(block_->slots[slot])) RemoveSlot(slot);
    }
    void Clear() {
        std::lock_guard<std::mutex> turn(change_);
        list_.store(nullptr);
        block_.reset();
        removed_ = 0;
        byOwner_.clear();
        byId_.clear();
    }

    // Calls every live subscriber of the list as it stands now, in order.
    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = list_.load();
        if (!snapshot) return;
        const Entry* slots = snapshot->block->slots.get();
        for (uint32_t i = 0; i < snapshot->size; ++i) {
            const Entry& e = slots[i];
            if (snapshot->Holds(e)) {
                if (e.member)
                    e.member(e.owner, e.key, args...);
                else
                    e.call(args...);
            }
        }
    }

    // Live subscribers (an entry added twice counts twice).
    [[nodiscard]] size_t count() const {
        size_t n = 0;
        if (auto cur = list_.load())
            for (uint32_t i = 0; i < cur->size; ++i) n += cur->Holds(cur->block->slots[i]) ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool empty() const { return count() == 0; }
    // Entries not removed, whether or not their owner lives: a subscriber destroyed without
    // removing itself stays counted here (until a rebuild of the list drops it), not in count().
    [[nodiscard]] size_t subscriptions() const {
        size_t n = 0;
        if (auto cur = list_.load())
            for (uint32_t i = 0; i < cur->size; ++i)
                n += cur->block->slots[i].removedAt.load(std::memory_order_relaxed) > cur->change ? 1 : 0;
        return n;
    }

private:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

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
    struct Subscriber {
        Life life;
        const void* owner = nullptr;
        MemberKey key;
        Id id = 0;
        // A member function of `owner` (its pointer in key.bytes) is called through a plain
        // function, so an entry holds no heap block of its own.
        void (*member)(const void* owner, const MemberKey& key, Args... a) = nullptr;
        std::function<void(Args...)> call;  // the other form
    };
    struct Entry : Subscriber {
        // The change that removed it; a raise begun before that change still calls it.
        std::atomic<uint64_t> removedAt = kNever;
    };
    // Entries in the order they were added; written only past the end of every published view.
    struct Block {
        explicit Block(uint32_t n) : slots(new Entry[n]), capacity(n) {}
        std::unique_ptr<Entry[]> slots;
        uint32_t capacity;
        uint32_t used = 0;
    };
    // What one raise calls: the first `size` entries of the block, as of change `change`.
    struct List {
        std::shared_ptr<Block> block;
        uint32_t size = 0;
        uint64_t change = 0;
        [[nodiscard]] bool Holds(const Entry& e) const {
            return e.removedAt.load(std::memory_order_relaxed) > change && e.life && e.life->alive;
        }
    };

    [[nodiscard]] bool Live(const Entry& e) const {
        return e.removedAt.load(std::memory_order_relaxed) == kNever && e.life && e.life->alive;
    }

    // The caller holds change_.
    void Append(Subscriber e) {
        const uint32_t size = block_ ? block_->used : 0;
        if (!block_ || size == block_->capacity) Rebuild(size - removed_ + 1);
        const uint32_t slot = block_->used++;
        Entry& dst = block_->slots[slot];
        static_cast<Subscriber&>(dst) = std::move(e);
        if (dst.id)
            byId_[dst.id] = slot;
        else
            byOwner_[dst.owner].push_back(slot);
        Publish();
    }
    void RemoveSlot(uint32_t slot) {
        block_->slots[slot].removedAt.store(change_count_ + 1, std::memory_order_relaxed);
        ++removed_;
        if (removed_ == block_->used) {
            // Nothing left: the next raise reads an empty slot.
            ++change_count_;
            list_.store(nullptr);
            block_.reset();
            removed_ = 0;
            byOwner_.clear();
            byId_.clear();
            return;
        }
        Publish();
        if (block_->used >= 32 && removed_ * 2 > block_->used) {
            Rebuild(block_->used - removed_);
            Publish();
        }
    }
    // A new block holding the live entries and room for at least `need`, in the same order.
    // Lists already published keep the old block.
    void Rebuild(uint32_t need) {
        uint32_t capacity = 8;
        while (capacity < need * 2) capacity *= 2;
        auto next = std::make_shared<Block>(capacity);
        byOwner_.clear();
        byId_.clear();
        if (block_)
            for (uint32_t i = 0; i < block_->used; ++i) {
                const Entry& src = block_->slots[i];
                if (!Live(src)) continue;
                const uint32_t slot = next->used++;
                Entry& dst = next->slots[slot];
                static_cast<Subscriber&>(dst) = src;
                if (dst.id)
                    byId_[dst.id] = slot;
                else
                    byOwner_[dst.owner].push_back(slot);
            }
        block_ = std::move(next);
        removed_ = 0;
    }
    void Publish() {
        auto list = std::make_shared<List>();
        list->block = block_;
        list->size = block_->used;
        list->change = ++change_count_;
        list_.store(std::shared_ptr<const List>(std::move(list)));
    }

    // std::atomic<std::shared_ptr> where the standard library has it; LLVM's libc++ (as of 14)
    // does not, and there the shared_ptr's own atomic functions do the same.
    struct Slot {
#if defined(__cpp_lib_atomic_shared_ptr)
        std::atomic<std::shared_ptr<const List>> p;
        std::shared_ptr<const List> load() const { return p.load(); }
        void store(std::shared_ptr<const List> v) { p.store(std::move(v)); }
#else
        std::shared_ptr<const List> p;
        std::shared_ptr<const List> load() const { return std::atomic_load(&p); }
        void store(std::shared_ptr<const List> v) { std::atomic_store(&p, std::move(v)); }
#endif
    };
    Slot list_;
    // Held by changes only.
    std::mutex change_;
    std::shared_ptr<Block> block_;  // the block the current list views
    uint32_t removed_ = 0;          // entries of block_ removed (not counting owners gone)
    uint64_t change_count_ = 0;
    Id lastId_ = 0;
    // Where each subscriber's entries sit in block_, oldest first, so a removal finds its entry
    // without a walk of the list.
    std::unordered_map<const void*, std::vector<uint32_t>> byOwner_;
    std::unordered_map<Id, uint32_t> byId_;
};
