/*
 * Runs the maleta template in a test world and checks where a search puts new ammunition, how a
 * finger drag moves an item and how an item's body turns. The fixture loads the template before
 * each test, lets one frame run and empties the log, so a test sees just what its own input
 * caused. Results are read back from the slot tags, the log and the item transforms.
 */
#include <gtest/gtest.h>

#include "inventory/Maleta.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "support/TestWorld.h"

namespace {

// The game's own case screen (the "maleta" template and its items), played as on the phone.
struct CaseScreen : ::testing::Test {
    TestWorld w;
    Maleta* maleta = nullptr;

    void SetUp() override {
        w.AddObjects(R"({"objects": [{"instance": "maleta"}]})");
        maleta = w.Find("Maleta/Gerente")->GetComponent<Maleta>();
        w.Step();
        w.Log().Clear();
    }
    // Walks the rows in child order and closes each with '/', so the 10 by 6 grid gives 66
    // characters. A slot with a tag other than slot_ocupado counts as free.
    std::string Tags() {
        std::string out;
        Transform& grade = w.Find("Maleta/Grade")->transform();
        for (int i = 0; i < grade.childCount(); ++i) {
            for (Transform* s : grade.GetChild(i)->children())
                out += s->gameObject().CompareTag("slot_ocupado") ? '#' : '.';
            out += '/';
        }
        return out;
    }
    // Goes from the case's own space to the world and then through the case camera, so a touch can
    // be given with the column on x and the row on z.
    Vector2 Tela(Vector3 localDaMaleta) {
        Camera& cam = *w.Find("Maleta/camera_da_maleta")->GetComponent<Camera>();
        Vector3 s = cam.WorldToScreenPoint(w.Find("Maleta")->transform().TransformPoint(localDaMaleta));
        return {s.x, s.y};
    }
};

TEST_F(CaseScreen, StartsPackedAndPlacesNewAmmunitionInTheFirstFreeCell) {
    // The size holds the last column and row index, so (9, 5) means 10 columns and 6 rows.
    EXPECT_EQ(maleta->Inventario.tamanho_da_maleta, (Vector2{9, 5}));
    EXPECT_EQ(Tags(), "##########/#####....#/........../........../........../........../");
    w.KeyPress(Key::Space);
    w.Step();
    EXPECT_EQ(w.Log().lines().back().text, "seu item encontrou uma posiçao compativel");
    SceneObject* novo = maleta->verificador_do_item.item.get();
    ASSERT_NE(novo, nullptr);
    EXPECT_EQ(novo->transform().parent(), &w.Find("Maleta")->transform());
    EXPECT_LT(Vector3::Distance(novo->transform().localPosition(), {5, 0, 1}), 1e-4f);
    EXPECT_EQ(Tags(), "##########/######...#/........../........../........../........../");
}

TEST_F(CaseScreen, AFingerMovesTheGrenadeToAnEmptyCorner) {
    SceneObject* granada = w.Find("Maleta/Granada");
    ASSERT_NE(granada, nullptr);
    w.Touch(0, TouchPhase::Began, Tela({4, 0.4f, 1}));
    w.Step();
    // The finger stops a little off the centre of the corner cell, and the item must still snap to
    // (9, 0, 5).
    w.Touch(0, TouchPhase::Moved, Tela({8.9f, -0.05f, 4.8f}));
    w.Step();
    w.Touch(0, TouchPhase::Ended, Tela({8.9f, -0.05f, 4.8f}));
    w.Step();
    EXPECT_EQ(w.Log().Lines(LogLevel::Info), (std::vector<std::string>{"Superficie", "item posicionado"}));
    EXPECT_LT(Vector3::Distance(granada->transform().localPosition(), {9, 0, 5}), 1e-4f);
    EXPECT_EQ(Tags(), "##########/####.....#/........../........../........../.........#/");
}

TEST_F(CaseScreen, TurningAnItemTurnsItsBodyOntoTheTurnedCells) {
    Transform& corpo = w.Find("Maleta/Pistola/corpo")->transform();
    Animator& anim = *corpo.gameObject().GetComponent<Animator>();
    ASSERT_TRUE(anim.hasController());
    const Vector3 deitado = corpo.localPosition();
    anim.SetBool("horizontal", false);
    w.StepFrames(3);
    // 3 x 2 flat is centred on (1, 0.5); turned it covers 2 columns and 3 rows, centred on (0.5, 1).
    EXPECT_NEAR(corpo.localPosition().x, 0.5f, 1e-4);
    EXPECT_NEAR(corpo.localPosition().z, 1.0f, 1e-4);
    // The absolute value accepts a quarter turn in either direction.
    EXPECT_NEAR(std::abs(Vector3::Dot(corpo.right(), Vector3::forward())), 1.0f, 1e-4);
    anim.SetBool("horizontal", true);
    w.StepFrames(3);
    EXPECT_LT(Vector3::Distance(corpo.localPosition(), deitado), 1e-4f);
}

}  // namespace
