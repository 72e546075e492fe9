#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/TestWorld.h"

namespace {
// The objects' flags in order, "1" active in the hierarchy, "0" not.
std::string Flags(std::initializer_list<const SceneObject*> objects) {
    std::string s;
    for (const SceneObject* o : objects) s += o->activeInHierarchy() ? '1' : '0';
    return s;
}
}  // namespace

// Whether an object is active in the hierarchy is kept as a flag on each object; every way
// its own flag or a parent's changes must leave the whole tree below it right.
TEST(ActiveInHierarchy, FollowsEveryChangeOfActivityAndParent) {
    TestWorld w;
    // Scene data sets "active" before anything wakes.
    w.AddObjects(R"({"objects": [
        {"name": "a", "children": [{"name": "b", "children": [{"name": "c", "children": [{"name": "d"}]}]}]},
        {"name": "off", "active": false, "children": [{"name": "under"}]}]})");
    SceneObject& a = *w.Find("a");
    SceneObject& b = a.transform().GetChild(0)->gameObject();
    SceneObject& c = b.transform().GetChild(0)->gameObject();
    SceneObject& d = c.transform().GetChild(0)->gameObject();
    SceneObject* offp = nullptr;
    for (SceneObject* o : w->RootObjects())
        if (o->name() == "off") offp = o;
    ASSERT_NE(offp, nullptr);
    SceneObject& off = *offp;
    SceneObject& under = off.transform().GetChild(0)->gameObject();

    const struct {
        const char* what;
        std::function<void()> change;
        const char* flags;  // a b c d off under
    } steps[] = {
        {"as loaded", [] {}, "111100"},
        {"top off", [&] { a.SetActive(false); }, "000000"},
        {"a part off below an inactive top", [&] { c.SetActive(false); }, "000000"},
        {"top on again: the part off keeps its own below off", [&] { a.SetActive(true); }, "110000"},
        {"the part moved under the scene root", [&] { c.transform().SetParent(nullptr); }, "110000"},
        {"the part on at the root", [&] { c.SetActive(true); }, "111100"},
        {"moved under an inactive object", [&] { c.transform().SetParent(&off.transform()); }, "110000"},
        {"that object on", [&] { off.SetActive(true); }, "111111"},
        {"a middle part moved out from under the top", [&] { b.transform().SetParent(&under.transform()); }, "111111"},
        {"the top above it now off", [&] { off.SetActive(false); }, "100000"},
        {"its old top off", [&] { a.SetActive(false); }, "000000"},
        {"back under the old top, which is off", [&] { b.transform().SetParent(&a.transform()); }, "000000"},
        {"and on", [&] { a.SetActive(true); }, "110000"},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(Flags({&a, &b, &c, &d, &off, &under}), s.flags) << s.what;
    }

    // A clone copies its original's flags: the clone of an inactive tree is inactive all
    // through, and wakes whole when activated.
    SceneObject& copy = w->Instantiate(off, {}, Quaternion::identity());
    SceneObject& copyUnder = copy.transform().GetChild(0)->gameObject();
    EXPECT_EQ(Flags({&copy, &copyUnder}), "00");
    copy.SetActive(true);
    EXPECT_EQ(Flags({&copy, &copyUnder}), "11");
}
