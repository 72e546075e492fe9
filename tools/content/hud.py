"""The in-game HUD: joystick and action buttons, health, weapons and counters, the pick-up
dialog, the game-over screen and the menu screens. Every control calls the operation a player's
press calls."""
from scene import obj, comp, ref
from ui import rect, call, panel, text, image, button, control
import items
import names as N

INPUT = "Sistemas/Input"
HUB = "GlobalPlayerInput"


def hub(method, arg=None):
    return call(INPUT, HUB, method, arg)


def action_buttons():
    """Right thumb: aim, fire over aim, knife, run, reload, kick, interact, quick turn. Round plates of
    at least 100 reference pixels (9 mm on a phone), laid out so none meets another."""
    fire = (0.55, 0.1, 0.08, 0.55)
    return [
        control("BotaoMira", "Mirar", "mira", "bottom_right", (-40, 30), (160, 160), [hub("M_Mira")], font=18),
        control("BotaoFogo", "Atirar", "fogo", "bottom_right", (-60, 200), (120, 120), [hub("M_Mira")],
                color=fire, active=False),
        control("BotaoFaca", "Faca", "faca", "bottom_right", (-215, 160), (104, 104), [hub("M_MiraF", True)]),
        control("BotaoFacaAtaque", "Golpe", "golpe", "bottom_right", (-60, 200), (120, 120), [hub("M_AtqueF")],
                color=(0.5, 0.3, 0.08, 0.55), active=False),
        control("BotaoCorrer", "Correr", "correr", "bottom_right", (-215, 30), (110, 110), [hub("M_Correr")]),
        # Through the hub, so the firing system's reload runs (and ends its animation); the
        # button's own BotaoRecarga listens to the click itself.
        control("BotaoRecarga", "Recarregar", "recarga", "bottom_right", (-65, 330), (110, 110), [hub("M_Recarga")],
                active=False, font=15),
        control("BotaoChute", "Chutar", "chute", "bottom_right", (-195, 280), (110, 110), [hub("M_Chute")],
                active=False),
        control("BotaoInteragir", "Interagir", "mao", "right", (-350, 0), (110, 110), [hub("M_Interagir")],
                active=False, font=15),
        control("BotaoPorta", "Chutar porta", "porta", "bottom_right", (-480, 160), (130, 110), [], shape="rounded",
                active=False, font=15),
        control("BotaoQuickTurn", "Virar", "virar", "bottom_right", (-340, 30), (104, 104), [hub("M_Rotaciona")],
                active=False),
        # Held to climb: the ladder climbs from the press to the lift.
        control("BotaoEscada", "Subir", "subir", "bottom_right", (-350, 150), (110, 110), [], active=False, comps=[
            comp("EventTrigger", pointerDown=[call(N.PLAYER, "Escada", "Button", True)],
                 pointerUp=[call(N.PLAYER, "Escada", "Button", False)])]),
        obj("EfeitoCorrer", active=False, comps=[rect("bottom_right", (-210, 25), (120, 120)),
                                                  comp("Image", color=[1, 1, 0.5, 0.3], sprite="glow",
                                                       raycastTarget=False)]),
        obj("EfeitoMira", active=False, comps=[rect("bottom_right", (-34, 24), (172, 172)),
                                                comp("Image", color=[1, 0.4, 0.3, 0.35], sprite="glow",
                                                     raycastTarget=False)]),
        obj("EfeitoMiraF", active=False, comps=[rect("bottom_right", (-209, 154), (116, 116)),
                                                 comp("Image", color=[1, 0.7, 0.3, 0.35], sprite="glow",
                                                      raycastTarget=False)]),
    ]


# The weapon row, right to left, under the menu and case buttons: a slot's size and the step between
# slots (100 reference pixels and more are 9 mm on a phone).
SLOT_W, SLOT_H, SLOT_STEP, SLOT_FONT = 104, 104, 108, 15
# The row's place on the screen (top right corner, reference pixels). The chosen weapon's
# frame reaches below its button onto a tab that carries the ammunition counts ("10 / 40"), so
# they read under that weapon's own icon and name; MolduraArma moves the tab with the choice.
ROW_POS = (-16, -120)
PAD = 5  # the frame round its button
TAB_H = 24  # the counts' tab under the button (the reload button is close below on a phone)
COUNTERS_OFFSET = (0, -SLOT_H - 2)  # the counts' corner from the chosen button's
COUNTERS_SIZE = (SLOT_W, TAB_H - 4)
SELECTED = (1, 0.82, 0.25, 0.95)  # the frame round the selected weapon's button
WEAPON_ICONS = {"BotaoPistola": "pistola", "BotaoEscopeta": "escopeta", "BotaoGranada1": "granada1",
                "BotaoGranada2": "granada2", "BotaoGranada3": "granada3"}
WEAPON_BUTTONS = list(WEAPON_ICONS)


def weapons():
    """The five weapon buttons. TrocaArmas binds their clicks itself on its first frame, so the
    buttons carry no scene-bound call of their own (one press, one selection)."""
    def x(slot):
        return -slot * SLOT_STEP

    def weapon(name, label, slot, active=None, children=()):
        b = control(name, label, WEAPON_ICONS[name], "top_right", (x(slot), 0), (SLOT_W, SLOT_H), [],
                    shape="rounded", active=active, font=SLOT_FONT)
        b["children"] = (b.get("children") or []) + list(children)
        return b

    def mark(name):
        """The rules' mark of a weapon, drawn as the dark tab at the foot of its frame that the
        counts sit on: inside the frame, so it shows only with its weapon chosen."""
        return image(name, "bottom", (0, PAD), (SLOT_W, TAB_H - 2), (0.05, 0.04, 0.03, 0.85), active=False,
                     sprite="rounded", raycastTarget=False)

    def selected(name, slot, marks, active=False):
        """The gold frame behind the chosen weapon's button, reaching down round the counts' tab."""
        return obj(name, active=active, comps=[rect("top_right", (x(slot) + PAD, PAD),
                                                    (SLOT_W + 2 * PAD, SLOT_H + TAB_H + 2 * PAD)),
                                               comp("Image", color=list(SELECTED), sprite="glow",
                                                    raycastTarget=False)],
                   children=[mark(m) for m in marks])

    # The shotgun's button shows its reserve in a corner: the second place of that count.
    shells = text("Reserva3", "0", "top_right", (-5, -4), (40, 20), font=15, align=2, bold=True,
                  color=(1, 0.85, 0.4, 1))
    return obj("Armas", comps=[rect("top_right", ROW_POS, (4 * SLOT_STEP + SLOT_W, SLOT_H))], children=[
        # First, so they are drawn behind the buttons. The village starts with the handgun chosen.
        selected("FundoPistola", 0, ["MarcaPistola"], active=True),
        selected("FundoEscopeta", 1, ["MarcaEscopeta"]),
        # One frame for the three kinds, moved onto the chosen kind's button.
        selected("FundoGranada", 2, ["MarcaGranada1", "MarcaGranada2", "MarcaGranada3"]),
        weapon("BotaoPistola", "Pistola", 0),
        weapon("BotaoEscopeta", "Escopeta", 1, active=False, children=[shells]),
        weapon("BotaoGranada1", "Explosiva", 2, active=False),
        weapon("BotaoGranada2", "Incendiária", 3, active=False),
        weapon("BotaoGranada3", "Flash", 4, active=False),
    ])


def counters():
    """The chosen weapon's magazine count and, for a firearm, its reserve: "10 / 40" on the tab
    under that weapon's button (MolduraArma places the block and picks the reserve)."""
    h = COUNTERS_SIZE[1]
    return obj("Contadores", comps=[rect("top_right", (ROW_POS[0] + COUNTERS_OFFSET[0],
                                                       ROW_POS[1] + COUNTERS_OFFSET[1]), COUNTERS_SIZE)], children=[
        text("Pente", "10", "top_right", (-58, 0), (42, h), font=20, bold=True, align=5),
        text("Barra", "/", "top_right", (-44, 0), (14, h), font=15, align=4, color=(0.85, 0.85, 0.85, 1)),
        text("Reserva", "30", "top_right", (-4, 0), (40, h), font=15, align=3, color=(0.85, 0.85, 0.85, 1)),
        obj("Escopeta", active=False, comps=[rect("top_right", (0, 0), COUNTERS_SIZE)], children=[
            text("Reserva2", "0", "top_right", (-4, 0), (40, h), font=15, align=3, color=(0.85, 0.85, 0.85, 1),
                 active=False),
        ]),
        text("SemMunicao", "Sem munição", "top_right", (0, 0), COUNTERS_SIZE, font=15,
             color=(1, 0.4, 0.3, 1), active=False),
    ])


def selection_layout():
    A = f"{N.ALL_UI}/Armas"
    return comp("MolduraArma", trocaArmas=ref(N.PLAYER, "TrocaArmas"), linha=ref(A, "UIRect"),
                botoes=[ref(f"{A}/{b}", "UIRect") for b in WEAPON_BUTTONS],
                fundoGranada=ref(f"{A}/FundoGranada", "UIRect"), folgaFundo=[PAD, PAD],
                contadores=ref(f"{N.ALL_UI}/Contadores", "UIRect"), folgaContadores=list(COUNTERS_OFFSET),
                reservaPistola=ref(f"{N.ALL_UI}/Contadores/Reserva"),
                reservaEscopeta=ref(f"{N.ALL_UI}/Contadores/Escopeta/Reserva2"),
                barra=ref(f"{N.ALL_UI}/Contadores/Barra"))


def health():
    """The bar (rounded, a sheen on its top half, marks at its quarters, a glow the rules light
    when hurt), the heart before it, and the herbs button below with its count beside."""
    w, h = 300, 30
    ticks = [image(f"Faixa{k}", "top_left", (w * k // 4 - 1, -4), (2, h - 8), (0, 0, 0, 0.35), raycastTarget=False)
             for k in (1, 2, 3)]
    return obj("Vida", comps=[rect("top_left", (56, -22), (w, 60))], children=[
        image("BackVidaAv", "top_left", (-10, 10), (w + 20, h + 20), (1, 0.2, 0.1, 0), sprite="glow",
              raycastTarget=False),
        image("FundoBarra", "top_left", (0, 0), (w, h), (0.1, 0.1, 0.1, 0.7), sprite="rounded", raycastTarget=False),
        image("BarraVida", "top_left", (0, 0), (w, h), (0.16, 0.6, 0, 1), imageType=1, fillMethod=0,
              sprite="rounded", raycastTarget=False),
        image("Brilho", "top_left", (4, -3), (w - 8, h // 2 - 3), (1, 1, 1, 0.14), sprite="rounded",
              raycastTarget=False),
        *ticks,
        image("Coracao", "top_left", (-44, 2), (34, 34), (0.9, 0.2, 0.15, 0.95), icon="coracao", raycastTarget=False),
        control("BotaoErva", "Erva", "erva", "top_left", (-40, -44), (104, 104),
                [call(N.PLAYER, "VidaJogador", "UsarVida")], color=(0.1, 0.35, 0.12, 0.6), active=False),
        text("ErvaReserva", "0", "top_left", (70, -76), (60, 40), font=26, bold=True, align=3, active=False),
    ])


def previews():
    """The item previews of the pick-up dialog: each a picture of its item (painted in code)."""
    icons = {
        "itenBalaPistola2": "icone_balas_pistola", "itenBalaDoze2": "icone_balas_doze",
        "itenDoze2": "icone_espingarda", "itenErva2": "icone_erva",
        "ItenGranada1": "icone_granada1", "ItenGranada2": "icone_granada2", "ItenGranada3": "icone_granada3",
    }
    # A dark plate behind them keeps them clear of the village seen through the dialog.
    return [image("Fundo", "center", (0, 40), (200, 200), (0.05, 0.04, 0.04, 0.75), raycastTarget=False)] + [
        image(n, "center", (0, 40), (180, 180), (1, 1, 1, 1), active=False, raycastTarget=False, sprite=s)
        for n, s in icons.items()]


def pickup_dialog():
    return obj("TelaPickUp", active=False, comps=[rect("stretch", (0, 0), (0, 0)),
                                                  comp("Image", color=[0, 0, 0, 0.55], raycastTarget=False)],
               children=[
                   text("Descricao", "", "center", (0, 160), (700, 60), font=30),
                   obj("Previas", comps=[rect("stretch", size=(0, 0))], children=previews()),
                   control("Sim", "Sim", "", "center", (-110, -150), (180, 100), [], shape="rounded", font=26),
                   control("Nao", "Não", "", "center", (110, -150), (180, 100), [], shape="rounded", font=26),
               ])


def game_over():
    return obj("GameOver", active=False, comps=[rect("stretch", size=(0, 0)),
                                                comp("Image", color=[0.15, 0, 0, 0.85], raycastTarget=False)],
               children=[
                   text("Titulo", "VOCÊ MORREU", "center", (0, 80), (800, 120), font=72, bold=True,
                        color=(0.8, 0.1, 0.05, 1)),
                   control("Reiniciar", "Tentar de novo", "", "center", (0, -120), (280, 100),
                          [call("HUD/GameOver", "TelaGameOver", "Reiniciar")], shape="rounded", font=24, active=False),
               ])


PAUSE = "HUD/TelaMenu"
# The figure's colours in the pause screen's outfit preview, one per outfit.
OUTFIT_COLORS = [(0.25, 0.3, 0.22, 1), (0.42, 0.3, 0.2, 1), (0.2, 0.22, 0.35, 1), (0.5, 0.48, 0.44, 1),
                 (0.12, 0.1, 0.1, 1)]


def menu_call(method):
    return call(PAUSE, "Menu", method)


def pause_settings():
    """The camera sensitivity and the outfit, which the in-game menu changes; leaving the pause
    screen saves them."""
    fig = (200, -110)  # the preview figure's centre

    def part(name, pos, size, color, active=False, sprite=None):
        fields = {"raycastTarget": False}
        if sprite:
            fields["sprite"] = sprite
        return image(name, "center", (fig[0] + pos[0], fig[1] + pos[1]), size, color, active=active, **fields)

    # A row of finger-sized buttons (100 reference pixels: 9 mm on a phone), within the half of a 4:3 screen.
    outfit_buttons = [control(f"Roupa{k + 1}", str(k + 1), "", "center", (190 + (k - 2) * 102, 70), (100, 100),
                             [menu_call(f"Outfit{k + 1}")], shape="rounded", font=26) for k in range(5)]
    preview = [part("FundoFigura", (0, 10), (150, 230), (0.85, 0.8, 0.7, 0.35), active=True)] + [
        part(f"Corpo{k + 1}", (0, 0), (70, 120), OUTFIT_COLORS[k], active=(k == 0)) for k in range(5)] + [
        part("Cabeca1", (0, 85), (46, 46), (0.78, 0.62, 0.5, 1), active=True, sprite="disc"),
        part("Cabeca2", (0, 85), (48, 50), (0.15, 0.12, 0.1, 1)),
        part("Mao", (45, -20), (20, 20), (0.78, 0.62, 0.5, 1), active=True, sprite="disc"),
    ]
    return [
        text("RotuloSensi", "Sensibilidade da câmera", "center", (-250, 130), (440, 40), font=26),
        obj("Barra", comps=[rect("center", (-290, 70), (360, 40)), comp(
            "Scrollbar", color=[0.16, 0.1, 0.09, 0.95], handleColor=[0.75, 0.2, 0.12, 1], size=0.12,
            onValueChanged=[menu_call("SetSensi")])]),
        text("Valor", "0.2", "center", (-290, 20), (80, 40), font=26),
        text("RotuloRoupa", "Roupa", "center", (200, 150), (300, 40), font=26),
    ] + outfit_buttons + preview


def pause_quit():
    """Leaving the game from the pause screen: the menu keeps the moment before it quits."""
    return control("Sair", "Sair", "", "top_right", (-20, -20), (140, 100), [menu_call("Sair")], shape="rounded", font=24)


def in_game_menu():
    """The menu's settings behaviour on the pause screen: it handles the sensitivity and the
    outfit only. The title stands for its logo, the hint for its touch prompt and the back
    button for its touch button: they are on the pause screen already."""
    links = {f"_obj_Outfit{k + 1}": ref(f"{PAUSE}/Corpo{k + 1}") for k in range(5)}
    links.update(_obj_Head1=ref(f"{PAUSE}/Cabeca1"), _obj_Head2=ref(f"{PAUSE}/Cabeca2"), _obj_Hand=ref(f"{PAUSE}/Mao"),
                 _obj_LogoUI=ref(f"{PAUSE}/Titulo"), _obj_ToqueUI=ref(f"{PAUSE}/Dica"),
                 _btn_Toque=ref(f"{PAUSE}/Voltar", "Button"))
    return comp("Menu", _onMenu=True, _auds_AudioSource=ref("Sistemas/SomMenu", "AudioSource"),
                _txt_ValorSensi=ref(f"{PAUSE}/Valor", "Text"), _scrb_SensiGeral=ref(f"{PAUSE}/Barra", "Scrollbar"),
                **links)


def menus():
    """The pause menu and the case screen, opened from the top-right buttons. MenuButton binds
    their open and close buttons itself on its first frame."""
    return [
        obj("TelaMenu", active=False, comps=[rect("stretch", size=(0, 0)),
                                             comp("Image", color=[0, 0, 0, 0.7], raycastTarget=True),
                                             in_game_menu()],
            children=[
                text("Titulo", "PAUSA", "center", (0, 250), (400, 90), font=60, bold=True),
                text("Dica", "O jogo espera por você", "center", (0, 195), (500, 36), font=22,
                     color=(0.8, 0.8, 0.8, 1)),
                # Bottom left, clear of the outfit preview on the right.
                control("Voltar", "Voltar ao jogo", "", "center", (-250, -240), (320, 100), [menu_call("SaveSettings")],
                        shape="rounded", font=24),
                text("Fps", "FPS: ", "top_left", (20, -20), (200, 40), font=22, align=0),
                text("Memoria", "", "top_left", (20, -70), (420, 100), font=18, align=0),
            ] + pause_settings() + [pause_quit()]),
        obj("TelaMaleta", active=False, comps=[rect("stretch", size=(0, 0))], children=[
            # The case itself, far below the village, seen through its own camera.
            {"instance": "maleta", "name": "Maleta"},
            control("Fechar", "Fechar", "", "top_right", (-20, -20), (140, 100), [], shape="rounded", font=24),
            # The name and count of the item a finger touches, put over it by the item's RotuloItem.
            obj("Rotulo", active=False, comps=[
                comp("UIRect", anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0.5, 0], anchoredPosition=[0, 0],
                     sizeDelta=[420, 44]),
                comp("Text", text="", fontSize=28, color=[1, 0.93, 0.75, 1], bold=True, raycastTarget=False)]),
        ]),
        case_contents(),
    ]


# The case's items and the HUD control each follows: the shotgun once taken, the herb while
# herbs are held, the explosive grenade while one is held, the handgun ammunition while the
# handgun has a reserve. The handgun itself is always there.
CASE_ITEMS = [("Escopeta", N.SHOTGUN_BUTTON), ("Erva", f"{N.ALL_UI}/Vida/BotaoErva"),
              ("Granada", f"{N.ALL_UI}/Armas/BotaoGranada1"), ("Municao", f"{N.ALL_UI}/Armas/FundoPistola/MarcaPistola")]


def case_contents():
    """Beside the case screen, so it runs while the case and the HUD are hidden. Each item's label
    watches its grab handle from here and reads its count from the village's stores."""
    shown = [obj(item, comps=[comp("ItensVisiveis", origem=ref(control), itens=[ref(f"HUD/TelaMaleta/Maleta/{item}")])])
             for item, control in CASE_ITEMS]
    labels = [obj(f"Rotulo{f['name']}", comps=[comp(
        "RotuloItem", item=ref(f"HUD/TelaMaleta/Maleta/{f['name']}/pega", "mover_item"), nome=f["nome"],
        rotulo=ref("HUD/TelaMaleta/Rotulo", "Text"), **f["count"])]) for f in items.CASE_ITEMS.values()]
    return obj("ItensDaMaleta", children=shown + labels)


def first_minute():
    """The first minute's hints and the objective line. The hint panel sits top left of centre, clear
    of the joystick, the health bar and the look area (the right half), so a tap meant for a control
    never lands on it; the objective line takes no touches at all."""
    hint = obj("Dica", active=False, comps=[rect("top", (-230, -280), (420, 100)),
                                            comp("Button", color=[0.05, 0.04, 0.03, 0.72],
                                                 pressedColor=[0.2, 0.18, 0.15, 0.8])], children=[
        text("Texto", "", "top", (0, -4), (404, 62), font=21, color=(0.95, 0.9, 0.78, 1)),
        text("Fechar", "toque para fechar", "bottom", (0, 3), (404, 22), font=15, color=(0.7, 0.66, 0.58, 1)),
    ])
    line = text("Objetivo", "", "top", (0, -64), (460, 60), font=28, color=(0.95, 0.82, 0.55, 1), bold=True,
                active=False)
    hints = obj("Dicas", comps=[rect("stretch", size=(0, 0)), comp(
        "Dicas", painel=ref(f"{N.ALL_UI}/Dica"), texto=ref(f"{N.ALL_UI}/Dica/Texto", "Text"),
        objetivo=ref(f"{N.ALL_UI}/Objetivo", "Text"), joystick=ref(N.JOYSTICK, "VirtualJoystick"),
        jogador=ref(N.PLAYER), fogoButton=ref(f"{N.ALL_UI}/BotaoFogo"),
        recargaButton=ref(f"{N.ALL_UI}/BotaoRecarga"), interagirButton=ref(N.INTERACT_BUTTON),
        sistemaMunicao=ref(N.STORE_HANDGUN, "SistemaMunicao"),
        ondas=[ref("Aldroks/Onda1"), ref("Aldroks/Onda2")])])
    return [hint, line, hints]


# The thumb controls the control settings lay out (size, opacity, left-handed mirroring): the
# look area, the joystick and the right thumb's buttons with their highlight effects.
THUMB_CONTROLS = ["Olhar", "Joystick", "BotaoMira", "BotaoFogo", "BotaoFaca", "BotaoFacaAtaque", "BotaoCorrer",
                  "BotaoRecarga", "BotaoChute", "BotaoInteragir", "BotaoPorta", "BotaoQuickTurn", "BotaoEscada",
                  "EfeitoCorrer", "EfeitoMira", "EfeitoMiraF"]


def control_layout():
    """Applies the player's control settings to the thumb controls."""
    return comp("LayoutControles", controles=[ref(f"{N.ALL_UI}/{name}") for name in THUMB_CONTROLS])


def pad_controls():
    """A game controller pressing the HUD's buttons, and the focus that walks the HUD's screens
    (pause, case, pick-up dialog, game over) with the d-pad."""
    def b(name):
        return ref(f"{N.ALL_UI}/{name}", "Button")

    weapons = ["BotaoPistola", "BotaoEscopeta", "BotaoGranada1", "BotaoGranada2", "BotaoGranada3"]
    pad = comp("ControlePad", mira=b("BotaoMira"), fogo=b("BotaoFogo"), faca=b("BotaoFaca"),
               facaAtaque=b("BotaoFacaAtaque"), correr=b("BotaoCorrer"), recarga=b("BotaoRecarga"),
               interagir=b("BotaoInteragir"), chute=b("BotaoChute"), porta=b("BotaoPorta"),
               quickTurn=b("BotaoQuickTurn"), menu=b("BotaoMenu"), voltarMenu=ref(f"{PAUSE}/Voltar", "Button"),
               maleta=b("BotaoMaleta"), fecharMaleta=ref("HUD/TelaMaleta/Fechar", "Button"),
               escada=ref(f"{N.ALL_UI}/BotaoEscada", "EventTrigger"),
               armas=[ref(f"{N.ALL_UI}/Armas/{w}", "Button") for w in weapons],
               trocaArmas=ref(N.PLAYER, "TrocaArmas"), cam=ref(f"{N.PLAYER}/CamPivot", "Cam"))
    focus = comp("MenuFocus", raizes=[ref(PAUSE), ref("HUD/TelaMaleta"), ref(N.PICKUP_SCREEN), ref("HUD/GameOver")],
                 voltar=[ref(f"{PAUSE}/Voltar", "Button"), ref("HUD/TelaMaleta/Fechar", "Button"),
                         ref(N.NO_BUTTON, "Button")])
    return [pad, focus]


def build():
    todas = obj("Todas", comps=[rect("stretch", size=(0, 0))], children=[
        obj("Olhar", comps=[rect("right_half", size=(0, 0)), comp("Image", color=[0, 0, 0, 0]), comp("TouchField")]),
        obj("Joystick", comps=[rect("bottom_left", (60, 50), (260, 260)), comp("VirtualJoystick",
                                                                                  color=[1, 1, 1, 0.25])]),
        health(), weapons(), counters(),
        # The kill count on a plate of its own, its skull before it.
        image("PlacaMortos", "top", (0, -16), (200, 46), (0.04, 0.04, 0.05, 0.45), sprite="rounded",
              raycastTarget=False),
        image("IconeMortos", "top", (-74, -22), (34, 34), (0.92, 0.88, 0.8, 0.95), icon="caveira",
              raycastTarget=False),
        text("Mortos", "IniM: 0", "top", (16, -19), (150, 40), font=24),
        control("BotaoMenu", "Menu", "pausa", "top_right", (-16, -16), (100, 100), [], shape="rounded"),
        control("BotaoMaleta", "Maleta", "maleta", "top_right", (-124, -16), (100, 100), [], shape="rounded"),
    ] + action_buttons() + first_minute())
    # The reload button carries its own behaviour, wired to the stores and the player.
    for child in todas["children"]:
        if child["name"] == "BotaoRecarga":
            child["components"].append(comp(
                "BotaoRecarga", recargaButton=ref(f"{N.ALL_UI}/BotaoRecarga", "Button"),
                fireButton=ref(f"{N.ALL_UI}/BotaoFogo", "Button"), miraButton=ref(f"{N.ALL_UI}/BotaoMira", "Button"),
                interagirButton=ref(N.INTERACT_BUTTON, "Button"),
                sistemaMunicao=ref(N.STORE_HANDGUN, "SistemaMunicao"),
                sistemaMunicao2=ref(N.STORE_SHOTGUN, "SistemaMunicao"),
                trocaArmas=ref(N.PLAYER, "TrocaArmas"), animator=ref(N.PLAYER, "Animator"),
                somRecargaHandgun="recarga_pistola", somRecargaShotgun="recarga_escopeta",
                audioSource=ref(f"{N.PLAYER}/Sons/Armas", "AudioSource")))
    hud = obj("HUD", comps=[
        # Fitted to the screen's height; and where the screen's density is known, no reference pixel is
        # under 0.09 mm, so a 100-pixel control is a 9 mm target, as far as the 690 pixels of height the
        # layout needs still fit on the screen (a 6-inch 20:9 phone is that tall; a smaller one gets less).
        comp("Canvas", sortingOrder=0, matchWidthOrHeight=1, minPixelMm=0.09, minShownHeight=690),
        comp("GerenciadorUI", balasNoPenteText=ref(f"{N.ALL_UI}/Contadores/Pente", "Text"),
             balasReservaText=ref(f"{N.ALL_UI}/Contadores/Reserva", "Text"),
             balasReservaText2=ref(f"{N.ALL_UI}/Contadores/Escopeta/Reserva2", "Text"),
             balasReservaText3=ref(f"{N.SHOTGUN_BUTTON}/Reserva3", "Text"),
             sistemaMunicao=ref(N.STORE_HANDGUN, "SistemaMunicao"),
             sistemaMunicao2=ref(N.STORE_SHOTGUN, "SistemaMunicao"),
             municaoGN1=ref(N.STORE_GN[0], "MunicaoGN"), municaoGN2=ref(N.STORE_GN[1], "MunicaoGN"),
             municaoGN3=ref(N.STORE_GN[2], "MunicaoGN"), trocaarmas=ref(N.PLAYER, "TrocaArmas")),
        comp("MenuButton", joystick=ref(N.JOYSTICK, "VirtualJoystick"),
             audioSource=ref("Sistemas/SomMenu", "AudioSource"), somMenu="menu_abrir", somMaleta="maleta_abrir",
             somBack="menu_voltar", menuButton=ref(f"{N.ALL_UI}/BotaoMenu", "Button"),
             maletaButton=ref(f"{N.ALL_UI}/BotaoMaleta", "Button"),
             backButton=ref("HUD/TelaMenu/Voltar", "Button"), back2Button=ref("HUD/TelaMaleta/Fechar", "Button"),
             menuTela=ref("HUD/TelaMenu"), maletaTela=ref("HUD/TelaMaleta"), todasUI=ref(N.ALL_UI)),
        control_layout(), selection_layout(), *pad_controls(),
    ], children=[todas, pickup_dialog(), game_over()] + menus())
    # The game-over screen's restart behaviour.
    go = hud["children"][2]
    go["components"].append(comp("TelaGameOver", reiniciarButton=ref("HUD/GameOver/Reiniciar", "Button"),
                                 vidaJogador=ref(N.PLAYER, "VidaJogador")))
    menu = hud["children"][3]
    for child in menu["children"]:
        if child["name"] == "Fps":
            child["components"].append(comp("FPSCounter", texto=ref(f"{PAUSE}/Fps", "Text")))
        if child["name"] == "Memoria":
            child["components"].append(comp("MemoryInfo", memoryText=ref(f"{PAUSE}/Memoria", "Text")))
    return hud
