"""The villagers: the first group in the square and streets, two reinforcement waves opened by the
kill count, the chainsaw enemy's scripted arrival, the kill counter and the nearest-enemy search."""
from scene import obj, comp, ref, instance, box
import names as N

# Weapon and hand of each villager, in turn: the four weapons in either hand.
WEAPONS = [("machado", "R"), ("faca", "L"), ("foice", "R"), ("tridente", "R"), ("machado", "L"),
           ("faca", "R"), ("foice", "L"), ("machado", "R"), ("faca", "R"), ("foice", "R"),
           ("tridente", "R"), ("machado", "L"), ("faca", "L"), ("foice", "R"), ("machado", "R")]


def villager(name, pos, yaw, k, persegui=False):
    weapon, hand = WEAPONS[k % len(WEAPONS)]
    if weapon == "tridente":
        hand = "R"  # the trident is held in the right hand only
    fields = {weapon: True, f"ativaBraco{hand}": True, "_persegui": persegui,
              "inimgosMortos": ref("Sistemas/Mortos", "InimigosMortos"), "somCombateOBJ": ref("Sistemas/Musica")}
    for other in ("machado", "faca", "foice", "tridente"):
        fields.setdefault(other, False)
    fields.setdefault("ativaBracoR", False)
    fields.setdefault("ativaBracoL", False)
    return instance("aldrok", name, pos=pos, rot=(0, yaw, 0), comps=[comp("Aldroks", **fields)])


FIRST_GROUP = [((-3, 0, 4), 180), ((5, 0, 3), 200), ((-6, 0, -6), 30), ((7, 0, -7), 300), ((0, 0, 12), 180)]
WAVE1 = [((-2, 0, -40), 0), ((2, 0, -41), 0), ((0, 0, -43), 0), ((-3, 0, -44), 0), ((3, 0, -45), 0)]
WAVE2 = [((26, 0, 4), 270), ((26, 0, 8), 270), ((28, 0, 6), 270), ((28, 0, 2), 270), ((30, 0, 8), 270)]


def all_names():
    names = [f"Aldroks/Grupo/Aldrok{i}" for i in range(len(FIRST_GROUP))]
    names += [f"Aldroks/Onda1/Aldrok{i}" for i in range(len(WAVE1))]
    names += [f"Aldroks/Onda2/Aldrok{i}" for i in range(len(WAVE2))]
    return names


# House C's south face (its block spans x -19.5..-12.5, z -13..-7): the brute waits in its
# doorway and the player is put on open ground to the south, facing it.
DOOR_X, DOOR_Z = -16.0, -13.0
BRUTE_MARK = (DOOR_X, 0, -14.2)
PLAYER_MARK = (DOOR_X, 0, -22.0)
# He comes for whoever is within 10 m: the trigger is a square round him a little wider than that,
# so the scene starts wherever the player comes from, before he is noticed.
TRIGGER_HALF = 10.6


def chainsaw_scene():
    """At House C's door after the first wave: the brute waits in the doorway; walking up to him
    puts the player facing the door, starts the chainsaw and lets him come; the door falls later."""
    base = "Aldroks/CenaMotosserra"
    plank = [0.25, 0.17, 0.1, 1]
    dark = [0.02, 0.015, 0.01, 1]

    def leaf(name, pos, rot, color=plank):
        return obj(name, pos=pos, rot=rot, scale=(1.4, 2.2, 0.12),
                   comps=[comp("MeshRenderer", mesh="Cube", color=color, texture="planks")])

    # In front of the house's lit window, which the door takes the place of.
    def doorway():
        return obj("Vao", pos=(DOOR_X, 1.1, DOOR_Z - 0.045), scale=(1.3, 2.1, 0.02),
                   comps=[comp("MeshRenderer", mesh="Cube", color=dark)])

    return obj("CenaMotosserra", active=False, children=[
        instance("aldrok_motoserra", "Motosserra", pos=BRUTE_MARK, rot=(0, 180, 0)),
        obj("MarcaMotosserra", pos=BRUTE_MARK),
        obj("MarcaJogador", pos=PLAYER_MARK),
        # During the scene the door stands open, swung out on its hinge.
        obj("PortaCena", active=False, children=[
            doorway(),
            obj("Dobradica", pos=(DOOR_X - 0.7, 0, DOOR_Z - 0.08), rot=(0, 100, 0), children=[
                leaf("Folha", (0.7, 1.1, 0), (0, 0, 0), [0.3, 0.2, 0.12, 1])]),
        ]),
        leaf("PortaPrincipal2", (DOOR_X, 1.1, DOOR_Z - 0.07), (0, 0, 0)),
        # At the end it lies flat in front of the doorway.
        obj("AnimacaoPorta", active=False, children=[
            doorway(), leaf("Folha", (DOOR_X, 0.07, DOOR_Z - 1.2), (90, 0, 0)),
            # The dust the falling door raises; the spent effect is removed a while after.
            obj("Poeira", pos=(DOOR_X, 0.3, DOOR_Z - 1.2), comps=[
                comp("ParticleEffect", kind=4, duration=1.5, size=1.2, tint=[0.5, 0.45, 0.38, 1]),
                comp("Timer", delay=4.0)])]),
        obj("PularJanela", active=False),
        # As he comes, a camera of its own frames him for a moment; then the player's view is back.
        obj("Enquadramento", comps=[comp(
            "EnquadraChegada", chegada=ref(f"{base}/Gatilho", "AtivarCenaMotoss"), alvo=ref(f"{base}/Motosserra"),
            camera=ref(f"{base}/Enquadramento/Camera"), camJogo=ref("Main Camera", "Camera"), hud=ref(N.ALL_UI),
            olhar=ref(f"{N.PLAYER}/CamPivot", "Cam"), joystick=ref(N.JOYSTICK, "VirtualJoystick"))],
            children=[obj("Camera", active=False, comps=[comp("Camera", depth=2, fieldOfView=50, farClipPlane=120)])]),
        obj("Gatilho", pos=(BRUTE_MARK[0], 1, BRUTE_MARK[2]), layer=2, comps=[
            box(size=(2 * TRIGGER_HALF, 2, 2 * TRIGGER_HALF), trigger=True),
            # The scene's sound: the arrival enables it.
            dict(comp("AudioSource", clip="motoserra", loop=True, spatialBlend=1, maxDistance=40), enabled=False),
            comp("AtivarCenaMotoss", aldrokMotoss=ref(f"{base}/Motosserra"),
                 PontoLocalAldrokMot=ref(f"{base}/MarcaMotosserra"), PortaCena=ref(f"{base}/PortaCena"),
                 PortaPrincip2=ref(f"{base}/PortaPrincipal2"), tolvoObj=ref(N.PLAYER),
                 # x, y, z of nothing with w taken as 10: the player faces north, at the door.
                 PontoTolvo=ref(f"{base}/MarcaJogador"), RotacTolvo=[0, 0, 0, 1],
                 PularJanela=ref(f"{base}/PularJanela"), animacPorta=ref(f"{base}/AnimacaoPorta")),
        ]),
    ])


def freeze_lists():
    """What the pick-up dialog's freeze stops besides the player: every villager of the first group
    and both waves, and the chainsaw enemy (entries not yet active are frozen and resumed too)."""
    return dict(_animators=[ref(n, "Animator") for n in all_names()],
                _animatorsM=[ref("Aldroks/CenaMotosserra/Motosserra", "Animator")])


def closing_trigger():
    """Opened at 15 kills: the closing scene."""
    return obj("CenaFinal", active=False, comps=[
        comp("GlobalEventTrigger", _onStart=True, _changeScene=True, _nextSceneName="Fim")])


def build():
    group = obj("Grupo", children=[villager(f"Aldrok{i}", p, y, i, persegui=(i == 4))
                                   for i, (p, y) in enumerate(FIRST_GROUP)])
    wave1 = obj("Onda1", active=False, children=[villager(f"Aldrok{i}", p, y, 5 + i)
                                                 for i, (p, y) in enumerate(WAVE1)])
    wave2 = obj("Onda2", active=False, children=[villager(f"Aldrok{i}", p, y, 10 + i)
                                                 for i, (p, y) in enumerate(WAVE2)])
    return [obj("Aldroks", children=[group, wave1, wave2, chainsaw_scene(), closing_trigger()])]


def systems():
    """The kill counter and the nearest-enemy search, under "Sistemas"."""
    return [
        obj("Mortos", comps=[comp(
            "InimigosMortos", ativaSpawn=ref("Aldroks/Onda1"), ativaSpawn2=ref("Aldroks/Onda2"),
            ativaCenaSpawn=ref("Aldroks/CenaMotosserra"), ativaCenaSino=ref("Aldroks/CenaFinal"),
            somCombateOBJ=ref("Sistemas/Musica"), inimigosMortos=ref(f"{N.ALL_UI}/Mortos", "Text"),
            aldroksRestantes=[ref(n) for n in all_names()])]),
        obj("DistanciaInimigos", comps=[comp(
            "DistanciaInimigos", jogador=ref(N.PLAYER), mascaraInimigos=1 << 9,
            chuteButton=ref(f"{N.ALL_UI}/BotaoChute", "Button"))]),
    ]
