#include "menus/TelaGameOver.h"

#include "platform/Services.h"
#include "player/VidaJogador.h"

REGISTER_COMPONENT(TelaGameOver);

void TelaGameOver::Reflect(Reflector& r) {
    r.Field("reiniciarButton", reiniciarButton);
    r.Field("vidaJogador", vidaJogador);
    r.Method("Reiniciar", &TelaGameOver::Reiniciar);
}

void TelaGameOver::Start() { reiniciarButton->onClick.AddListener(this, &TelaGameOver::Reiniciar); }

// Not through "Tela Load": the carried-data holder stays, so the counts are those of now.
void TelaGameOver::Reiniciar() { SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex); }
