"""The opening and the closing: their cut-scenes are shots over the village's own set.

    python3 tools/content/cutscenes.py

writes content/scenes/opening.scene.json and fim.scene.json. The set is the village as
village.py and houses.py build it (ground, houses, roofs, torches, the moon and the fog), kept
to what is seen and lit: no colliders, doors, triggers or anything that links to the player,
the HUD or the enemies, who are not in these scenes. The shots are in content/video/<clip>.json.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene import obj, comp, mesh, ref, write  # noqa: E402
import village  # noqa: E402
import houses  # noqa: E402
from ui import control  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")

# What a shot shows: meshes, lights, flames, the scene's fog and ambient light, the cow and the
# water's scrolling (its links stay inside the set).
SEEN = {"MeshRenderer", "Light", "ParticleEffect", "RenderSettings", "Rig", "Animator", "Water"}


def still_flame(size):
    """The cut-scene stops the game clock, and with it the fires' particles: a glowing tongue of
    flame stands in for them, lit by the fire's own light."""
    w = 0.1 + 0.45 * size
    return obj("ChamaParada", pos=(0, 0.3 * w, 0), scale=(w, 1.7 * w, w),
               comps=[mesh("Sphere", (0.6, 0.26, 0.06, 1), emission=[0.45, 0.22, 0.04, 1], unlit=True)])


def seen_only(o):
    """A copy of `o` keeping the components in SEEN; template instances are left out."""
    if "instance" in o:
        return None
    out = {k: v for k, v in o.items() if k not in ("components", "children")}
    comps = [c for c in o.get("components", []) if c["type"] in SEEN]
    if comps:
        out["components"] = comps
    kids = [k for k in (seen_only(c) for c in o.get("children", [])) if k]
    kids += [still_flame(c.get("size", 1.0)) for c in comps
             if c["type"] == "ParticleEffect" and c.get("kind", 0) == 0 and c.get("loop")]
    if kids:
        out["children"] = kids
    return out


def village_set():
    return [seen_only(o) for o in village.build() + [houses.house_a(), houses.house_b()]]


def cutscene_scene(clip, next_scene, go_on):
    """A scene whose cut-scene plays `clip` at once and, at its end or when skipped, changes to
    `next_scene` through `go_on` (a GlobalEventTrigger)."""
    return [
        # The ear of the scene; the pictures come from the cut-scene's own camera.
        obj("Main Camera", tag="MainCamera", comps=[comp("AudioListener")]),
        obj("TempDataManager", comps=[comp("TempDataManager", _sensiGeral=0.2, _balasNoPente=10, _balaReserva=30)]),
        obj("Vento", comps=[comp("AudioSource", clip="vento", loop=True, volume=0.8, ignoreListenerPause=True)]),
        obj(go_on, comps=[comp("GlobalEventTrigger", _changeScene=True, _nextSceneName=next_scene)]),
        obj("Cutscene", children=[
            obj("Video", comps=[
                comp("Camera", depth=1, fieldOfView=50, farClipPlane=120, backgroundColor=[0.02, 0.03, 0.05, 1]),
                comp("VideoPlayer", clip=clip),
                comp("Canvas", sortingOrder=10),
                comp("VideoPlay", _noPlayer=True, _andInvokeEvent=True,
                     _events=[{"target": ref(go_on), "method": "ChangePlayerOrCam"}]),
            ], children=[
                # Styled as the HUD's controls, finger-sized (100 reference pixels: 9 mm on a
                # phone), bottom left, clear of the centred captions. Where the village's stick
                # lies: a tap that lands as the village comes in nudges the stick, not a button.
                control("Pular", "Pular", "", "bottom_left", (20, 20), (170, 100), [], shape="rounded", font=24),
            ]),
        ]),
    ] + village_set()


def write_all():
    write(os.path.join(ROOT, "scenes", "opening.scene.json"), cutscene_scene("opening", "Aldeia", "ParaAldeia"))
    write(os.path.join(ROOT, "scenes", "fim.scene.json"), cutscene_scene("fim", "Menu", "ParaMenu"))


if __name__ == "__main__":
    write_all()
