"""The two houses the player goes into, with their doors, window, ladder and loft."""
from scene import obj, comp, mesh, box, ref, solid_block
from village import wall_x, wall_z, roof, PLASTER, WOOD, DARK_WOOD, WALL_H, T
import names as N

TRIGGER_LAYER = 2  # what shots and the laser pass through
DOOR_ZONE_BODY = comp("Rigidbody", isKinematic=True, useGravity=False)
# The lintel over a doorway: the mover stands 1.8 m on a house's floor and lifts by its 0.35 m
# step offset (and its skin) as it walks, so a lower lintel holds it in the doorway.
DOOR_TOP = 2.5
# Centre x, z, width, depth and the height under the roof of the two houses.
HOUSE_A = (-14.0, 6.0, 8.0, 10.0, 2 * WALL_H)
HOUSE_B = (14.0, 6.0, 8.0, 8.0, WALL_H)


def interiors():
    """The houses' rooms as corner pairs for the renderer, which gives them less of the night's
    ambient light. A box runs to the walls' middles: the inner faces are in, the outer ones out."""
    out = []
    for cx, cz, w, d, h in (HOUSE_A, HOUSE_B):
        out += [[cx - w / 2, -0.2, cz - d / 2], [cx + w / 2, h + 0.05, cz + d / 2]]
    return out


def zone(name, pos, size, tag=None, comps=None, rot=None):
    """A trigger volume on the layer queries pass through."""
    return obj(name, pos=pos, rot=rot, scale=size, tag=tag, layer=TRIGGER_LAYER,
               comps=[box(trigger=True)] + (comps or []))


def hinged_door(parent, name, hinge, facing_y, open_y, width=1.4, base_y=0.0, side=1.0):
    """A wooden door kicked open from outside. `hinge` is the hinge point; the leaf extends along
    the local +z; `facing_y` is the yaw the player faces while kicking it."""
    path = f"{parent}/{name}"
    leaf = obj("Folha", pos=hinge, rot=(0, base_y, 0), children=[
        obj("tabua", pos=(0, 1.05, width / 2), scale=(0.12, 2.1, width),
            comps=[mesh("Cube", WOOD, "planks", (1, 2)), box()]),
    ])
    hx, hy, hz = hinge
    mid = hz + width / 2 if base_y == 0 else hz - width / 2
    door = obj(name, children=[
        leaf,
        # Door zones carry a still kinematic body: they hear the door markers of the player and
        # the villagers, which then need none of their own.
        zone("Saida", (hx, 1.2, mid), (4.0, 2.4, 3.2), comps=[comp("PortaExit"), DOOR_ZONE_BODY]),
        obj("Ponto", pos=(hx + 1.1 * side, 0, mid)),
        zone("Volume", (hx + 1.0 * side, 1.0, mid), (1.6, 2.0, 2.0), comps=[comp(
            "AbrirPortas",
            portaExit=ref(f"{path}/Saida", "PortaExit"),
            Ponto=ref(f"{path}/Ponto"),
            ButaoPorta=ref(N.KICK_DOOR_BUTTON, "Button"),
            Tolvo_Obj=ref(N.PLAYER),
            animator=ref(N.PLAYER, "Animator"),
            Porta_obj=ref(f"{path}/Folha"),
            frentePorta=[0, facing_y, 0],
            AberturaPorta=[0, base_y + open_y, 0],
            RotacZero=[0, base_y, 0],
        ), DOOR_ZONE_BODY]),
    ])
    return door


def breakable_door(parent, name, pos, rot_y, width=1.4):
    """A barricaded door of planks: pieces break on their second hit, four bring it down."""
    path = f"{parent}/{name}"
    pieces = []
    for i in range(5):
        y = 0.25 + i * 0.42
        pieces.append(obj(f"Pedaco{i}", pos=(0, y, 0), scale=(width, 0.38, 0.1), tag="Quebraveis",
                          comps=[mesh("Cube", DARK_WOOD, "planks", (2, 0.5)), box(),
                                 comp("PedacosPorta", AnimacaoPortaCrash=ref(f"{path}/Crash"),
                                      AudioDano=ref(f"{path}/Som", "AudioSource")),
                                 # Shots and the knife hand their hits to what carries Quebraveis;
                                 # neither crate nor barrel, it passes them to the piece's count.
                                 comp("Quebraveis")]))
    main = obj("Principal", pos=(0, 0, 0), tag="Quebraveis", children=[
        obj("frame", pos=(0, 1.1, 0), scale=(width + 0.2, 2.2, 0.06), comps=[mesh("Cube", WOOD, "planks")]),
    ] + pieces, comps=[comp("Pedacos_quebrados"),
                       comp("PedacosPorta", PartePrincipal=True, AnimacaoPortaCrash=ref(f"{path}/Crash"),
                            AudioDano=ref(f"{path}/Som", "AudioSource"))])
    # Hidden until the door falls (the pieces hide it on their first frame as well), so its dust
    # plays from the fall on.
    crash = obj("Crash", active=False, children=[
        obj(f"lasca{i}", pos=((i - 2) * 0.3, 0.1, 0.4), rot=(0, i * 37, 80), scale=(0.3, 0.1, 0.9),
            comps=[mesh("Cube", DARK_WOOD, "planks")]) for i in range(5)
    ] + [
        # A short burst of dust and splinters as the planks come down, gone 0.6 s later.
        obj("Poeira", pos=(0, 1.0, 0.3), comps=[
            comp("ParticleEffect", kind=4, duration=0.5, size=0.6, tint=[0.55, 0.45, 0.32, 1]),
            comp("animacao")]),
    ], comps=[comp("PortaAnimacao", PortaInteira=ref(path))])
    return obj(name, pos=pos, rot=(0, rot_y, 0), children=[
        main, crash,
        obj("Som", comps=[comp("AudioSource", clip="madeira_quebra", playOnAwake=False, spatialBlend=1)]),
    ])


def sill(x0, x1, z, h=1.0, gap=0.6):
    """A window sill whose collider leaves a gap at the floor: the window jump shrinks the mover
    to its feet (and lifts it by its step offset), and the shrunken mover passes under it while a
    standing one cannot."""
    block = wall_x("Peitoril", x0, x1, z, h=h)
    collider = next(c for c in block["components"] if c["type"] == "BoxCollider")
    collider["size"][1] = (h - gap) / h
    collider["center"][1] = gap / h / 2
    return block


def house_a():
    """Two floors: a kicked door facing the square (east), a window north, a ladder to the loft,
    a ledge to jump down from."""
    cx, cz, w, d, _ = HOUSE_A
    x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
    door_z0, door_w = cz - 0.7, 1.4
    win_x0, win_x1 = cx - 0.8, cx + 0.8
    walls = [
        wall_x("ParedeSul", x0, x1, z0),
        wall_x("ParedeNorteA", x0, win_x0, z1), wall_x("ParedeNorteB", win_x1, x1, z1),
        sill(win_x0, win_x1, z1),
        wall_x("Verga", win_x0, win_x1, z1, h=WALL_H - 2.2, y0=2.2),
        wall_z("ParedeOeste", z0, z1, x0),
        wall_z("ParedeLesteA", z0, door_z0, x1), wall_z("ParedeLesteB", door_z0 + door_w, z1, x1),
        wall_z("VergaPorta", door_z0, door_z0 + door_w, x1, h=WALL_H - DOOR_TOP, y0=DOOR_TOP),
        # Upper floor walls.
        wall_x("ParedeSul2", x0, x1, z0, y0=WALL_H), wall_x("ParedeNorte2", x0, x1, z1, y0=WALL_H),
        wall_z("ParedeOeste2", z0, z1, x0, y0=WALL_H), wall_z("ParedeLeste2", z0, z1, x1, y0=WALL_H, h=1.1),
    ]
    floor = obj("Assoalho", pos=(cx, 0.02, cz), scale=(w - 0.3, 0.04, d - 0.3), tag="Floor",
                comps=[mesh("Cube", (0.3, 0.2, 0.12, 1), "planks", (4, 5)), box(nav=True)])
    # The loft covers the east half at 3 m; the ladder climbs towards +x onto it.
    loft = obj("Sotao", pos=(cx + w / 4, WALL_H - 0.1, cz), scale=(w / 2 - 0.3, 0.2, d - 0.3), tag="Floor",
               comps=[mesh("Cube", (0.3, 0.2, 0.12, 1), "planks", (2, 5)), box(nav=True)])
    # The board along the rungs meets the loft's edge at the loft's floor, so the climber comes
    # up beside the edge and the climb's push along +x carries him onto the loft.
    ladder_x = cx - 0.95
    ladder = obj("Escada", pos=(ladder_x, 0, cz + 2.5), children=[
        obj("rail1", pos=(0.35, 1.5, -0.35), rot=(0, 0, -20), scale=(0.08, 3.3, 0.08), comps=[mesh("Cube", WOOD)]),
        obj("rail2", pos=(0.35, 1.5, 0.35), rot=(0, 0, -20), scale=(0.08, 3.3, 0.08), comps=[mesh("Cube", WOOD)]),
    ] + [obj(f"degrau{i}", pos=(0.1 + i * 0.11, 0.3 + i * 0.3, 0), scale=(0.06, 0.06, 0.7),
             comps=[mesh("Cube", WOOD)]) for i in range(10)] + [
        # What the climber leans on: the climb pushes along +x as much as up, and this board
        # along the rungs turns that push up the ladder.
        obj("Apoio", pos=(0.55, 1.525, 0), rot=(0, 0, -20), scale=(0.06, 3.14, 0.7), comps=[box()])])
    # Tall enough to hold the climber until his feet are over the loft's floor.
    ladder_zone = zone("ZonaEscada", (ladder_x, 2.2, cz + 2.5), (1.6, 4.4, 1.4), tag="Interagiveis")
    top_zone = zone("TopoEscada", (ladder_x + 1.6, WALL_H + 0.6, cz + 2.5), (1.2, 1.2, 1.4), tag="TopoEscada")
    # Out of the window north, and down from the loft's open edge to the east.
    window = zone("Janela", ((win_x0 + win_x1) / 2, 1.1, z1), (1.4, 1.2, 1.6), tag="Janelas e Cercas")
    ledge = zone("Beirada", (x1 - 0.6, WALL_H + 0.9, cz + 3.5), (1.0, 1.6, 1.4), tag="Jumping Down")
    door = hinged_door("CasaA", "PortaA", (x1, 0, door_z0), facing_y=-90, open_y=-100)
    return obj("CasaA", children=walls + [floor, loft, ladder, ladder_zone, top_zone, window, ledge, door,
                                          roof("Telhado", cx, cz, w, d, 2 * WALL_H),
                                          obj("Lampiao", pos=(cx - 2, 2.4, cz - 3), comps=[
                                              comp("Light", lightType=1, color=[1, 0.6, 0.3, 1], intensity=1.5,
                                                   range=7, flicker=0.2)])])


def house_b():
    """An iron door facing the square (west) and a barricaded back door (east)."""
    cx, cz, w, d, _ = HOUSE_B
    x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
    dz0, dw = cz - 0.7, 1.4
    walls = [
        wall_x("ParedeSul", x0, x1, z0), wall_x("ParedeNorte", x0, x1, z1),
        wall_z("ParedeOesteA", z0, dz0, x0), wall_z("ParedeOesteB", dz0 + dw, z1, x0),
        wall_z("VergaOeste", dz0, dz0 + dw, x0, h=WALL_H - DOOR_TOP, y0=DOOR_TOP),
        wall_z("ParedeLesteA", z0, dz0, x1), wall_z("ParedeLesteB", dz0 + dw, z1, x1),
        wall_z("VergaLeste", dz0, dz0 + dw, x1, h=WALL_H - DOOR_TOP, y0=DOOR_TOP),
    ]
    floor = obj("Assoalho", pos=(cx, 0.02, cz), scale=(w - 0.3, 0.04, d - 0.3), tag="Floor",
                comps=[mesh("Cube", (0.3, 0.2, 0.12, 1), "planks", (4, 4)), box(nav=True)])
    iron = hinged_door("CasaB", "PortaFerroB", (x0, 0, dz0 + dw), facing_y=90, open_y=-100, base_y=180, side=-1)
    # The iron door's leaf is dark metal, and standing at it marks the kick as metal.
    iron["children"][0]["children"][0]["components"][0]["color"] = [0.25, 0.26, 0.28, 1]
    iron_zone = zone("ZonaFerro", (x0 - 1.0, 1.0, cz), (1.8, 2.0, 2.0), tag="PortaFerro")
    back = breakable_door("CasaB", "PortaFundos", (x1, 0, cz), 90)
    return obj("CasaB", children=walls + [floor, iron, iron_zone, back, roof("Telhado", cx, cz, w, d, WALL_H),
                                          obj("Lampiao", pos=(cx, 2.4, cz), comps=[
                                              comp("Light", lightType=1, color=[1, 0.6, 0.3, 1], intensity=1.5,
                                                   range=7, flicker=0.2)])])
