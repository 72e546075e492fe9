// What the player hears in the village: sources fade with distance from the camera and sound
// on the side they are on.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "platform/Audio.h"
#include "support/TestWorld.h"

namespace {

TEST(VillageListener, ASourceFadesWithDistanceFromTheCameraAndPansToItsSide) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    auto* audio = w->GetSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    SceneObject* camera = w.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(audio->listener(), nullptr) << "the village has no ear";
    EXPECT_EQ(&audio->listener()->gameObject(), camera);

    // Only the chainsaw's loop, set up as the village's own, is heard while measuring.
    for (AudioSource* s : w->FindObjectsOfType<AudioSource>()) s->mute = true;
    SceneObject& saw = w.Create("Motosserra de teste");
    auto& src = w.Add<AudioSource>(saw);
    src.clip = "motoserra";
    src.loop = true;
    src.spatialBlend = 1;
    src.maxDistance = 40;
    src.Play();

    auto levels = [&](float ahead, float right) {
        const Transform& ear = camera->transform();
        saw.transform().SetPosition(ear.position() + ear.forward() * ahead + ear.right() * right);
        w.Step(0.0f);
        std::vector<float> b(2 * 2205);
        audio->Mix(b.data(), 2205, 22050);  // gains glide to the new place over one block
        audio->Mix(b.data(), 2205, 22050);
        double l = 0, r = 0;
        for (size_t k = 0; k < b.size(); k += 2) l += double(b[k]) * b[k], r += double(b[k + 1]) * b[k + 1];
        return std::pair{l, r};
    };
    levels(2, 0);  // the mixer's first block
    auto [nearL, nearR] = levels(2, 0);
    auto [farL, farR] = levels(30, 0);
    ASSERT_GT(nearL + nearR, 0.0);
    EXPECT_LT(farL + farR, (nearL + nearR) * 0.25) << "30 m off sounds as loud as 2 m";
    EXPECT_NEAR(nearL / nearR, 1.0, 0.05) << "straight ahead is centred";
    auto [rightL, rightR] = levels(0, 4);
    EXPECT_GT(rightR, rightL * 4) << "a source on the right is not louder on the right";
    auto [leftL, leftR] = levels(0, -4);
    EXPECT_GT(leftL, leftR * 4) << "a source on the left is not louder on the left";
    EXPECT_EQ(levels(45, 0).first, 0.0) << "beyond its maximum distance it is silent";
}

}  // namespace
