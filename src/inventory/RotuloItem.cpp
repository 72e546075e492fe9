/*
 * Compares each frame whether a finger holds the item with the frame before, and acts on the
 * change: a press raises the picture and shows the label, a release lowers it and starts the
 * countdown. While the countdown field is not negative, the text and position are refreshed every
 * frame. The items share one label, so its text decides which of them may still move or hide it.
 */
#include "inventory/RotuloItem.h"

#include "combat/MunicaoGN.h"
#include "combat/SistemaMunicao.h"
#include "inventory/mover_item.h"
#include "platform/Camera.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/VidaJogador.h"

REGISTER_COMPONENT(RotuloItem);

void RotuloItem::Reflect(Reflector& r) {
    r.Field("item", item);
    r.Field("nome", nome);
    r.Field("rotulo", rotulo);
    r.Field("armas", armas);
    r.Field("reserva", reserva);
    r.Field("granadas", granadas);
    r.Field("ervas", ervas);
}

int RotuloItem::Contagem() const {
    if (armas) return reserva ? armas->balasReserva : armas->balasNoPente;
    if (granadas) return granadas->granadas;
    if (ervas) return ervas->ervaVerde;
    return 0;
}

std::string RotuloItem::Texto() const { return nome + ": " + std::to_string(Contagem()); }

// A prefix test; the ": " keeps "Erva" from claiming a label that reads "Erva Verde: 2".
bool RotuloItem::RotuloMeu() const { return rotulo && rotulo->text.rfind(nome + ": ", 0) == 0; }

void RotuloItem::Mostrar() {
    rotulo->text = Texto();
    rotulo->gameObject().SetActive(true);
    ateQuando = Time::unscaledTime() + Demora;
}

void RotuloItem::Esconder() {
    if (RotuloMeu()) rotulo->gameObject().SetActive(false);
    ateQuando = -1.0f;
}

void RotuloItem::Update() {
    if (!item || !rotulo) return;
    // A closed case (or a hidden item) holds nothing up and shows no label.
    const bool visivel = item->gameObject().activeInHierarchy();
    const bool agora = visivel && item->Erguido();
    if (agora != segurado) ErguerIcone(agora);
    if (agora && !segurado) Mostrar();
    if (!agora && segurado) ateQuando = Time::unscaledTime() + Demora;
    // Updated only after the comparisons above, which need last frame's value to see a press or
    // release.
    segurado = agora;
    if (ateQuando < 0.0f) return;
    if (!RotuloMeu()) {
        ateQuando = -1.0f;  // another item's label took its place
        return;
    }
    // Hiding the item drops the label at once, without the delay after a release.
    if (!visivel || (!segurado && Time::unscaledTime() > ateQuando)) return Esconder();
    rotulo->text = Texto();  // the count as it is now
    Posicionar();
}

void RotuloItem::ErguerIcone(bool erguido) {
    Transform* raiz = item->transform().parent();
    Transform* icone = raiz ? raiz->Find("corpo/Icone") : nullptr;
    if (!icone) return;
    Vector3 p = icone->localPosition();
    // Relative steps, so each rise must be paired with one fall or the picture drifts.
    p.y += erguido ? Erguer : -Erguer;
    icone->SetLocalPosition(p);
}

void RotuloItem::Posicionar() {
    // Just above the item as the case camera sees it, following it while it is dragged.
    UIRect* r = rotulo->gameObject().GetComponent<UIRect>();
    const Canvas* canvas = r ? r->canvas() : nullptr;
    const Camera* cam = item->camera();
    if (!r || !canvas || !cam || canvas->scaleFactor() <= 0.0f) return;
    const Vector3 p = cam->WorldToScreenPoint(item->transform().position());
    if (p.z <= 0.0f) return;
    const float escala = canvas->scaleFactor();
    // Pixels become canvas units: at scale 2, (300, 200) gives (150, 140).
    r->anchoredPosition = {p.x / escala, p.y / escala + 40.0f};
}
