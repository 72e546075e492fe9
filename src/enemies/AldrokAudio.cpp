#include "enemies/AldrokAudio.h"

#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/World.h"

void AldrokAudio::Reflect(Reflector& r) {
    r.Field("grassSteps", grassSteps);
    r.Field("floorSteps", floorSteps);
    r.Field("currentList", currentList);
    r.Method("AldrokStep", &AldrokAudio::AldrokStep);
    r.Method("MotoserraStep", &AldrokAudio::MotoserraStep);
}

void AldrokAudio::Start() {
    audioSource = GetComponent<AudioSource>();
    navMeshAgent = GetComponent<NavMeshAgent>();
    sorteSom_.Seed(world().random().NextU64());
}

void AldrokAudio::Usar(const std::vector<AudioClip>& lista) {
    // The same surface frame after frame: comparing reads the clips' names, copying rewrote them.
    if (currentList != lista) currentList = lista;
}

void AldrokAudio::OlharChao() {
    if (navMeshAgent->isOnOffMeshLink()) {
        // A link without an object of its own keeps the list.
        if (SceneObject* link = navMeshAgent->currentOffMeshLinkObject()) {
            if (link->CompareTag("Grass"))
                Usar(grassSteps);
            else if (link->CompareTag("Floor"))
                Usar(floorSteps);
        }
        return;
    }
    RaycastHit hit;
    if (Physics::Raycast(transform().position(), -transform().up(), hit, 1.0f)) {
        if (hit.collider->CompareTag("Grass"))
            Usar(grassSteps);
        else if (hit.collider->CompareTag("Floor"))
            Usar(floorSteps);
    }
}

void AldrokAudio::Passo() {
    // The surface is looked up when a step sounds, not every frame: a crowd of hundreds walks
    // between steps, and only the step hears what lies below. The steps of a frame sound at its
    // end, together: each villager's walk cycle fires while the crowd is being posed, and a ray
    // then would bring the physics up to date for every villager posed before it.
    ++passosPendentes_;
}

void AldrokAudio::LateUpdate() {
    if (passosPendentes_ == 0) return;
    const int passos = passosPendentes_;
    passosPendentes_ = 0;
    OlharChao();
    if (currentList.empty()) return;
    for (int i = 0; i < passos; ++i)
        audioSource->PlayOneShot(
            currentList[static_cast<size_t>(sorteSom_.Range(0, static_cast<int>(currentList.size())))]);
}

void AldrokAudio::AldrokStep() { Passo(); }
void AldrokAudio::MotoserraStep() { Passo(); }

REGISTER_COMPONENT(AldrokAudio);
