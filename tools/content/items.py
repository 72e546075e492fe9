"""Templates of what the player picks up, and of the crates and barrels that break."""
import json
import os

from scene import obj, comp, mesh, box, ref, local
import names as N

TRIGGER_LAYER = 2


def dialog_links():
    return dict(
        interagirButton=ref(N.INTERACT_BUTTON, "Button"),
        simButton=ref(N.YES_BUTTON, "Button"),
        naoButton=ref(N.NO_BUTTON, "Button"),
        telaPickUp=ref(N.PICKUP_SCREEN),
        todasUI=ref(N.ALL_UI),
        joystick=ref(N.JOYSTICK, "VirtualJoystick"),
        ativadorObj=ref(N.FREEZE, "AtivadorObj"),
        joystickPlayerController=ref(N.PLAYER, "PlayerController"),
    )


def glow(color):
    """The turning glow under an item, flattened over time by LuzEfeito."""
    return obj("Brilho", pos=(0, 0.05, 0), rot=(90, 0, 0), scale=(0.7, 0.7, 0.7),
               comps=[mesh("Quad", color, renderMode=2, unlit=True, emission=list(color))])


def ammo_box(name, tag, store, balas, color):
    """A box of rounds: the trigger on the box's root carries the tag the player reads."""
    return obj(name, tag=tag, layer=TRIGGER_LAYER, comps=[
        box(size=(1.6, 1.6, 1.6), center=(0, 0.6, 0), trigger=True),
        comp("CaixaDeBalas", sistemaMunicao=ref(store, "SistemaMunicao"), balas=balas,
             somPegandoBalas="recarga_pistola", audioSource=ref(N.ITEM_SOUND, "AudioSource"), **dialog_links()),
        comp("LuzEfeito", efeito=local("Brilho"), contador=0.0),
    ], children=[
        obj("Caixa", pos=(0, 0.15, 0), scale=(0.45, 0.3, 0.3), comps=[mesh("Cube", color, "planks")]),
        glow((1.0, 0.85, 0.4, 0.6)),
    ])


def pickup(name, tag, model, **fields):
    return obj(name, tag=tag, layer=TRIGGER_LAYER, comps=[
        box(size=(1.6, 1.6, 1.6), center=(0, 0.6, 0), trigger=True),
        comp("PickUp", destroyObj=local(""), somPega="menu_clique", audioSource=ref(N.ITEM_SOUND, "AudioSource"),
             vidaJogador=ref(N.PLAYER, "VidaJogador"), **dialog_links(), **fields),
        comp("LuzEfeito", efeito=local("Brilho"), itenTransform=local("Modelo"), iten3D=True),
    ], children=[model, glow((0.6, 1.0, 0.5, 0.6))])


def herb():
    return pickup("ErvaVerde", "ItenErva", obj("Modelo", pos=(0, 0.25, 0), children=[
        obj("vaso", scale=(0.25, 0.2, 0.25), comps=[mesh("Cylinder", (0.4, 0.25, 0.15, 1))]),
        obj("folhas", pos=(0, 0.25, 0), scale=(0.35, 0.3, 0.35), comps=[mesh("Sphere", (0.2, 0.6, 0.15, 1))]),
    ]), ervaVerde=True)


GRENADE_COLORS = [(0.25, 0.35, 0.2, 1), (0.7, 0.25, 0.1, 1), (0.8, 0.8, 0.85, 1)]


def grenade_pack(kind):
    return pickup(f"PacoteGranada{kind}", f"ItenGranada{kind}", obj("Modelo", pos=(0, 0.2, 0), children=[
        obj(f"g{i}", pos=((i - 1) * 0.15, 0, 0), scale=(0.12, 0.16, 0.12),
            comps=[mesh("Sphere", GRENADE_COLORS[kind - 1])]) for i in range(3)
    ]), granada=True, municaoGN=ref(N.STORE_GN[kind - 1], "MunicaoGN"))


def shotgun_pickup():
    return pickup("EspingardaPickUp", "ItenDoze", obj("Modelo", pos=(0, 0.2, 0), rot=(0, 0, 90), children=[
        obj("cano", pos=(0, 0.3, 0), scale=(0.06, 0.5, 0.06), comps=[mesh("Cylinder", (0.15, 0.15, 0.16, 1))]),
        obj("coronha", pos=(0, -0.15, 0), scale=(0.1, 0.35, 0.08), comps=[mesh("Cube", (0.35, 0.2, 0.1, 1))]),
    ]), buttonDoze=ref(N.SHOTGUN_BUTTON), dozeUI=ref(N.SHOTGUN_UI))


def breakable(name, barrel):
    """A crate or barrel on a default layer; shots and the knife find it by its tag."""
    shape = "Cylinder" if barrel else "Cube"
    color = (0.32, 0.22, 0.14, 1) if barrel else (0.45, 0.32, 0.18, 1)
    size = (0.8, 1.0, 0.8) if barrel else (0.9, 0.9, 0.9)
    flags = {"_bool_Barril": True} if barrel else {"_bool_Caixa": True}
    return obj(name, tag="Quebraveis", comps=[
        box(size=size, center=(0, size[1] / 2, 0), nav=True),
        comp("AudioSource", playOnAwake=False, spatialBlend=1),
        comp("Quebraveis", _trans_Spawn=local("Spawn"), _obj_Destruir=local("Inteiro"),
             _obj_Quebrado=local("Quebrado"), _auds_AudioSource=local("", "AudioSource"),
             _audc_Quebrando="madeira_quebra",
             _obj_GranadaExplosiva={"template": "pacote_granada1"},
             _obj_GranadaIncendiaria={"template": "pacote_granada2"},
             _obj_GranadaFlash={"template": "pacote_granada3"},
             _obj_BalaHandgun={"template": "caixa_pistola"},
             _obj_BalaShotgun={"template": "caixa_escopeta"}, **flags),
    ], children=[
        obj("Inteiro", pos=(0, size[1] / 2, 0), scale=size,
            comps=[mesh(shape, color, "planks")]),
        obj("Quebrado", active=False, children=[
            obj(f"lasca{i}", pos=((i % 3 - 1) * 0.3, 0.05, (i // 3 - 0.5) * 0.4), rot=(0, i * 47, 0),
                scale=(0.35, 0.08, 0.2), comps=[mesh("Cube", color, "planks")]) for i in range(6)
        ]),
        obj("Spawn", pos=(0, 0.05, 0.9)),
    ])


def grenade(kind):
    """A thrown grenade: a body, its model, and the effect volume enemies recognise by tag."""
    effect = {1: (1, 12.0, 1.6), 2: (0, 10.0, 1.2), 3: (2, 14.0, 1.5)}[kind]
    return obj(f"Granada{kind}", comps=[
        comp("Rigidbody", mass=0.4, useGravity=True),
        comp("SphereCollider", radius=0.08),
        comp("MeshRenderer", mesh="Sphere", color=list(GRENADE_COLORS[kind - 1])),
        # Switched off until the grenade goes off, which switches it on and so plays it: the blast
        # is heard then, not at the throw.
        comp("AudioSource", enabled=False, clip={1: "granada_explosao", 2: "fogo", 3: "flash"}[kind],
             playOnAwake=True, spatialBlend=1, maxDistance=40),
        comp("Granadas", colisorGN=local("Efeito"), efeitoGN=local("Visual"), audioSource=local("", "AudioSource"),
             velocidade=effect[1], **{f"granada{kind}": True}),
    ], scale=(0.16, 0.16, 0.16), children=[
        obj("Efeito", active=False, tag=f"Granada{kind}", layer=TRIGGER_LAYER, scale=(1, 1, 1),
            comps=[comp("SphereCollider", radius=4.0 / 0.16, isTrigger=True)]),
        # Particle sizes and light ranges are in world units: the grenade's own scale does not
        # reach them (only the effect volume's collider grows with it).
        obj("Visual", active=False, comps=[comp("ParticleEffect", kind=effect[0], size=effect[2]),
                                            comp("Light", lightType=1, color=[1, 0.7, 0.4, 1], intensity=4,
                                                 range=12)] + grenade_feel(kind),
            children=grenade_blast(kind)),
    ])


def grenade_feel(kind):
    """What the player feels of a blast: the explosive shakes the camera (less the further away),
    the flash whites the screen out."""
    if kind == 1:
        return [comp("CameraShake", strength=3.5, inner=4.0, radius=30.0, duration=0.9)]
    if kind == 3:
        return [comp("ScreenFlash", strength=1.0, inner=6.0, radius=22.0, duration=2.5)]
    return []


def grenade_blast(kind):
    """The explosive's smoke and flying debris and its first white flash, played as the blast's
    visual switches on (bursts: the whole burst in a fiftieth of a second)."""
    if kind != 1:
        return []
    return [
        obj("Fumaca", comps=[comp("ParticleEffect", kind=4, duration=1.2, rate=30, size=2.0)]),
        obj("Destrocos", comps=[comp("ParticleEffect", kind=8, duration=0.02, rate=1500, size=1.0)]),
        obj("Clarao", comps=[comp("ParticleEffect", kind=2, duration=0.02, rate=400, size=1.2)]),
    ]


# The case's items: footprint (columns, rows lying flat; the body's controller is named by it),
# the icon drawn over the cells and how far it spreads (lying flat), and the name and count its
# label shows. Probe points stand one per cell; the grab handle covers the footprint.
CASE_ITEMS = {
    "item_pistola": dict(name="Pistola", size=(3, 2), icon="icone_pistola", spread=(2.9, 1.9), nome="Pistola",
                         count=dict(armas=ref(N.STORE_HANDGUN, "SistemaMunicao"))),
    "item_escopeta": dict(name="Escopeta", size=(6, 1), icon="icone_espingarda_deitada", spread=(5.9, 0.95),
                          nome="Escopeta", count=dict(armas=ref(N.STORE_SHOTGUN, "SistemaMunicao"))),
    "item_erva": dict(name="Erva", size=(1, 2), icon="icone_erva", spread=(0.95, 0.95), nome="Erva verde",
                      count=dict(ervas=ref(N.PLAYER, "VidaJogador"))),
    "item_municao": dict(name="Municao", size=(1, 1), icon="icone_balas_pistola", spread=(0.95, 0.95),
                         nome="Balas de pistola",
                         count=dict(armas=ref(N.STORE_HANDGUN, "SistemaMunicao"), reserva=True)),
    "item_granada": dict(name="Granada", size=(1, 1), icon="icone_granada1", spread=(0.95, 0.95),
                         nome="Granada explosiva", count=dict(granadas=ref(N.STORE_GN[0], "MunicaoGN"))),
}


def case_item(name, size, icon, spread, **_label):
    """An item of the case: the body its animator turns, drawn as the item's picture lying on the
    felt (lit by the case's lamp, see-through around the object), the grab handle the finger drags,
    and the probe points. Its label is the village's (hud.py): the template names nothing outside."""
    w, h = size
    centre = ((w - 1) / 2, 0.0, (h - 1) / 2)
    return obj(name, comps=[comp("Item", tamanho_do_item=[w, h])], children=[
        obj("corpo", pos=(centre[0], 0.12, centre[2]),
            comps=[comp("Animator", controller=f"item_{w}x{h}", unscaledTime=True)], children=[
                obj("Icone", rot=(90, 0, 0), scale=(spread[0], spread[1], 1),
                    comps=[mesh("Quad", (1, 1, 1, 1), icon, renderMode=1, castShadows=False)]),
            ]),
        obj("pega", pos=(centre[0], 0.3, centre[2]), comps=[box(size=(w - 0.1, 0.2, h - 0.1)), comp("mover_item")]),
        obj("slots", children=[obj(f"p{r * w + c}", pos=(c, 0.5, r), rot=(90, 0, 0))
                               for r in range(h) for c in range(w)]),
    ])


TEMPLATES = {
    "granada1": lambda: grenade(1),
    "granada2": lambda: grenade(2),
    "granada3": lambda: grenade(3),
    "caixa_pistola": lambda: ammo_box("CaixaPistola", "BalaPistola", N.STORE_HANDGUN, 10, (0.35, 0.3, 0.15, 1)),
    "caixa_escopeta": lambda: ammo_box("CaixaEscopeta", "BalaDoze", N.STORE_SHOTGUN, 6, (0.45, 0.12, 0.1, 1)),
    "erva_verde": herb,
    "pacote_granada1": lambda: grenade_pack(1),
    "pacote_granada2": lambda: grenade_pack(2),
    "pacote_granada3": lambda: grenade_pack(3),
    "espingarda": shotgun_pickup,
    "caixote": lambda: breakable("Caixote", False),
    "barril": lambda: breakable("Barril", True),
}


for _template, _fields in CASE_ITEMS.items():
    TEMPLATES[_template] = lambda f=_fields: case_item(**f)


def write_templates(folder):
    os.makedirs(folder, exist_ok=True)
    for name, make in TEMPLATES.items():
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            json.dump({"object": make()}, f, ensure_ascii=False, indent=1)
            f.write("\n")
