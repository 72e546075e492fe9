#include "combat/Laser.h"

#include "platform/Physics.h"
#include "player/VidaJogador.h"

void Laser::Reflect(Reflector& r) {
    r.Field("DistanciaDoLaser", DistanciaDoLaser);
    r.Field("lineRenderer", lineRenderer);
    r.Field("pontoLaser", pontoLaser);
    r.Field("colidiuInimigo", colidiuInimigo);
}

// The sight rides on the gun, below the character that carries it.
void Laser::Start() { portador_ = GetComponentInParent<VidaJogador>(); }

// Late in the frame, so the switcher has already mounted the laser on this frame's gun.
void Laser::LateUpdate() {
    // A dead character aims at nothing. The player controller, which shows the sight while
    // aiming, stops at death and would leave it drawn over the game-over screen.
    if (portador_ && portador_->vidaAtual <= 0.0f) {
        pontoLaser->SetActive(false);
        gameObject().SetActive(false);
        return;
    }
    const Vector3 p = transform().position();
    const Vector3 d = transform().forward();
    const float alcance = static_cast<float>(DistanciaDoLaser);
    lineRenderer->SetPosition(0, p);

    RaycastHit hit;
    if (Physics::Raycast(p, d, hit, alcance, Physics::DefaultRaycastLayers)) {
        lineRenderer->SetPosition(1, hit.point);
        distancia = Vector3::Distance(p, hit.point) - 0.03f;
        pontoLaser->transform().SetPosition(p + d * distancia);
        colidiuInimigo = hit.collider->CompareTag("inimigo") || hit.collider->CompareTag("AldrokM");
        pontoLaser->SetActive(colidiuInimigo);
        return;
    }
    // Open sky: the beam runs out to full length, but the last measured distance (and with it
    // the reach of every shot) stays.
    const Vector3 fim = p + d * alcance;
    lineRenderer->SetPosition(1, fim);
    pontoLaser->transform().SetPosition(fim);
}

REGISTER_COMPONENT(Laser);
