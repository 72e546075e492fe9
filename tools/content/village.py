"""The village at night: ground, paths, houses, the square, the field, lights.

Run from the repository root:  python3 tools/content/village.py
It writes content/scenes/aldeia.scene.json. Gameplay objects (player, HUD, enemies, items)
are added by the other modules of this folder as their behaviours exist.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene import obj, comp, mesh, box, solid_block, ref, write  # noqa: E402

WOOD = (0.36, 0.25, 0.16, 1)
DARK_WOOD = (0.22, 0.15, 0.1, 1)
PLASTER = (0.55, 0.5, 0.42, 1)
STONE = (0.42, 0.42, 0.44, 1)
ROOF = (0.3, 0.12, 0.1, 1)
GRASS = (0.16, 0.24, 0.12, 1)
EARTH = (0.3, 0.24, 0.17, 1)
WALL_H = 3.0
T = 0.3  # wall thickness


def wall_x(name, x0, x1, z, h=WALL_H, y0=0.0, color=PLASTER):
    """A wall along x from x0 to x1 at depth z."""
    return solid_block(name, ((x0 + x1) / 2, y0 + h / 2, z), (abs(x1 - x0), h, T), color, "noise")


def wall_z(name, z0, z1, x, h=WALL_H, y0=0.0, color=PLASTER):
    return solid_block(name, (x, y0 + h / 2, (z0 + z1) / 2), (T, h, abs(z1 - z0)), color, "noise")


def roof(name, cx, cz, w, d, y):
    """Two slanted planks of a gable roof, ridge along z."""
    half = w / 2
    slope = 30.0
    length = half / math.cos(math.radians(slope)) + 0.4
    rise = math.tan(math.radians(slope)) * half / 2
    return obj(name, pos=(cx, y, cz), children=[
        obj("left", pos=(-half / 2, rise, 0), rot=(0, 0, slope), scale=(length, 0.2, d + 0.6),
            comps=[mesh("Cube", ROOF, "roof", (d / 2, 2))]),
        obj("right", pos=(half / 2, rise, 0), rot=(0, 0, -slope), scale=(length, 0.2, d + 0.6),
            comps=[mesh("Cube", ROOF, "roof", (d / 2, 2))]),
    ])


def closed_house(name, cx, cz, w, d, rot_y=0):
    """A house the player cannot enter: a block with a roof and a lit window."""
    return obj(name, pos=(cx, 0, cz), rot=(0, rot_y, 0), children=[
        solid_block("body", (0, WALL_H / 2, 0), (w, WALL_H, d), PLASTER, "noise"),
        roof("roof", 0, 0, w, d, WALL_H),
        obj("window", pos=(0, 1.6, -d / 2 - 0.02), scale=(0.9, 0.7, 0.05),
            comps=[mesh("Cube", (1.0, 0.7, 0.35, 1), emission=[0.9, 0.55, 0.2, 1], unlit=True)]),
        obj("windowLight", pos=(0, 1.6, -d / 2 - 0.8),
            comps=[comp("Light", lightType=1, color=[1, 0.65, 0.3, 1], intensity=1.2, range=6, flicker=0.1)]),
    ])


def torch(name, pos):
    return obj(name, pos=pos, children=[
        obj("post", pos=(0, 1.0, 0), scale=(0.12, 2.0, 0.12), comps=[mesh("Cylinder", DARK_WOOD)]),
        obj("flame", pos=(0, 2.1, 0), comps=[comp("ParticleEffect", kind=0, loop=True, size=0.4),
                                             comp("Light", lightType=1, color=[1, 0.55, 0.25, 1],
                                                  intensity=2.0, range=9, flicker=0.25)]),
    ])


def ground():
    return [
        obj("Chao", pos=(0, -0.5, 0), scale=(100, 1, 100), tag="Grass", comps=[box(nav=True)]),
        # The grass is drawn as a grid of planes, a vertex every 2.5 m, so the fog and the low
        # mist thicken across it with distance instead of washing over it from its far corners.
        obj("Relva", children=[
            obj(f"relva{i}_{j}", pos=(-37.5 + 25 * i, 0, -37.5 + 25 * j), scale=(2.5, 1, 2.5),
                comps=[mesh("Plane", GRASS, "grass", (10, 10))])
            for i in range(4) for j in range(4)]),
        # The stone square and the packed-earth roads are hard ground.
        obj("Praca", pos=(0, -0.45, 0), scale=(18, 1, 18), tag="Floor2",
            comps=[mesh("Cube", STONE, "stone", (6, 6)), box(nav=True)]),
        obj("EstradaSul", pos=(0, -0.46, -27), scale=(4, 1, 36), tag="Floor2",
            comps=[mesh("Cube", EARTH, "mud", (2, 12)), box(nav=True)]),
        obj("EstradaLeste", pos=(24, -0.46, 0), scale=(30, 1, 3.5), tag="Floor2",
            comps=[mesh("Cube", EARTH, "mud", (10, 1)), box(nav=True)]),
    ]


def boundary():
    """Trees and a low wall round the edge keep the player in the village."""
    out = []
    half = 46
    for i, (cx, cz, sx, sz) in enumerate([(0, half, 2 * half, 1), (0, -half, 2 * half, 1),
                                          (half, 0, 1, 2 * half), (-half, 0, 1, 2 * half)]):
        out.append(solid_block(f"Limite{i}", (cx, 1.5, cz), (sx, 3, sz), (0.1, 0.14, 0.09, 1), "noise"))
    for i in range(28):
        a = i / 28 * 2 * math.pi
        r = 40 + (i * 7 % 5)
        x, z = math.cos(a) * r, math.sin(a) * r
        if abs(x) < 4 and z < 0:
            continue  # leave the forest road open
        out.append(obj(f"Arvore{i}", pos=(x, 0, z), children=[
            obj("trunk", pos=(0, 1.5, 0), scale=(0.5, 3, 0.5), comps=[mesh("Cylinder", DARK_WOOD, "bark"), box(nav=True)]),
            obj("crown", pos=(0, 4.2, 0), scale=(3, 4, 3), comps=[mesh("Sphere", (0.08, 0.13, 0.08, 1), "noise")]),
        ]))
    return out


def square():
    return [
        obj("Poco", pos=(0, 0, 0), children=[
            obj("wall", pos=(0, 0.45, 0), scale=(2.2, 0.9, 2.2), comps=[mesh("Cylinder", STONE, "stone"), box(nav=True)]),
            obj("water", pos=(0, 0.85, 0), scale=(1.8, 0.02, 1.8), comps=[mesh("Cylinder", (0.05, 0.1, 0.15, 1), "water")]),
            obj("beam", pos=(0, 2.0, 0), scale=(2.4, 0.15, 0.15), comps=[mesh("Cube", DARK_WOOD)]),
        ]),
        obj("BarrilFogo", pos=(4, 0, -4), children=[
            obj("barrel", pos=(0, 0.5, 0), scale=(0.8, 1.0, 0.8), comps=[mesh("Cylinder", (0.2, 0.2, 0.22, 1)), box(nav=True)]),
            obj("fire", pos=(0, 1.1, 0), comps=[comp("ParticleEffect", kind=0, loop=True, size=0.8),
                                                comp("Light", lightType=1, color=[1, 0.5, 0.2, 1],
                                                     intensity=3, range=12, flicker=0.35)]),
        ]),
        torch("Tocha1", (-8, 0, -8)), torch("Tocha2", (8, 0, 8)), torch("Tocha3", (-8, 0, 8)),
        torch("Tocha4", (2.5, 0, -20)),
    ]


def lighting():
    from houses import interiors  # houses builds on this module's walls
    return [
        obj("Lua", rot=(35, -40, 0), comps=[comp("Light", lightType=0, color=[0.55, 0.62, 0.85, 1],
                                                  intensity=0.55, shadows=True)]),
        # The night: a moonlit sky with clouds, mist lying low over the ground, the film look,
        # and the houses' rooms darker than the street.
        obj("Ambiente", comps=[comp("RenderSettings", fogColor=[0.09, 0.11, 0.15, 1], fogStart=25, fogEnd=70,
                                    ambientLight=[0.12, 0.13, 0.18, 1], skyColor=[0.02, 0.025, 0.05, 1],
                                    nightSky=True, filmic=True, mistDensity=0.45, mistHeight=1.1, mistBase=0.0,
                                    interiors=interiors(), interiorAmbient=0.4)]),
    ]


def field():
    """The cow's field north of the square, fenced, with a water trough."""
    out = []
    x0, x1, z0, z1 = -10, 10, 22, 36
    posts = []
    for i, (ax, az, bx, bz) in enumerate([(x0, z0, x1, z0), (x0, z1, x1, z1), (x0, z0, x0, z1), (x1, z0, x1, z1)]):
        cx, cz = (ax + bx) / 2, (az + bz) / 2
        length = math.hypot(bx - ax, bz - az)
        rot = 0 if az == bz else 90
        posts.append(obj(f"Cerca{i}", pos=(cx, 0, cz), rot=(0, rot, 0), children=[
            obj("rail1", pos=(0, 0.5, 0), scale=(length, 0.1, 0.1), comps=[mesh("Cube", WOOD, "planks")]),
            obj("rail2", pos=(0, 0.9, 0), scale=(length, 0.1, 0.1), comps=[mesh("Cube", WOOD, "planks")]),
            obj("block", pos=(0, 0.6, 0), scale=(length, 1.2, 0.2), comps=[box(nav=True)]),
        ]))
    out += posts
    # The water trough by the east fence; its water scrolls like the well's.
    out.append(obj("Cocho", pos=(7, 0, 30), children=[
        obj("caixa", pos=(0, 0.3, 0), scale=(0.8, 0.6, 2.4), comps=[mesh("Cube", WOOD, "planks"), box(nav=True)]),
        obj("agua", pos=(0, 0.61, 0), scale=(0.65, 0.02, 2.2), comps=[mesh("Cube", (0.05, 0.12, 0.17, 1), "water")]),
    ]))
    # The cow grazes mid-field and moos on her cycle: her call is her own audio source, switched on
    # for the moo (it plays as it is enabled) and off again before the next.
    out.append(obj("Vaca", pos=(-2, 0, 29), rot=(0, 60, 0), comps=[
        comp("Rig", kind="cow", height=1.4, shirt=[0.85, 0.82, 0.76, 1], hair=[0.12, 0.1, 0.09, 1],
             skin=[0.8, 0.6, 0.55, 1]),
        comp("Animator", controller="vaca"),
        comp("AudioSource", clip="vaca", playOnAwake=True, spatialBlend=1, maxDistance=35),
        comp("Vaca_berro", Son_berro=ref("Vaca", "AudioSource")),
        box(size=(0.9, 1.4, 2.0), center=(0, 0.7, 0)),
    ]))
    out.append(obj("Agua", comps=[comp("Water", _renderer=[ref("Poco/water", "MeshRenderer"),
                                                          ref("Cocho/agua", "MeshRenderer")],
                                       offsetX=0.03, offsetY=0.05)]))
    return out


def build():
    objects = []
    objects += lighting()
    objects += ground()
    objects += boundary()
    objects += square()
    objects += field()
    objects += [
        closed_house("CasaC", -16, -10, 7, 6, 0),
        closed_house("CasaD", 16, -12, 6, 6, 0),
        closed_house("CasaE", -24, 16, 6, 7, 90),
        closed_house("CasaF", 24, 18, 6, 6, 0),
    ]
    return objects


if __name__ == "__main__":
    write(os.path.join("content", "scenes", "aldeia.scene.json"), build())
