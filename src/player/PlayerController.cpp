/*
 * Drives the player character from a set of flags such as mira, miraF, correr and paraMovimento.
 * Start subscribes handlers to the input hub; they ignore the value they are passed and work out
 * from the flags what a press means. Update then reads the flags to move the character, feed the
 * animator and show the matching HUD. The order in Update matters: Movimento cancels a run while
 * aiming and TrocaArmas can drop the aim, both before the button effects are chosen. Jumps and
 * kicks finish in routines that run across later frames.
 */
#include "player/PlayerController.h"

#include <cmath>

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "combat/TrocaArmas.h"
#include "enemies/Motoserra.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "player/GlobalPlayerInput.h"

namespace {
void Show(const Ref<SceneObject>& o, bool shown) { o->SetActive(shown); }
void ShowButton(const Ref<Button>& b, bool shown) { b->gameObject().SetActive(shown); }
}  // namespace

// Parameters written every frame are addressed by hash; the one-off writes in the press handlers
// go by name.
PlayerController::PlayerController()
    : HMove(Animator::StringToHash("HMove")),
      VMove(Animator::StringToHash("VMove")),
      ataqueFId_(Animator::StringToHash("AtaqueF")),
      miraId_(Animator::StringToHash("Mira")) {}

PlayerController::~PlayerController() = default;

void PlayerController::Reflect(Reflector& r) {
    r.Field("sistemaMunicao", sistemaMunicao);
    r.Field("sistemaMunicao2", sistemaMunicao2);
    r.Field("municaoGN1", municaoGN1);
    r.Field("municaoGN2", municaoGN2);
    r.Field("municaoGN3", municaoGN3);
    r.Field("targetCam", targetCam);
    r.Field("descicaoIten", descicaoIten);
    r.Field("walkingSpeed", walkingSpeed);
    r.Field("walkingBackSpeed", walkingBackSpeed);
    r.Field("runningSpeed", runningSpeed);
    r.Field("speed", speed);
    r.Field("suavizacaoLerp", suavizacaoLerp);
    r.Field("colidindo", colidindo);
    r.Field("colidindo2", colidindo2);
    r.Field("portaFerro", portaFerro);
    r.Field("andando", andando);
    r.Field("ativaMirando", ativaMirando);
    r.Field("mirando", mirando);
    r.Field("interagirButton", interagirButton);
    r.Field("runButton", runButton);
    r.Field("quickTurnButton", quickTurnButton);
    r.Field("miraButton", miraButton);
    r.Field("granada1Button", granada1Button);
    r.Field("granada2Button", granada2Button);
    r.Field("granada3Button", granada3Button);
    r.Field("itenBalaPistola2", itenBalaPistola2);
    r.Field("itenBalaDoze2", itenBalaDoze2);
    r.Field("itenDoze2", itenDoze2);
    r.Field("itenErva2", itenErva2);
    r.Field("ItenGranada1", ItenGranada1);
    r.Field("ItenGranada2", ItenGranada2);
    r.Field("ItenGranada3", ItenGranada3);
    r.Field("objGranada1", objGranada1);
    r.Field("objGranada2", objGranada2);
    r.Field("objGranada3", objGranada3);
    r.Field("objHandGranada1", objHandGranada1);
    r.Field("objHandGranada2", objHandGranada2);
    r.Field("objHandGranada3", objHandGranada3);
    r.Field("uiMGranada1", uiMGranada1);
    r.Field("uiMGranada2", uiMGranada2);
    r.Field("uiMGranada3", uiMGranada3);
    r.Field("uiMHandgun", uiMHandgun);
    r.Field("uiMshotgun", uiMshotgun);
    r.Field("miraLaser", miraLaser);
    r.Field("miraLaser2", miraLaser2);
    r.Field("pontoLaser", pontoLaser);
    r.Field("fireUI", fireUI);
    r.Field("fire2UI", fire2UI);
    r.Field("facaUI", facaUI);
    r.Field("recargaUI", recargaUI);
    r.Field("backEmptyUI", backEmptyUI);
    r.Field("balasNoPenteUI", balasNoPenteUI);
    r.Field("facaObject", facaObject);
    r.Field("fireFacaUI", fireFacaUI);
    r.Field("fireFaca2UI", fireFaca2UI);
    r.Field("miraUI", miraUI);
    r.Field("runUI", runUI);
    r.Field("joystickUI", joystickUI);
    r.Field("armaObject", armaObject);
    r.Field("efeitoButtonRun", efeitoButtonRun);
    r.Field("efeitoButtonMira", efeitoButtonMira);
    r.Field("efeitoButtonMiraF", efeitoButtonMiraF);
    r.Field("moveDirection", moveDirection);
    r.Field("objectsToManage", objectsToManage);
    r.Field("buttonsToManage", buttonsToManage);

    r.Method("HandleMiraChanged", &PlayerController::HandleMiraChanged);
    r.Method("HandleMiraFChanged", &PlayerController::HandleMiraFChanged);
    r.Method("HandleAtaqueFChanged", &PlayerController::HandleAtaqueFChanged);
    r.Method("HandleCorrerChanged", &PlayerController::HandleCorrerChanged);
    r.Method("HandleInteragirChanged", &PlayerController::HandleInteragirChanged);
    r.Method("HandleChuteChanged", &PlayerController::HandleChuteChanged);
    r.Method("AtivaParaMovimento", &PlayerController::AtivaParaMovimento);
    r.Method("DesativaParaMovimento", &PlayerController::DesativaParaMovimento);
    r.Method("InteractableButtonFalse", &PlayerController::InteractableButtonFalse);
    r.Method("InteractableButtonTrue", &PlayerController::InteractableButtonTrue);
    r.Method("DesativaItens", &PlayerController::DesativaItens);
}

void PlayerController::Awake() {
    ComecarVida();
    Find();
}

// mira and miraF are class-wide (the pad reads them without an instance), so they outlive a
// character. Without this reset a new one could begin in the aim the last one left.
void PlayerController::ComecarVida() {
    paraMovimento = mira = miraF = ataque = ataqueF = recarga = false;
    correr = interagir = chute = rotaciona = false;
    horizontalMove = verticalMove = 0.0f;
    Motoserra::colidindo = false;
}

void PlayerController::Find() {
    // The leading :: names the component class; plain TrocaArmas inside this class is its own
    // method.
    tcArmas = GetComponent<::TrocaArmas>();
    chController = GetComponent<CharacterController>();
    player = &gameObject();
    anim = GetComponent<Animator>();
    fxJoystick = FindObjectOfType<VirtualJoystick>();
}

void PlayerController::Start() {
    Application::SetTargetFrameRate(60);
    GlobalPlayerInput::OnMiraChanged.Add(this, &PlayerController::HandleMiraChanged);
    GlobalPlayerInput::OnMiraFChanged.Add(this, &PlayerController::HandleMiraFChanged);
    GlobalPlayerInput::OnAtaqueFChanged.Add(this, &PlayerController::HandleAtaqueFChanged);
    GlobalPlayerInput::OnCorrerChanged.Add(this, &PlayerController::HandleCorrerChanged);
    GlobalPlayerInput::OnInteragirChanged.Add(this, &PlayerController::HandleInteragirChanged);
    GlobalPlayerInput::OnChuteChanged.Add(this, &PlayerController::HandleChuteChanged);
}

// The notifications live for the whole run, so a subscription left behind would still point at
// this object after its destruction. Each handler added in Start needs its counterpart here.
void PlayerController::OnDestroy() {
    GlobalPlayerInput::OnMiraChanged.Remove(this, &PlayerController::HandleMiraChanged);
    GlobalPlayerInput::OnMiraFChanged.Remove(this, &PlayerController::HandleMiraFChanged);
    GlobalPlayerInput::OnAtaqueFChanged.Remove(this, &PlayerController::HandleAtaqueFChanged);
    GlobalPlayerInput::OnCorrerChanged.Remove(this, &PlayerController::HandleCorrerChanged);
    GlobalPlayerInput::OnInteragirChanged.Remove(this, &PlayerController::HandleInteragirChanged);
    GlobalPlayerInput::OnChuteChanged.Remove(this, &PlayerController::HandleChuteChanged);
}

void PlayerController::Update() {
    Movimento();
    TrocaArmas();
    // Presses flip ataqueF in any stance, so it is masked with miraF: a value left true after
    // leaving the knife aim does not keep the animator attacking.
    anim->SetBool(ataqueFId_, miraF && ataqueF);

    // At most one effect shows, with the run ahead of the aim and the aim ahead of the knife aim.
    if (correr) {
        Show(efeitoButtonRun, true);
        Show(efeitoButtonMira, false);
        Show(efeitoButtonMiraF, false);
    } else if (mira) {
        Show(efeitoButtonRun, false);
        Show(efeitoButtonMira, true);
        Show(efeitoButtonMiraF, false);
    } else {
        Show(efeitoButtonRun, false);
        Show(efeitoButtonMira, false);
        Show(efeitoButtonMiraF, miraF);
    }
}

// Applies the fall and the turn in every state, then takes exactly one branch: halted, running,
// walking forward, walking back, sideways only or at rest. The turn rate chosen along the way is
// used by the next frame's turn.
void PlayerController::Movimento() {
    const float dt = Time::deltaTime();
    // A constant fall, not an accelerating one: the mover stays pressed onto the ground.
    chController->Move(Vector3(0, Physics::gravity().y * dt, 0));

    const float h = fxJoystick->Horizontal();
    const float v = fxJoystick->Vertical();
    horizontalMove = h;
    verticalMove = v;
    mirando = mira || miraF;

    // Turn toward the camera yaw at the rate the previous frame chose.
    Transform& body = player->transform();
    // Only the yaw is taken from the camera, so looking up or down does not tilt the body.
    const Quaternion facing = Quaternion::Euler(0, targetCam->transform().eulerAngles().y, 0);
    // At rate 25 a 1/60 s frame covers about 0.42 of the remaining turn. The clamp keeps a long
    // frame from turning past the camera.
    body.SetRotation(Quaternion::Nlerp(body.rotation(), facing, Mathf::Clamp01(dt * velocidadeR)));

    // Forward walking with little sideways push turns gently at 5; backing up, a hard sideways
    // push or a run turns at 25. The aiming and resting branches below overrule this choice.
    if (v <= -0.1f || std::fabs(h) >= 0.9f)
        velocidadeR = 25.0f;
    else
        velocidadeR = correr ? 25.0f : 5.0f;

    // Starts from the animator's current value, so a change of branch blends on from wherever the
    // previous one left it.
    auto approach = [&](int id, float target, float rate) {
        anim->SetFloat(id, Mathf::Approach(anim->GetFloat(id), target, rate, dt));
    };

    // The run is cancelled rather than paused: once the aim or the block ends, the character walks
    // until run is pressed again.
    if (mira || miraF || paraMovimento) {
        correr = false;
        approach(VMove, 0.0f, 40.0f);
        approach(HMove, 0.0f, 40.0f);
        // The faster rate keeps the body close behind the camera while aiming. With paraMovimento
        // alone the rate chosen above stays, so a halted character can still turn.
        if (mira || miraF) {
            velocidadeR = 30.0f;
            ShowButton(quickTurnButton, false);
        }
        return;
    }

    // Read after the turn above, so movement follows this frame's facing.
    const Vector3 forward = body.forward();
    if (correr) {
        // Pulling back ends the run, but this frame still runs forward.
        if (v <= -0.1f) correr = false;
        // A mostly sideways stick ends the run, and this frame does not move. With h = 0.8, v =
        // 0.1 stops the run while v = 0.5 lets it go on.
        if (v <= 0.25f && std::fabs(h) >= 0.7f) {
            correr = false;
            approach(VMove, 0.0f, suavizacaoLerp);
            return;
        }
        approach(VMove, 1.01f, suavizacaoLerp);
        chController->Move(forward * runningSpeed * dt);
        return;
    }

    // The stick picks the direction but not the pace: v = 0.1 and v = 1 both move at walkingSpeed.
    if (v >= 0.1f) {
        ShowButton(runButton, true);
        ShowButton(quickTurnButton, false);
        approach(VMove, 0.3f, suavizacaoLerp);
        // The sideways blend is dropped above half forward: h = 0.4 gives a target of 0.4 at v =
        // 0.3 but 0 at v = 0.8. It changes only the animation, since the move is straight along
        // the body.
        approach(HMove, v > 0.5f ? 0.0f : h, suavizacaoLerp);
        chController->Move(forward * walkingSpeed * dt);
    } else if (v <= -0.1f) {
        ShowButton(runButton, false);
        ShowButton(quickTurnButton, true);
        approach(VMove, v, suavizacaoLerp);
        approach(HMove, h, suavizacaoLerp);
        chController->Move(-forward * walkingBackSpeed * dt);
    } else if (std::fabs(h) >= 0.1f) {
        // A sideways push alone does not move the character; it only turns with the camera. The
        // run and quick turn buttons stay as the previous branch left them.
        approach(VMove, v, suavizacaoLerp);
        approach(HMove, h, suavizacaoLerp);
    } else {
        // At rest the character keeps its facing while the camera turns around it.
        velocidadeR = 0.0f;
        ShowButton(runButton, true);
        ShowButton(quickTurnButton, false);
        approach(VMove, 0.0f, 40.0f);
        approach(HMove, 0.0f, 40.0f);
    }
}

// The first press enters the aim and later ones flip ataque, with ativaMirando telling them apart.
// From rest, press one sets mira, press two flips ataque, and press three flips it back.
void PlayerController::HandleMiraChanged(bool) {
    const bool miraAtStart = mira;
    if (!ativaMirando) {
        mira = true;
        ativaMirando = true;
        miraF = false;
    } else {
        // Already aiming: this press is a fire request.
        miraF = false;
        ataque = !ataque;
        // If mira was off although ativaMirando was on, the request is recorded but the aiming
        // stance and its HUD are not put back.
        if (!miraAtStart) return;
    }

    Show(armaObject, true);
    Show(fire2UI, true);
    Show(fireFaca2UI, false);
    Show(runUI, true);
    Show(facaObject, false);
    Show(joystickUI, false);
    anim->SetBool("Mira", true);
    anim->SetBool("MiraF", false);
    // A chosen grenade hides the reload button and the laser parts.
    const bool laser = !tcArmas->granada;
    Show(recargaUI, laser);
    Show(miraLaser, laser);
    Show(miraLaser2, laser);
    Show(pontoLaser, laser);
}

// One press both takes the knife stance and flips ataqueF. Starting from false, the first press
// already makes it true, and the next Update passes the attack to the animator.
void PlayerController::HandleMiraFChanged(bool) {
    mira = false;
    ativaMirando = false;
    miraF = true;
    ataqueF = !ataqueF;
    Show(facaObject, true);
    Show(fireFaca2UI, true);
    Show(fire2UI, false);
    Show(recargaUI, false);
    Show(armaObject, false);
    Show(runUI, true);
    Show(joystickUI, false);
    anim->SetBool("Mira", false);
    anim->SetBool("MiraF", true);
}

void PlayerController::HandleAtaqueFChanged(bool) { ataqueF = !ataqueF; }

// One control with two meanings: in either aim it leaves the aim, otherwise it toggles the run. A
// press that leaves the aim therefore does not also start a run.
void PlayerController::HandleCorrerChanged(bool) {
    if (mira) {
        Show(miraLaser, false);
        Show(miraLaser2, false);
        Show(pontoLaser, false);
        Show(fire2UI, false);
        Show(recargaUI, false);
        Show(joystickUI, true);
        anim->SetBool("Mira", false);
    } else if (miraF) {
        Show(facaObject, false);
        Show(miraLaser, false);
        Show(miraLaser2, false);
        Show(pontoLaser, false);
        Show(fireFaca2UI, false);
        Show(armaObject, true);
        Show(joystickUI, true);
        anim->SetBool("MiraF", false);
        anim->SetBool("Mira", false);
    } else {
        correr = !correr;
    }
    // Cleared only after the branches above have tested them. ativaMirando has to fall too, or the
    // next aim press would count as a fire request.
    mira = false;
    miraF = false;
    ativaMirando = false;
}

// While this is set Movimento neither walks nor runs the character, but the fall and the turn
// toward the camera go on.
void PlayerController::AtivaParaMovimento() { paraMovimento = true; }

void PlayerController::DesativaParaMovimento() { paraMovimento = false; }

// ------------------------------------------------------------------ interaction

void PlayerController::OnTriggerEnter(Collider& other) {
    // Entering an item's zone only offers it: the question is written and the item's object shown,
    // and nothing is added to the ammunition here.
    auto preview = [&](const char* text, const Ref<SceneObject>& item) {
        descicaoIten->text = text;
        Show(item, true);
    };
    // The two jump zones set separate flags because HandleInteragirChanged picks a different
    // animation for each. The iron door zone only records its flag and shows no button.
    const std::string& tag = other.tag();
    if (tag == "Janelas e Cercas") {
        colidindo = true;
        ShowButton(interagirButton, true);
    } else if (tag == "Jumping Down") {
        colidindo2 = true;
        ShowButton(interagirButton, true);
    } else if (tag == "PortaFerro") {
        portaFerro = true;
    } else if (tag == "BalaPistola") {
        preview("Pegar munição de Pistola?", itenBalaPistola2);
    } else if (tag == "BalaDoze") {
        preview("Pegar munição de Espingarda?", itenBalaDoze2);
    } else if (tag == "ItenDoze") {
        preview("Pegar Espingarda?", itenDoze2);
    } else if (tag == "ItenErva") {
        preview("Pegar Erva Verde?", itenErva2);
    } else if (tag == "ItenGranada1") {
        preview("Pegar Granada Explosiva?", ItenGranada1);
    } else if (tag == "ItenGranada2") {
        preview("Pegar Granada Incendiaria?", ItenGranada2);
    } else if (tag == "ItenGranada3") {
        preview("Pegar Granada Flash?", ItenGranada3);
    }
}

// Reverses what entering did for the same tag. The item question keeps its text, which the next
// item zone overwrites.
void PlayerController::OnTriggerExit(Collider& other) {
    const std::string& tag = other.tag();
    if (tag == "Janelas e Cercas") {
        colidindo = false;
        ShowButton(interagirButton, false);
    } else if (tag == "Jumping Down") {
        colidindo2 = false;
        ShowButton(interagirButton, false);
    } else if (tag == "PortaFerro") {
        portaFerro = false;
    } else if (tag == "BalaPistola") {
        Show(itenBalaPistola2, false);
    } else if (tag == "BalaDoze") {
        Show(itenBalaDoze2, false);
    } else if (tag == "ItenDoze") {
        Show(itenDoze2, false);
    } else if (tag == "ItenErva") {
        Show(itenErva2, false);
    } else if (tag == "ItenGranada1") {
        Show(ItenGranada1, false);
    } else if (tag == "ItenGranada2") {
        Show(ItenGranada2, false);
    } else if (tag == "ItenGranada3") {
        Show(ItenGranada3, false);
    }
}

// From false, a press sets interagir and tries to jump; from true, it only clears both jump
// parameters. After a jump DesativarAnimacao puts it back to false, so the following press can
// jump again.
void PlayerController::HandleInteragirChanged(bool) {
    const bool p = interagir;
    interagir = !p;
    if (p) {
        anim->SetBool("Pular", false);
        anim->SetBool("PularB", false);
        return;
    }
    // Where both kinds of zone overlap, the window or fence jump wins.
    if (colidindo)
        anim->SetBool("Pular", true);
    else if (colidindo2)
        anim->SetBool("PularB", true);
    else
        return;  // interagir stays true: the next press only clears

    // The lock is lifted by DesativarAnimacao, started below. Any path that locks the buttons here
    // must also start that routine, or they stay unusable.
    InteractableButtonFalse();
    // A second shrink during a running jump would save the shrunken height as the original
    // and leave the character a tenth of its height for good.
    if (!pulando_) StartRoutine(Pular());
    StartRoutine(DesativarAnimacao());
}

// Shrinks the character's capsule, carries it forward for a set time and restores it. Movimento
// keeps running meanwhile, so its fall and any walking add to this motion.
Routine PlayerController::Pular() {
    // Cleared however the jump ends, also when the sequence is cut short with its object.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(pulando_);

    const float originalHeight = chController->height;
    const float originalCenterY = chController->center.y;
    // For example, a height of 1.8 centred at 0.9 becomes 0.18 centred at 0.09, and both capsules
    // have their bottom at 0.
    chController->height = 0.1f * originalHeight;
    // The bottom of the shrunken capsule stays where the bottom of the full one was.
    chController->center.y = originalCenterY + (originalHeight - 0.1f * originalHeight) * -0.5f;

    // The direction is fixed at take-off, so turning during the jump does not bend its path.
    const Vector3 jumpVector = player->transform().forward() * 2.5f;
    // The pace is 2.5 units per second whatever speed is; speed only shortens the jump. A speed of
    // 2.5 gives 1 s and 2.5 units, a speed of 5 gives 0.5 s and 1.25 units. It must be above zero
    // for the loop to end.
    const float jumpDuration = 2.5f / speed;
    float elapsed = 0.0f;
    while (elapsed < jumpDuration) {
        const float dt = Time::deltaTime();
        chController->Move(jumpVector * dt);
        elapsed += dt;
        // Gives one step per frame; without this wait the whole jump would run within a single
        // frame.
        co_await NextFrame();
    }
    chController->height = originalHeight;
    chController->center.y = originalCenterY;
}

// Ends the animation side of a jump about 0.7 s after the press. This runs on its own clock, apart
// from the movement in Pular, so a slow jump can still be moving when the buttons come back.
Routine PlayerController::DesativarAnimacao() {
    co_await EndOfFrame();
    co_await Seconds(0.7f);
    anim->SetBool("Pular", false);
    anim->SetBool("PularB", false);
    InteractableButtonTrue();
    // Without this the next press would be taken as the clearing one and would not jump.
    interagir = false;
}

// A kick needs no zone and tests no flag: each press raises the parameter, and the routine lowers
// it again.
void PlayerController::HandleChuteChanged(bool) {
    anim->SetBool("Chute", true);
    StartRoutine(DesativarAnimacao2());
}

Routine PlayerController::DesativarAnimacao2() {
    co_await EndOfFrame();
    // A short pulse, about six frames at 60 per second, so the parameter is not left on after the
    // kick has been requested.
    co_await Seconds(0.1f);
    anim->SetBool("Chute", false);
}

// This locks out the pad as well as touch, since ControlePad passes over buttons that are not
// interactable.
void PlayerController::InteractableButtonFalse() {
    for (auto& b : buttonsToManage) b->interactable = false;
}

void PlayerController::InteractableButtonTrue() {
    for (auto& b : buttonsToManage) b->interactable = true;
}

void PlayerController::DesativaItens() {
    for (auto& o : objectsToManage) o->SetActive(false);
}

// ------------------------------------------------------------------ weapon HUD

void PlayerController::TrocaArmas() {
    // The weapon HUD is rebuilt from the selection and the counts every frame, so a pickup or a
    // shot shows without any notification. If several selection flags were on, arma1 would win
    // over arma2, and arma2 over grenades.
    const ::TrocaArmas& sel = *tcArmas;
    const int c1 = municaoGN1->granadas;
    const int c2 = municaoGN2->granadas;
    const int c3 = municaoGN3->granadas;

    auto firearm = [&](const SistemaMunicao& s) {
        miraButton->interactable = true;
        // Rounds in either place count: an empty magazine with 12 in reserve is still loaded. An
        // empty gun keeps its aim button, unlike an empty grenade kind below.
        const bool loaded = s.balasNoPente != 0 || s.balasReserva != 0;
        Show(backEmptyUI, !loaded);
        Show(balasNoPenteUI, loaded);
    };
    // Any value of which outside 1 to 3 hides all three, and kindWith returns 0 for that purpose.
    auto pick = [](const Ref<SceneObject>& a, const Ref<SceneObject>& b, const Ref<SceneObject>& c, int which) {
        Show(a, which == 1);
        Show(b, which == 2);
        Show(c, which == 3);
    };

    if (sel.arma1) {
        firearm(*sistemaMunicao);
    } else if (sel.arma2) {
        firearm(*sistemaMunicao2);
    } else if (sel.granada) {
        const bool g1 = sel.granada1, g2 = sel.granada2, g3 = sel.granada3;
        // Only the chosen kind's count matters: with c1 = 0 and c2 = 3, having g2 chosen takes the
        // other branch.
        if ((c1 == 0 && g1) || (c2 == 0 && g2) || (c3 == 0 && g3)) {
            // Nothing left of the chosen kind: the aim drops, every frame.
            mira = false;
            // This leaves the aim without a run press, so the steps HandleCorrerChanged would take
            // are done here: the fire button goes, the joystick returns and the animator leaves
            // the aim.
            ativaMirando = false;
            Show(fire2UI, false);
            Show(joystickUI, true);
            anim->SetBool(miraId_, false);
            miraButton->interactable = false;
            Show(backEmptyUI, true);
            Show(balasNoPenteUI, false);
        } else {
            miraButton->interactable = true;
            Show(backEmptyUI, false);
            Show(balasNoPenteUI, true);
        }
        // The carried model needs a second grenade of the kind; the hand model only one.
        auto kindWith = [&](int atLeast) {
            if (c1 >= atLeast && g1) return 1;
            if (c2 >= atLeast && g2) return 2;
            if (c3 >= atLeast && g3) return 3;
            return 0;
        };
        // With the first kind chosen and c1 = 1, kindWith(2) gives 0 and kindWith(1) gives 1: the
        // last grenade is in the hand and none is carried. With c1 = 2 both show.
        pick(objGranada1, objGranada2, objGranada3, kindWith(2));
        pick(objHandGranada1, objHandGranada2, objHandGranada3, kindWith(1));
    }

    // These two follow the reserve alone, so rounds still in the magazine do not keep them shown.
    Show(uiMHandgun, sistemaMunicao->balasReserva > 0);
    Show(uiMshotgun, sistemaMunicao2->balasReserva > 0);
    // Each kind's display and button depend on its count, not on the selection, so they appear
    // with the first grenade and go with the last even while a gun is in use.
    Show(uiMGranada1, c1 >= 1);
    ShowButton(granada1Button, c1 >= 1);
    Show(uiMGranada2, c2 >= 1);
    ShowButton(granada2Button, c2 >= 1);
    Show(uiMGranada3, c3 >= 1);
    ShowButton(granada3Button, c3 >= 1);
}

REGISTER_COMPONENT(PlayerController);
