"""Writes the village scene and the templates it clones.

    python3 tools/content/aldeia.py
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene import obj, comp, ref, instance, write  # noqa: E402
import names as N  # noqa: E402
import village  # noqa: E402
import houses  # noqa: E402
import items  # noqa: E402
import hud  # noqa: E402
import player  # noqa: E402
import enemies  # noqa: E402
import cutscenes  # noqa: E402


def systems():
    return obj("Sistemas", children=[
        obj("Input", comps=[comp("GlobalPlayerInput")]),
        obj("MunicaoPistola", comps=[comp("SistemaMunicao", balasPorPente=10, balasNoPente=10, balasReservaInicial=30, ativado=True)]),
        obj("MunicaoEscopeta", comps=[comp("SistemaMunicao", balasPorPente=6, balasNoPente=6, balasReservaInicial=6)]),
        obj("Granadas1", comps=[comp("MunicaoGN", granadas=1)]),
        obj("Granadas2", comps=[comp("MunicaoGN", granadas=0)]),
        obj("Granadas3", comps=[comp("MunicaoGN", granadas=0)]),
        obj("AtivadorObj", comps=[comp("AtivadorObj", _tolvo=ref(N.PLAYER, "Animator"),
                                       _skinTolvo=player.skins(),
                                       # What the figure holds and carries goes with it.
                                       objectsToManage=[ref(f"{N.PLAYER}/Laser"), ref(f"{N.PLAYER}/PontoLaser"),
                                                        ref(f"{N.PLAYER}/GripR"), ref(f"{N.PLAYER}/Cinto")],
                                       **(enemies.freeze_lists() if WITH_ENEMIES else {}))]),
        obj("SomItens", comps=[comp("AudioSource", playOnAwake=False)]),
        obj("SomMenu", comps=[comp("AudioSource", playOnAwake=False, ignoreListenerPause=True)]),
        obj("Vento", comps=[comp("AudioSource", clip="vento", loop=True, volume=0.35)]),
        obj("Musica", comps=[comp("AudioSource", clip="drone_combate", loop=True, volume=0.25)]),
        # Swells over the drone as living enemies come near the player.
        obj("Tensao", comps=[comp("AudioSource", clip="tensao", loop=True, volume=0),
                             comp("TensaoSom", fonte=ref("Sistemas/Tensao", "AudioSource"), jogador=ref(N.PLAYER),
                                  mascaraInimigos=1 << 9)]),
    ] + (enemies.systems() if WITH_ENEMIES else []))


def holder():
    """The carried-data holder for a game started in the village; a root object, because it is
    kept across scene loads with everything below it. Coming from the menu, the menu's holder
    is the first one and this one gives way."""
    return obj("TempDataManager", comps=[comp("TempDataManager", _sensiGeral=0.2, _balasNoPente=10, _balaReserva=30)])


def placed_items():
    return [
        instance("caixa_pistola", "CaixaPistola1", pos=(2, 0, -24)),
        instance("erva_verde", "Erva1", pos=(-15.5, 0.8, 4)),
        # Off the ladder's foot, so a drop it leaves lies clear of the climb.
        instance("caixote", "Caixote1", pos=(-16.5, 0, 5.6)),
        instance("caixote", "Caixote2", pos=(6, 0, -9)),
        instance("barril", "Barril1", pos=(-6, 0, -10)),
        instance("barril", "Barril2", pos=(9, 0, 12)),
        instance("espingarda", "Espingarda", pos=(15, 0, 8)),
        instance("pacote_granada1", "Granadas1", pos=(12, 0, 4)),
        instance("caixa_escopeta", "CaixaEscopeta1", pos=(16, 0, 4)),
        obj("SpawnCaixa1", pos=(-12, 0, -4), comps=[comp("SpawnCaixaBalas", caixaBalasPrefab={"template": "caixa_pistola"},
                                                          caixaBalasPrefab2={"template": "caixa_escopeta"})]),
        obj("SpawnCaixa2", pos=(20, 0, -4), comps=[comp("SpawnCaixaBalas", caixaBalasPrefab={"template": "caixa_pistola"},
                                                         caixaBalasPrefab2={"template": "caixa_escopeta"})]),
        # House A's spawn point stands by the south wall under the loft, clear of the window's
        # jump and the ladder, which share the interact and climb buttons' place on the screen.
        obj("SpawnCaixa3", pos=(-12, 0, 3), comps=[comp("SpawnCaixaBalas", spawn1=True,
                                                           caixaBalasPrefab={"template": "caixa_pistola"},
                                                           caixaBalasPrefab2={"template": "caixa_escopeta"})]),
    ]


ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")
# The villagers need their template in the content.
WITH_ENEMIES = os.path.exists(os.path.join(ROOT, "templates", "aldrok.json"))


def build():
    return (village.build() + [houses.house_a(), houses.house_b(), holder(), systems()] + player.build() + [hud.build()]
            + placed_items() + (enemies.build() if WITH_ENEMIES else []))


def bake_navigation_mesh():
    """The village's navigation mesh ships beside the scene (the game would otherwise build it at
    every load): the build's bake step writes it from the scene just written. ALDEIA_BUILD_DIR
    names the build folder (default build/)."""
    project = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    build_dir = os.environ.get("ALDEIA_BUILD_DIR", os.path.join(project, "build"))
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        sys.stderr.write(f"aldeia.py: no configured build in {build_dir}: the shipped navigation mesh is now stale;\n"
                         f"  cmake --preset release -B build && cmake --build build --target navmesh\n")
        return False
    return subprocess.run(["cmake", "--build", build_dir, "--target", "navmesh"]).returncode == 0


if __name__ == "__main__":
    write(os.path.join(ROOT, "scenes", "aldeia.scene.json"), build())
    items.write_templates(os.path.join(ROOT, "templates"))
    cutscenes.write_all()  # their set is the village's
    if not bake_navigation_mesh():
        sys.exit(1)
