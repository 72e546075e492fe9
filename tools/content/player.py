"""The player character: the figure, its mover and behaviours, weapons in the hand, the laser
sight, the damage volumes, the camera pivot and the follow camera."""
from scene import obj, comp, mesh, box, ref
import names as N

P = N.PLAYER
TRIGGER_LAYER = 2
UI = N.ALL_UI
GUN_METAL = (0.12, 0.12, 0.13, 1)


def trigger(name, pos, size, tag, active=None, extra=None):
    return obj(name, pos=pos, tag=tag, layer=TRIGGER_LAYER, active=active,
               comps=[box(size=size, trigger=True)] + (extra or []))


def helper_body():
    return comp("Rigidbody", isKinematic=True, useGravity=False)


# The figure: one skinned body over the rig's joints, its head apart so it can be lost alone.
# The rig dresses them in the outfit picked in the menu (RoupaJogador) and binds them to the
# joints; they are declared here so the freeze can hide them.
FIGURE = {"": "Figura", "Head": "HeadMesh"}


def body_part():
    return comp("SkinnedMeshRenderer", texture="cloth")


def figure():
    return [obj("Figura", comps=[body_part()]), obj("Head", children=[obj("HeadMesh", comps=[body_part()])])]


def skins():
    """The SkinnedMeshRenderers of the figure, for the world freeze."""
    return [ref("/".join(p for p in (P, joint, name) if p), "SkinnedMeshRenderer") for joint, name in FIGURE.items()]


def sound(name, **fields):
    return obj(name, comps=[comp("AudioSource", playOnAwake=False, **fields)])


def hand_models():
    """What the right hand holds; the weapon switcher shows one at a time."""
    return obj("GripR", children=[
        obj("Pistola", active=False, children=[
            obj("corpo", pos=(0, 0.02, 0.08), scale=(0.05, 0.1, 0.2), comps=[mesh("Cube", GUN_METAL, "metal")]),
            # The weapon switcher seats the laser 1.96 along the mount's x, turned 90 degrees: the
            # mount is turned back and scaled so that lands at the muzzle, along the barrel.
            obj("Boca", pos=(0, 0.05, 0.102), rot=(0, -90, 0), scale=(0.05, 0.05, 0.05)),
        ]),
        obj("Escopeta", active=False, children=[
            obj("cano", pos=(0, 0.03, 0.3), rot=(90, 0, 0), scale=(0.05, 0.35, 0.05),
                comps=[mesh("Cylinder", GUN_METAL, "metal")]),
            obj("coronha", pos=(0, -0.02, -0.05), scale=(0.06, 0.1, 0.3), comps=[mesh("Cube", (0.35, 0.2, 0.1, 1))]),
            # The laser sits on this mount turned 90 degrees about x; the mount turns it back.
            obj("Boca", pos=(0, 0.05, 0.65), rot=(-90, 0, 0)),
        ]),
        obj("Faca", active=False, children=[
            obj("lamina", pos=(0, 0, 0.15), scale=(0.02, 0.05, 0.22), comps=[mesh("Cube", (0.75, 0.75, 0.8, 1), "metal")]),
            # The knife's damage volume, switched on by the knife animation's events.
            obj("FacaTolvo", pos=(0, 0, 0.25), tag="FacaTolvo", layer=TRIGGER_LAYER, active=False,
                comps=[box(size=(0.3, 0.3, 0.6), trigger=True), comp("Rigidbody", isKinematic=True, useGravity=False),
                       comp("DanoFaca", audioSource=ref(f"{P}/Sons/Faca", "AudioSource"))]),
        ]),
        obj("GranadaMao1", active=False, comps=[mesh("Sphere", (0.25, 0.35, 0.2, 1))], scale=(0.1, 0.12, 0.1)),
        obj("GranadaMao2", active=False, comps=[mesh("Sphere", (0.7, 0.25, 0.1, 1))], scale=(0.1, 0.12, 0.1)),
        obj("GranadaMao3", active=False, comps=[mesh("Sphere", (0.85, 0.85, 0.9, 1))], scale=(0.1, 0.12, 0.1)),
    ])


def laser():
    """The laser sight: its beam measures how far every shot reaches."""
    return [
        obj("Laser", pos=(0.25, 1.35, 0.5), active=False, comps=[
            comp("LineRenderer", startWidth=0.012, endWidth=0.012, color=[1, 0.1, 0.05, 1], unlit=True,
                 startColor=[1, 0.1, 0.05, 0.9], endColor=[1, 0.1, 0.05, 0.5]),
            comp("Laser", lineRenderer=ref(f"{P}/Laser", "LineRenderer"),
                 pontoLaser=ref(f"{P}/PontoLaser")),
        ]),
        obj("LaserBrilho", pos=(0.25, 1.35, 0.5), active=False),
        obj("PontoLaser", active=False, scale=(0.05, 0.05, 0.05),
            comps=[mesh("Sphere", (1, 0.1, 0.05, 1), unlit=True, emission=[1, 0.1, 0.05, 1])]),
    ]


def player_controller():
    return comp(
        "PlayerController",
        sistemaMunicao=ref(N.STORE_HANDGUN, "SistemaMunicao"), sistemaMunicao2=ref(N.STORE_SHOTGUN, "SistemaMunicao"),
        municaoGN1=ref(N.STORE_GN[0], "MunicaoGN"), municaoGN2=ref(N.STORE_GN[1], "MunicaoGN"),
        municaoGN3=ref(N.STORE_GN[2], "MunicaoGN"),
        targetCam=ref(f"{P}/CamPivot"), descicaoIten=ref(f"{N.PICKUP_SCREEN}/Descricao", "Text"),
        interagirButton=ref(N.INTERACT_BUTTON, "Button"), runButton=ref(f"{UI}/BotaoCorrer", "Button"),
        quickTurnButton=ref(f"{UI}/BotaoQuickTurn", "Button"), miraButton=ref(f"{UI}/BotaoMira", "Button"),
        granada1Button=ref(f"{UI}/Armas/BotaoGranada1", "Button"),
        granada2Button=ref(f"{UI}/Armas/BotaoGranada2", "Button"),
        granada3Button=ref(f"{UI}/Armas/BotaoGranada3", "Button"),
        **{k: ref(f"{N.PICKUP_SCREEN}/Previas/{k}") for k in
           ["itenBalaPistola2", "itenBalaDoze2", "itenDoze2", "itenErva2", "ItenGranada1", "ItenGranada2",
            "ItenGranada3"]},
        objGranada1=ref(f"{P}/Cinto/Granada1"), objGranada2=ref(f"{P}/Cinto/Granada2"),
        objGranada3=ref(f"{P}/Cinto/Granada3"),
        objHandGranada1=ref(f"{P}/GripR/GranadaMao1"), objHandGranada2=ref(f"{P}/GripR/GranadaMao2"),
        objHandGranada3=ref(f"{P}/GripR/GranadaMao3"),
        uiMGranada1=ref(f"{UI}/Armas/FundoGranada/MarcaGranada1"), uiMGranada2=ref(f"{UI}/Armas/FundoGranada/MarcaGranada2"),
        uiMGranada3=ref(f"{UI}/Armas/FundoGranada/MarcaGranada3"), uiMHandgun=ref(f"{UI}/Armas/FundoPistola/MarcaPistola"),
        uiMshotgun=ref(f"{UI}/Armas/FundoEscopeta/MarcaEscopeta"),
        miraLaser=ref(f"{P}/Laser"), miraLaser2=ref(f"{P}/LaserBrilho"), pontoLaser=ref(f"{P}/PontoLaser"),
        fireUI=ref(f"{UI}/BotaoFogo"), fire2UI=ref(f"{UI}/BotaoFogo"), facaUI=ref(f"{UI}/BotaoFaca"),
        recargaUI=ref(f"{UI}/BotaoRecarga"), backEmptyUI=ref(f"{UI}/Contadores/SemMunicao"),
        balasNoPenteUI=ref(f"{UI}/Contadores/Pente"), facaObject=ref(f"{P}/GripR/Faca"),
        fireFacaUI=ref(f"{UI}/BotaoFacaAtaque"), fireFaca2UI=ref(f"{UI}/BotaoFacaAtaque"),
        miraUI=ref(f"{UI}/BotaoMira"), runUI=ref(f"{UI}/BotaoCorrer"), joystickUI=ref(N.JOYSTICK),
        armaObject=ref(f"{P}/GripR/Pistola"),
        efeitoButtonRun=ref(f"{UI}/EfeitoCorrer"), efeitoButtonMira=ref(f"{UI}/EfeitoMira"),
        efeitoButtonMiraF=ref(f"{UI}/EfeitoMiraF"),
        objectsToManage=[ref(f"{N.PICKUP_SCREEN}/Previas/{k}") for k in
                         ["itenBalaPistola2", "itenBalaDoze2", "itenDoze2", "itenErva2", "ItenGranada1",
                          "ItenGranada2", "ItenGranada3"]],
        buttonsToManage=[ref(f"{UI}/{b}", "Button") for b in
                         ["BotaoMira", "BotaoFogo", "BotaoFaca", "BotaoFacaAtaque", "BotaoCorrer", "BotaoRecarga",
                          "BotaoInteragir", "Armas/BotaoPistola", "Armas/BotaoEscopeta"]],
    )


def health():
    s = f"{P}/Sons"
    return comp(
        "VidaJogador", vidaMaxima=100, ervaVerdeText=ref(f"{UI}/Vida/ErvaReserva", "Text"),
        audioSource=ref(f"{s}/Dano", "AudioSource"), audioSource2=ref(f"{s}/Morte", "AudioSource"),
        audioSource3=ref(f"{s}/Grito", "AudioSource"), audioSource4=ref(f"{s}/Cabeca", "AudioSource"),
        audioSource5=ref(f"{s}/Faca", "AudioSource"), audioSource6=ref(f"{s}/Armas", "AudioSource"),
        audioSource7=ref(f"{s}/Chute", "AudioSource"),
        somDano="dano_jogador", somMorrendo="morte_jogador", somMorrendoMotoserra="aldeao_grito",
        somCabecaCortada="cabeca_cortada", somFaca="faca", somTiro="tiro_pistola", somTiroShotgun="tiro_escopeta",
        somChute="chute", somChutePortaM="porta_abre", somChutePortaF="porta_quebra",
        barraDeVida=ref(f"{UI}/Vida/BarraVida", "Image"), backVidaAv=ref(f"{UI}/Vida/BackVidaAv", "Image"),
        animator=ref(P, "Animator"), todasUI=ref(UI), telaGameOverVideo=ref("HUD/GameOver"),
        restartButtonUI=ref("HUD/GameOver/Reiniciar", "Button"), backVidaAvUI=ref(f"{UI}/Vida/BackVidaAv"),
        ervaUI=ref(f"{UI}/Vida/BotaoErva"), ervaReservaUI=ref(f"{UI}/Vida/ErvaReserva"),
        _headTolvo1=ref(f"{P}/Head/HeadMesh", "SkinnedMeshRenderer"),
        _headTolvo2=ref(f"{P}/Head/HeadMesh", "SkinnedMeshRenderer"),
        _headTolvoMafia=ref(f"{P}/Cabecas/Mafia"), _headTolvoNormal=ref(f"{P}/Cabecas/Normal"),
        _neckTolvo=ref(f"{P}/Cabecas/Pescoco"), _neckBloodFx=ref(f"{P}/Cabecas/Sangue"),
        colisorPe=ref(f"{P}/Chute"), colisorFaca=ref(f"{P}/GripR/Faca/FacaTolvo"),
        cam=ref("CineCam"), characterController=ref(P, "CharacterController"),
        cameraRotation=ref("Main Camera", "CameraRotation"), joystickPlayerController=ref(P, "PlayerController"),
    )


def weapon_switcher():
    return comp(
        "TrocaArmas", laser=ref(f"{P}/Laser"), handgunLaser=ref(f"{P}/GripR/Pistola/Boca"),
        shotgunLaser=ref(f"{P}/GripR/Escopeta/Boca"), audioSource=ref(f"{P}/Sons/Armas", "AudioSource"),
        somAquipaArma="troca_arma", handGun=ref(f"{UI}/Armas/BotaoPistola", "Button"),
        shotGun=ref(f"{UI}/Armas/BotaoEscopeta", "Button"),
        _btn_Granada1=ref(f"{UI}/Armas/BotaoGranada1", "Button"),
        _btn_Granada2=ref(f"{UI}/Armas/BotaoGranada2", "Button"),
        _btn_Granada3=ref(f"{UI}/Armas/BotaoGranada3", "Button"),
        recargaButton=ref(f"{UI}/BotaoRecarga", "Button"),
        objGranada1=ref(f"{P}/GripR/GranadaMao1"), objGranada2=ref(f"{P}/GripR/GranadaMao2"),
        objGranada3=ref(f"{P}/GripR/GranadaMao3"), objHandgun=ref(f"{P}/GripR/Pistola"),
        objShotgun=ref(f"{P}/GripR/Escopeta"),
        granada1EUI=ref(f"{UI}/Armas/FundoGranada/MarcaGranada1"), granada2EUI=ref(f"{UI}/Armas/FundoGranada/MarcaGranada2"),
        granada3EUI=ref(f"{UI}/Armas/FundoGranada/MarcaGranada3"), handgunUI=ref(f"{UI}/Armas/FundoPistola/MarcaPistola"),
        shotgunUI=ref(f"{UI}/Armas/FundoEscopeta/MarcaEscopeta"), granadaBack=ref(f"{UI}/Armas/FundoGranada"),
        pistolaBack=ref(f"{UI}/Armas/FundoPistola"), shotgunBack=ref(f"{UI}/Armas/FundoEscopeta"),
        animator=ref(P, "Animator"), vidaJogador=ref(P, "VidaJogador"), arma1=True,
    )


def firing():
    return comp(
        "TiroSystem", animator=ref(P, "Animator"), somSemMunicao="sem_municao",
        projetilPrefab3={"template": "granada1"}, projetilPrefab4={"template": "granada2"},
        projetilPrefab5={"template": "granada3"},
        pontoTiroAR=ref(f"{P}/Laser"), pontoTiroGN=ref(f"{P}/CamPivot/MiraGN/PontoGN"),
        sistemaMunicao=ref(N.STORE_HANDGUN, "SistemaMunicao"), sistemaMunicao2=ref(N.STORE_SHOTGUN, "SistemaMunicao"),
        municaoGN1=ref(N.STORE_GN[0], "MunicaoGN"), municaoGN2=ref(N.STORE_GN[1], "MunicaoGN"),
        municaoGN3=ref(N.STORE_GN[2], "MunicaoGN"), audioSource=ref(f"{P}/Sons/Armas", "AudioSource"),
        somRecargaHandgun="recarga_pistola", somRecargaShotgun="recarga_escopeta", trocaArmas=ref(P, "TrocaArmas"),
        jpc=ref(P, "PlayerController"),
    )


def camera_pivot():
    return obj("CamPivot", pos=(0, 1.55, 0), comps=[comp(
        "Cam", anim=ref(P, "Animator"), moveJoystick=ref(N.JOYSTICK, "VirtualJoystick"),
        cineCam=ref("CineCam", "FollowCamera"), trocaArmas=ref(P, "TrocaArmas"),
        joystick=ref(N.JOYSTICK, "VirtualJoystick"), jpc=ref(P, "PlayerController"), target=ref(f"{P}/CamPivot"),
        player=ref(P), spine=ref(f"{P}/Spine"), miraGN=ref(f"{P}/CamPivot/MiraGN"),
        colisorFaca=ref(f"{P}/GripR/Faca/FacaTolvo", "BoxCollider"), _MinX=-40, _MaxX=50,
        _withoutAimShoulderOffset=[0.5, -0.2, 0], _aimWeaponShoulderOffset=[0.7, -0.35, 0.9],
        _aimKnifeShoulderOffset=[0.6, -0.3, 0.6], _aimGranadeShoulderOffset=[0.7, -0.2, 0.4])],
        children=[obj("MiraGN", children=[obj("PontoGN", pos=(0.3, 0, 0.6))])])


def build(pos=(0, 0, -36), yaw=0.0):
    tolvo = obj(P, pos=pos, rot=(0, yaw, 0), tag="Player", layer=TRIGGER_LAYER, comps=[
        comp("CharacterController", height=1.8, radius=0.35, center=[0, 0.9, 0], stepOffset=0.35),
        comp("Animator", controller="tolvo"),
        comp("Rig", kind="humanoid", height=1.8, look="outfit", separateHead=True),
        comp("RoupaJogador"),
        comp("AudioSource", playOnAwake=False, volume=0.6),
        weapon_switcher(), player_controller(), health(), firing(),
        comp("PlayerAudio", grassSteps=["passo_grama"], floorSteps=["passo_chao"], currentList=["passo_grama"],
             objSomAmbiente=ref("Sistemas/Vento")),
        comp("Escada", chc=ref(P, "CharacterController"), btnObj=ref(f"{UI}/BotaoEscada")),
    ], children=[
        obj("Spine"),
    ] + figure() + [
        hand_models(),
        obj("Cinto", pos=(0.2, 0.95, 0.05), children=[
            obj(f"Granada{k}", pos=(0, 0, 0.06 * k), active=False, scale=(0.08, 0.1, 0.08),
                comps=[mesh("Sphere", c)]) for k, c in
            [(1, (0.25, 0.35, 0.2, 1)), (2, (0.7, 0.25, 0.1, 1)), (3, (0.85, 0.85, 0.9, 1))]]),
        obj("Cabecas", children=[
            obj("Normal", active=False, scale=(0.22, 0.26, 0.24), comps=[mesh("Sphere", (0.8, 0.62, 0.5, 1), "skin")]),
            obj("Mafia", active=False, scale=(0.22, 0.26, 0.24), comps=[mesh("Sphere", (0.7, 0.55, 0.45, 1), "skin")]),
            obj("Pescoco", pos=(0, 1.55, 0), active=False, scale=(0.1, 0.05, 0.1),
                comps=[mesh("Cylinder", (0.5, 0.05, 0.03, 1))]),
            obj("Sangue", pos=(0, 1.6, 0), active=False, comps=[comp("ParticleEffect", kind=3, loop=True)]),
        ]),
        # The helper volumes carry a kinematic body of their own: what they meet is told to them
        # and to the other side, not to the character's behaviours, whose prompts and flags
        # follow the mover's own capsule (a kick area 1 m ahead must not open a window jump).
        trigger("MarcadorJanela", (0, 1.0, 0), (0.3, 0.3, 0.3), "player_point_janela", extra=[helper_body()]),
        trigger("Chute", (0, 0.6, 0.6), (0.5, 0.6, 0.6), "Chute", active=False, extra=[helper_body()]),
        trigger("AreaChute", (0, 0.9, 1.0), (1.2, 1.8, 1.4), "AreaChute", extra=[helper_body()]),
        trigger("SomAtras", (0, 0.9, -1.6), (2.5, 1.8, 2.0), "SomAtras", extra=[helper_body()]),
        camera_pivot(),
        obj("Sons", children=[sound("Dano"), sound("Morte"), sound("Grito"), sound("Cabeca"), sound("Faca"),
                              sound("Armas"), sound("Chute")]),
    ] + laser())
    cine = obj("CineCam", comps=[comp("FollowCamera", follow=ref(f"{P}/CamPivot"), camera=ref("Main Camera", "Camera"),
                                      shoulderOffset=[0.5, -0.2, 0], cameraDistance=2.4, fieldOfView=55)])
    camera = obj("Main Camera", pos=(pos[0], pos[1] + 2, pos[2] - 3), tag="MainCamera", comps=[
        comp("Camera", fieldOfView=55, farClipPlane=120),
        comp("CameraRotation", target=ref(P)),
        # The ear of the village: distance and side are heard from where the player looks.
        comp("AudioListener"),
    ])
    return [tolvo, cine, camera]
