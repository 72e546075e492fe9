/*
 * Chooses footstep clips by ground: touching a tagged surface selects the list and switches the
 * ambience, and the animation's PlayStep event plays a random clip from that list. Other surfaces
 * change nothing.
 */
#include "player/PlayerAudio.h"

#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/World.h"

void PlayerAudio::Reflect(Reflector& r) {
    r.Field("grassSteps", grassSteps);
    r.Field("floorSteps", floorSteps);
    r.Field("currentList", currentList);
    r.Field("objSomAmbiente", objSomAmbiente);
    r.Method("PlayStep", &PlayerAudio::PlayStep);
}

void PlayerAudio::Start() {
    audioSource = GetComponent<AudioSource>();
    // Takes a single draw from the world's source as the seed; later picks leave that source
    // alone.
    sorteSom_.Seed(world().random().NextU64());
}

void PlayerAudio::OnControllerColliderHit(ControllerColliderHit& hit) {
    // Wooden floors indoors silence the outdoor ambience; paths and the square keep it.
    const SceneObject& surface = *hit.gameObject;
    if (surface.CompareTag("Grass")) {
        currentList = grassSteps;
        objSomAmbiente->SetActive(true);
    } else if (surface.CompareTag("Floor")) {
        currentList = floorSteps;
        objSomAmbiente->SetActive(false);
    } else if (surface.CompareTag("Floor2")) {
        currentList = floorSteps;
        objSomAmbiente->SetActive(true);
    }
}

void PlayerAudio::PlayStep() {
    // With no clips there is no valid index to draw.
    if (currentList.empty()) return;
    // The upper bound has to be exclusive: four clips have indices 0 to 3.
    const int i = sorteSom_.Range(0, static_cast<int>(currentList.size()));
    // One-shots overlap, so quick steps never cut each other off.
    audioSource->PlayOneShot(currentList[static_cast<size_t>(i)]);
}

REGISTER_COMPONENT(PlayerAudio);
