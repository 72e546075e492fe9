#include "menus/TelaGameOver.h"

#include "platform/SaveGame.h"
#include "platform/Services.h"
#include "player/VidaJogador.h"

REGISTER_COMPONENT(TelaGameOver);

void TelaGameOver::Reflect(Reflector& r) {
    r.Field("reiniciarButton", reiniciarButton);
    r.Field("vidaJogador", vidaJogador);
    r.Method("Reiniciar", &TelaGameOver::Reiniciar);
}

void TelaGameOver::Start() { reiniciarButton->onClick.AddListener(this, &TelaGameOver::Reiniciar); }

// From the last checkpoint when a save loads; else the scene again. Not through "Tela Load":
// the carried-data holder stays, so without a save the counts are those of now.
void TelaGameOver::Reiniciar() {
    const std::string cena = SaveGame::Continue();
    if (!cena.empty())
        SceneManager::LoadScene(cena);
    else
        SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
}
