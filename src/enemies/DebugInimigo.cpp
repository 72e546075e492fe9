/*
 * Writes the health of the enemy on its own object into a text every frame, with aldrokM choosing
 * which of the two kinds looked up at the start is read.
 */
#include "enemies/DebugInimigo.h"

#include <string>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"

void DebugInimigo::Reflect(Reflector& r) {
    r.Field("aldroks", aldroks);
    r.Field("gnm", gnm);
    r.Field("cameraTransform", cameraTransform);
    r.Field("vidaInimigoText", vidaInimigoText);
    r.Field("aldrokM", aldrokM);
}

void DebugInimigo::Start() {
    aldroks = GetComponent<Aldroks>();
    gnm = GetComponent<AldrokMotoserra>();
}

void DebugInimigo::Update() {
    Transform& label = vidaInimigoText->transform();
    // Aiming one camera-forward step ahead of its own position gives the label the camera's
    // direction wherever it stands.
    label.LookAt(label.position() + cameraTransform->forward());
    vidaInimigoText->text = "vida: " + std::to_string(aldrokM ? gnm->vidaAldrok : aldroks->vidaAldrok);
}

REGISTER_COMPONENT(DebugInimigo);
