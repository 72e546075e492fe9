/*
 * Settles hits in two steps: shots and knife contacts only raise marks, and Update later turns
 * them into damage. Each frame a pending hit first gets a fallen enemy up, then the stagger timer
 * advances, and Receber_tiro spends the marks last, so a new stagger starts counting on the
 * following frame. Damage goes to the enemy beside the animator, while the stagger reads and halts
 * the enemy on or above this zone's own object.
 */
#include "enemies/LocalDano.h"

#include <type_traits>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/GlobalPlayerInput.h"

namespace {
constexpr int kDanoTiro = 35;
constexpr int kDanoFaca = 10;
constexpr float kPoseFerido = 0.5f;  // the hurt pose ends after this long

// The enemy behaviour on the scene object of `o` (E) or on `o` or its nearest ancestor (P).
template <class T>
T& Inimigo(const Component& c, bool noProprio) {
    T* t = noProprio ? c.GetComponent<T>() : c.GetComponentInParent<T>();
    if (!t)
        throw SceneDataError(c.gameObject().path() + ": LocalDano: no " +
                             std::string(TypeRegistry::Get().Of<T>().name));
    return *t;
}
}  // namespace

void LocalDano::Reflect(Reflector& r) {
    r.Field("animator", animator);
    r.Field("audioSource", audioSource);
    r.Field("nomeAnimação", nomeAnimação);
    r.Field("perdaVidaTiro", perdaVidaTiro);
    r.Field("randownNumber", randownNumber);
    r.Field("contadorFerido", contadorFerido);
    r.Field("tempoFerido", tempoFerido);
    r.Field("contadorFeridBool", contadorFeridBool);
    r.Field("atingindoTiro", atingindoTiro);
    r.Field("ativaDanoFaca", ativaDanoFaca);
    r.Field("aldrokMotoserra", aldrokMotoserra);
    r.Method("Receber_tiro", &LocalDano::Receber_tiro);
}

void LocalDano::Start() {
    contadorFerido = 0.0f;
    // Both toggles follow the knife-aim presses: they flip together and stay equal.
    GlobalPlayerInput::OnMiraFChanged.Add(this, &LocalDano::HandleMiraFChanged);
    GlobalPlayerInput::OnMiraFChanged.Add(this, &LocalDano::HandleAtaqueFChanged);
    inscrito = true;
}

void LocalDano::OnDestroy() {
    // Without a completed Start there are no handlers to take off.
    if (!inscrito) return;
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &LocalDano::HandleMiraFChanged);
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &LocalDano::HandleAtaqueFChanged);
}

// The toggles start false, so the first event arms the knife and the second disarms it.
void LocalDano::HandleMiraFChanged(bool valor) {
    (void)valor;
    miraF = !miraF;
}

void LocalDano::HandleAtaqueFChanged(bool valor) {
    (void)valor;
    ataqueF = !ataqueF;
}

void LocalDano::OnTriggerEnter(Collider& other) {
    // Assigned, not raised: a contact with the toggles off clears a pending knife hit.
    if (ativaDanoFaca && other.gameObject().CompareTag("FacaTolvo")) atingindoFaca = miraF && ataqueF;
}

template <class T>
T& LocalDano::InimigoE() const {
    Animator& a = *animator;
    constexpr bool motoserra = std::is_same_v<T, AldrokMotoserra>;
    // The kind must match before the cast, because the stored pointer is a plain Component and
    // says nothing of its type.
    if (&a == animadorE_ && inimigoEMotoserra_ == motoserra && vidaInimigoE_ && vidaInimigoE_->alive)
        return *static_cast<T*>(inimigoE_);
    // A failed lookup throws here, before any of the remembered values change.
    T& t = Inimigo<T>(a, true);
    vidaInimigoE_ = t.life();
    inimigoE_ = &t;
    animadorE_ = &a;
    inimigoEMotoserra_ = motoserra;
    return t;
}

// Returns a reference so that Receber_tiro subtracts straight from the enemy's own health.
int& LocalDano::VidaE() const {
    if (aldrokMotoserra) return InimigoE<AldrokMotoserra>().vidaAldrok;
    return InimigoE<Aldroks>().vidaAldrok;
}

int LocalDano::VidaP() const {
    if (aldrokMotoserra) return Inimigo<AldrokMotoserra>(*this, false).vidaAldrok;
    return Inimigo<Aldroks>(*this, false).vidaAldrok;
}

void LocalDano::PararP(bool parar) {
    if (aldrokMotoserra) {
        Inimigo<AldrokMotoserra>(*this, false).agent->SetEnabled(!parar);
    } else {
        Aldroks& p = Inimigo<Aldroks>(*this, false);
        if (parar)
            p.SpeedOff();
        else
            p.SpeedOn();
    }
}

void LocalDano::Update() {
    const bool atingido = atingindoTiro || atingindoFaca;
    if (aldrokMotoserra) {
        AldrokMotoserra& e = InimigoE<AldrokMotoserra>();
        // Must come before Receber_tiro, which clears the marks read here.
        if (e.caido && e.ativaDanoCaido && atingido) {
            animator->SetTrigger("DanoCaido");
            e.DesativaCaidoTiro();
        }
    } else {
        Aldroks& e = InimigoE<Aldroks>();
        if (e.caido && e.ativaDanoCaido && atingido) {
            animator->SetTrigger("DanoCaido");
            e.DesativaCaidoTiro();
        }
    }

    // At zero health the timer stands still, so a stagger cut short by death does not give the
    // enemy its movement back.
    if (contadorFeridBool && VidaP() > 0) {
        contadorFerido += Time::deltaTime();
        PararP(true);
    }
    // With tempoFerido at 2, the pose ends at 0.5 s and movement returns at 2 s. A hit during the
    // stagger does not restart the timer: one at 1.5 s still frees the enemy at 2 s.
    if (contadorFerido >= tempoFerido) {
        contadorFeridBool = false;
        PararP(false);
        contadorFerido = 0.0f;
    } else if (contadorFerido >= kPoseFerido) {
        animator->SetBool(nomeAnimação, false);
    }

    Receber_tiro();
}

void LocalDano::Receber_tiro() {
    if (!atingindoTiro && !atingindoFaca) return;
    animator->SetBool(nomeAnimação, true);
    contadorFeridBool = true;
    // Health is not clamped: a shot and a knife hit in one frame take 45, so 40 becomes -5.
    int& vida = VidaE();
    if (atingindoTiro) vida -= kDanoTiro;
    if (atingindoFaca) vida -= kDanoFaca;
    // The pain sound checks health after the damage: a killing hit is silent.
    if (vida > 0 && (atingindoTiro || (atingindoFaca && !audioSource->isPlaying()))) audioSource->Play();
    // Cleared only now, since both the damage and the sound choice read them.
    atingindoTiro = false;
    atingindoFaca = false;
}

REGISTER_COMPONENT(LocalDano);
