#pragma once
// The player character: joystick movement, action state (aim, knife, run), interaction
// triggers, the window jump, the kick, and the weapon HUD.
//
// Scene data: on the "Player"-tagged object beside its CharacterController, Animator and
// TrocaArmas (found on creation, as is the scene's first VirtualJoystick); every other link
// by its field name. tests/player/fixtures/jogador.scene.json wires a whole player: this
// controller, VidaJogador, Escada and PlayerAudio on the body, Cam on the camera pivot, and a
// FollowCamera placed after the pivot.
#include <vector>

#include "platform/Animator.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class SistemaMunicao;
class MunicaoGN;
class TrocaArmas;
class CharacterController;
class Collider;

class PlayerController final : public Behaviour {
public:
    PlayerController();
    ~PlayerController() override;

    // ---- scene data (private in the design; public here so scenes and tests can set them)
    Ref<SistemaMunicao> sistemaMunicao;   // handgun store
    Ref<SistemaMunicao> sistemaMunicao2;  // shotgun store
    Ref<MunicaoGN> municaoGN1, municaoGN2, municaoGN3;
    Ref<SceneObject> targetCam;  // the camera pivot; the character turns toward its yaw
    Ref<Text> descicaoIten;      // description line of the pick-up dialog
    float walkingSpeed = 2.0f;
    float walkingBackSpeed = 2.5f;
    float runningSpeed = 4.0f;
    float speed = 5.0f;  // the window jump lasts 2.5 / speed seconds
    float suavizacaoLerp = 10.0f;

    bool colidindo = false;   // inside "Janelas e Cercas"
    bool colidindo2 = false;  // inside "Jumping Down"
    bool portaFerro = false;  // inside "PortaFerro"
    bool andando = false;
    bool ativaMirando = false;  // aim entered with the aim control: the next aim press fires
    bool mirando = false;       // mira or miraF as of this frame's movement step

    Ref<Button> interagirButton, runButton, quickTurnButton, miraButton;
    Ref<Button> granada1Button, granada2Button, granada3Button;
    Ref<SceneObject> itenBalaPistola2, itenBalaDoze2, itenDoze2, itenErva2, ItenGranada1, ItenGranada2, ItenGranada3;
    Ref<SceneObject> objGranada1, objGranada2, objGranada3;
    Ref<SceneObject> objHandGranada1, objHandGranada2, objHandGranada3;
    Ref<SceneObject> uiMGranada1, uiMGranada2, uiMGranada3;
    Ref<SceneObject> uiMHandgun, uiMshotgun;
    Ref<SceneObject> miraLaser, miraLaser2, pontoLaser;
    Ref<SceneObject> fireUI, fire2UI, facaUI, recargaUI, backEmptyUI, balasNoPenteUI;
    Ref<SceneObject> facaObject, fireFacaUI, fireFaca2UI, miraUI, runUI, joystickUI, armaObject;
    Ref<SceneObject> efeitoButtonRun, efeitoButtonMira, efeitoButtonMiraF;  // private, scene data
    Vector3 moveDirection{};
    std::vector<Ref<SceneObject>> objectsToManage;  // hidden together by DesativaItens
    std::vector<Ref<Button>> buttonsToManage;       // locked together during jumps and reloads

    // ---- shared action state of the player character
    static inline bool paraMovimento = false;  // movement stopped by the scene
    static inline bool mira = false;           // aiming a firearm or grenade
    static inline bool miraF = false;          // aiming the knife
    static inline bool ataque = false;         // a fire request is pending
    static inline bool ataqueF = false;        // knife attack on
    static inline bool recarga = false;
    static inline bool correr = false;     // running
    static inline bool interagir = false;  // an interaction press is being handled
    static inline bool chute = false;
    static inline bool rotaciona = false;
    static inline float horizontalMove = 0.0f;  // joystick axes this frame, [-1, 1]
    static inline float verticalMove = 0.0f;
    // A new life: the action flags above start over, as in the program's first scene. Run when a
    // scene with the player loads (a restart too), so no aim, run or stop outlives the life it
    // belonged to; with it goes the beheading mark of the chainsaw (Motoserra.colidindo). What the
    // rules carry on purpose (the holder's counts, settings, the camera's angles) stays.
    static void ComecarVida();

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Input hub handlers: each is a press; the value carried is ignored.
    void HandleMiraChanged(bool newValue);
    void HandleMiraFChanged(bool newValue);
    void HandleAtaqueFChanged(bool newValue);
    void HandleCorrerChanged(bool newValue);
    void HandleInteragirChanged(bool newValue);
    void HandleChuteChanged(bool newValue);

    void AtivaParaMovimento();
    void DesativaParaMovimento();
    // Locks / unlocks every button of buttonsToManage (jump, reload).
    void InteractableButtonFalse();
    void InteractableButtonTrue();
    // Hides every object of objectsToManage (after a confirmed pick-up).
    void DesativaItens();

private:
    friend struct PlayerTestAccess;
    void Find();
    void Movimento();
    void TrocaArmas();  // the weapon HUD step
    Routine Pular();
    Routine DesativarAnimacao();
    Routine DesativarAnimacao2();

    Ref<::TrocaArmas> tcArmas;
    Ref<CharacterController> chController;
    Ref<VirtualJoystick> fxJoystick;
    Ref<SceneObject> player;
    Ref<Animator> anim;
    int HMove;
    int VMove;
    float velocidadeR = 0.0f;  // turning rate toward the camera yaw; used on the next frame
    bool pulando_ = false;     // a window jump is running
    int ataqueFId_;            // "AtaqueF" and "Mira" are written every frame: ids, not names
    int miraId_;
};
