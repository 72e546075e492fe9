// The case's items follow the HUD control each stands for.
#include <gtest/gtest.h>

#include "inventory/ItensVisiveis.h"
#include "support/TestWorld.h"

namespace {

// What decides is the control's own flag: its parent hidden (the HUD while the case is open)
// changes nothing, and an item that has been destroyed is skipped.
TEST(ItensVisiveisTest, FollowsTheControlsOwnFlag) {
    TestWorld w;
    SceneObject& hud = w.Create("Todas");
    SceneObject& control = w.Create("Botao");
    control.transform().SetParent(&hud.transform());
    SceneObject& item = w.Create("Item");
    SceneObject& gone = w.Create("Gone");
    auto& v = w.Add<ItensVisiveis>(w.Create("Itens"));
    v.origem = &control;
    v.itens = {&gone, &item};
    w->Destroy(gone);
    control.SetActive(false);
    w.Step();
    EXPECT_FALSE(item.activeSelf());
    control.SetActive(true);
    hud.SetActive(false);
    w.Step();
    EXPECT_TRUE(item.activeSelf());
}

}  // namespace
