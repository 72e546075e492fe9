// The village player's laser sight sits at the muzzle of the gun in hand and points along its
// barrel, where the aim looks: the weapon switcher seats it at a fixed pose on each gun's mount,
// so the mounts in the player's content must be turned and scaled to match.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/TrocaArmas.h"
#include "platform/UI.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

namespace {

float DegreesBetween(Vector3 a, Vector3 b) {
    const float c = Vector3::Dot(a.normalized(), b.normalized());
    return std::acos(c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c) * 57.29578f;
}

struct Gun {
    const char* model;   // under the player's right hand
    const char* barrel;  // the part whose front end is the muzzle
    float halfLength;    // from the barrel part's centre to its front end, along the gun
};

TEST(LaserMountTest, TheBeamStartsAtTheMuzzleAndRunsAlongTheAim) {
    for (const Gun& gun : {Gun{"Pistola", "corpo", 0.1f}, Gun{"Escopeta", "cano", 0.35f}}) {
        SCOPED_TRACE(gun.model);
        PlayerController::mira = false;
        TestWorld w;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(3);
        SceneObject* tolvo = w.Find("Tolvo");
        ASSERT_NE(tolvo, nullptr);
        auto* armas = tolvo->GetComponent<TrocaArmas>();
        ASSERT_NE(armas, nullptr);
        armas->arma1 = std::string(gun.model) == "Pistola";
        SceneObject* model = armas->arma1 ? armas->objHandgun.get() : armas->objShotgun.get();
        ASSERT_EQ(model->name(), gun.model);
        Transform* barrel = model->transform().Find(gun.barrel);
        ASSERT_NE(barrel, nullptr);
        // The shotgun's button shows only once it is taken: select it as its button would.
        armas->arma2 = !armas->arma1;
        armas->objHandgun->SetActive(armas->arma1);
        armas->objShotgun->SetActive(armas->arma2);
        w.Find("HUD/Todas/BotaoMira")->GetComponent<Button>()->Click();
        w.StepFor(1.0f);
        ASSERT_TRUE(PlayerController::mira);

        Transform* beam = model->transform().Find("Boca/Laser");
        ASSERT_NE(beam, nullptr);
        const Vector3 along = model->transform().forward();
        const Vector3 muzzle = barrel->position() + along * gun.halfLength;
        const Vector3 start = beam->position();
        EXPECT_LT((start - muzzle).magnitude(), 0.06f);
        EXPECT_LT(DegreesBetween(beam->forward(), along), 1.0f);
        // Aiming, the gun and its beam look where the camera looks (the shoulder offset and
        // the pose of the arm leave a few degrees).
        EXPECT_LT(DegreesBetween(beam->forward(), w.Find("Tolvo/CamPivot")->transform().forward()), 12.0f);
        PlayerController::mira = false;
    }
}

}  // namespace
