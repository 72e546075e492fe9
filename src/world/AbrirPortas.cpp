/*
 * Swings a door leaf between its open and shut rotations for the player's kick and for enemies.
 * Triggers and the button only set flags; LateUpdate moves the player into place and starts the
 * kick, while Update turns the leaf. Both openings end the same way, when portaExit reports that
 * player and enemy have left.
 */
#include "world/AbrirPortas.h"

#include "platform/Physics.h"
#include "platform/Services.h"

void AbrirPortas::Reflect(Reflector& r) {
    r.Field("portaExit", portaExit);
    r.Field("Ponto", Ponto);
    r.Field("ButaoPorta", ButaoPorta);
    r.Field("Tolvo_Obj", Tolvo_Obj);
    r.Field("animator", animator);
    r.Field("Porta_obj", Porta_obj);
    r.Field("frentePorta", frentePorta);
    r.Field("AberturaPorta", AberturaPorta);
    r.Field("RotacZero", RotacZero);
    r.Field("portaFerro", portaFerro);
    r.Method("But_AbrirPorta", &AbrirPortas::But_AbrirPorta);
    r.Method("ZombieAbrirPorta", &AbrirPortas::ZombieAbrirPorta);
}

// A shared button calls every door listening to it, so Trava decides which one reacts.
void AbrirPortas::Start() { ButaoPorta->onClick.AddListener(this, &AbrirPortas::But_AbrirPorta); }

void AbrirPortas::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("player_point_janela")) {
        ButaoPorta->gameObject().SetActive(true);
        Trava = true;
    }
    if (other.gameObject().CompareTag("inimigos_portas")) abrirPortasZombie = true;
}

// Only the player's marker is handled; an enemy's flag lasts until ZombieAbrirPorta sees both exit
// flags.
void AbrirPortas::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("player_point_janela")) {
        ButaoPorta->gameObject().SetActive(false);
        Trava = false;
    }
}

void AbrirPortas::But_AbrirPorta() {
    chutePorta = true;
    // A door already kicked open ignores the button until it has shut again.
    if (Trava && !portaAbertaPe) AbriBool = true;
}

void AbrirPortas::LateUpdate() {
    if (!AbriBool) return;
    float dt = Time::deltaTime();
    // The counter runs at double speed, so reaching 0.5 takes about a quarter of a second.
    Contador_ += 2.0f * dt;
    if (Contador_ <= 0.5f) {
        Transform& t = Tolvo_Obj->transform();
        // Clamped so a long frame lands on Ponto instead of overshooting; at 60 frames per second
        // k is about 0.17.
        float k = Mathf::Clamp(10.0f * dt, 0.0f, 1.0f);
        t.SetPosition(t.position() + (Ponto->position() - t.position()) * k);
        t.SetRotation(Quaternion::Nlerp(t.rotation(), frentePorta, dt / 5.0f));
        if (chutePorta) {
            animator->SetBool("ChuteP", true);
            portaAbertaPe = true;
        }
    }
    if (Contador_ > 0.5f) {
        Contador_ = 0.0f;
        AbriBool = false;
        chutePorta = false;
        animator->SetBool("ChuteP", false);
    }
}

void AbrirPortas::Update() {
    float dt = Time::deltaTime();
    Transform& leaf = Porta_obj->transform();
    if (portaAbertaPe) {
        contadorPortaAberta += dt;
        // Holds the leaf still for the first 0.35 s, giving the kick animation time to reach it.
        if (contadorPortaAberta >= 0.35f)
            leaf.SetLocalRotation(Quaternion::Nlerp(leaf.localRotation(), AberturaPorta, 5.0f * dt));
        if (contadorPortaAberta >= 5.0f) contadorPortaAberta = 0.0f;
    }
    if (portaExit->saiuDaPorta && portaExit->saiuDaPortaZombie) {
        leaf.SetLocalRotation(Quaternion::Nlerp(leaf.localRotation(), RotacZero, 20.0f * dt));
        portaAbertaPe = false;
        contadorPortaAberta = 0.0f;
    }
    ZombieAbrirPorta();
}

// Opens at rate 50 against 5 for a kick, so an enemy throws the door open almost at once.
void AbrirPortas::ZombieAbrirPorta() {
    float dt = Time::deltaTime();
    Transform& leaf = Porta_obj->transform();
    if (abrirPortasZombie) leaf.SetLocalRotation(Quaternion::Nlerp(leaf.localRotation(), AberturaPorta, 50.0f * dt));
    if (portaExit->saiuDaPorta && portaExit->saiuDaPortaZombie) {
        leaf.SetLocalRotation(Quaternion::Nlerp(leaf.localRotation(), RotacZero, 20.0f * dt));
        abrirPortasZombie = false;
    }
}

REGISTER_COMPONENT(AbrirPortas);
