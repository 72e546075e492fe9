// The pick-up dialog stops the village: while it is open no enemy moves, and "no" lets them go on.
#include <gtest/gtest.h>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

TEST(DialogFreezeTest, EveryActiveEnemyStandsWhileTheDialogIsOpen) {
    ClassWide::Neutral();
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    // Both waves and the chainsaw enemy out as well, far from his scene's trigger.
    for (const char* wave : {"Aldroks/Onda1", "Aldroks/Onda2", "Aldroks/CenaMotosserra"})
        w.Find("Aldroks")->transform().Find(std::string(wave).substr(8))->gameObject().SetActive(true);
    // The first group sees the stranger in the square, and follows him to the box down the road.
    SceneObject& tolvo = *w.Find("Tolvo");
    tolvo.transform().SetPosition({0, 0.05f, -3});
    w.StepFor(1.0f);
    tolvo.transform().SetPosition(w.Find("CaixaPistola1")->transform().position() + Vector3{0, 0.05f, 0});
    w.StepFor(1.0f);

    auto tap = [&](const char* path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        ASSERT_TRUE(t && t->gameObject().activeInHierarchy()) << path;
        const Vector2 at = ScreenRectOf(t->gameObject()).center();
        w.Touch(9, TouchPhase::Began, at);
        w.Step();
        w.Touch(9, TouchPhase::Ended, at);
        w.Step();
    };
    std::vector<SceneObject*> enemies;
    for (Aldroks* a : w->FindObjectsOfType<Aldroks>()) enemies.push_back(&a->gameObject());
    for (AldrokMotoserra* a : w->FindObjectsOfType<AldrokMotoserra>()) enemies.push_back(&a->gameObject());
    ASSERT_EQ(enemies.size(), 16u);
    auto where = [&] {
        std::vector<Vector3> at;
        for (SceneObject* e : enemies) at.push_back(e->transform().position());
        return at;
    };

    // What of the player's figure is drawn.
    auto drawn = [&] {
        std::string out;
        for (Renderer* r : tolvo.GetComponentsInChildren<Renderer>())
            if (r->enabled() && r->gameObject().activeInHierarchy()) out += r->gameObject().name() + " ";
        return out;
    };
    ASSERT_FALSE(drawn().empty());

    tap("Todas/BotaoInteragir");
    ASSERT_TRUE(w.Find("HUD/TelaPickUp") != nullptr) << "the dialog did not open";
    EXPECT_EQ(drawn(), "") << "the player's figure shows behind the dialog";
    const std::vector<Vector3> opened = where();
    w.StepFor(3.0f);
    const std::vector<Vector3> held = where();
    for (size_t i = 0; i < enemies.size(); ++i)
        EXPECT_LT(Vector3::Distance(opened[i], held[i]), 0.02f) << enemies[i]->path() << " moved in the dialog";

    // "No": the dialog closes and the first group comes on again.
    tap("TelaPickUp/Nao");
    w.StepFor(2.0f);
    const std::vector<Vector3> after = where();
    float most = 0;
    for (size_t i = 0; i < enemies.size(); ++i) most = std::max(most, Vector3::Distance(held[i], after[i]));
    EXPECT_GT(most, 0.5f) << "nobody moves once the dialog is closed";
    EXPECT_NE(drawn().find("HeadMesh"), std::string::npos) << "the figure stays hidden";
}

}  // namespace
