/*
 * Links three volume sliders to the mixer buses and the preferences store. At Start the stored
 * values go to the mixer first, then into the sliders, which only afterwards get their listeners.
 * From then on a slider change reaches its setter, which adds the key and bus and passes the value
 * to one shared routine that bounds it, applies it and saves it. Unset sliders and page objects
 * are skipped.
 */
#include "menus/OpcoesSom.h"

#include <algorithm>
#include <cmath>

#include "platform/Services.h"

REGISTER_COMPONENT(OpcoesSom);

namespace {
// Out of range (a hand-edited store) is brought into 0..1 by the mixer and the slider alike.
float Stored(const char* key) { return PlayerPrefs::GetFloat(key, OpcoesSom::kDefaultVolume); }
void Show(Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void OpcoesSom::Reflect(Reflector& r) {
    r.Field("_sld_Musica", _sld_Musica);
    r.Field("_sld_Efeitos", _sld_Efeitos);
    r.Field("_sld_Vozes", _sld_Vozes);
    r.Field("_obj_SomUI", _obj_SomUI);
    r.Field("_obj_OpcoesUI", _obj_OpcoesUI);
    r.Field("_auds_AudioSource", _auds_AudioSource);
    r.Field("_audc_Clique", _audc_Clique);
    r.Method("TelaSom", &OpcoesSom::TelaSom);
    r.Method("FecharSom", &OpcoesSom::FecharSom);
}

void OpcoesSom::AplicarGuardados() {
    AudioMixer::SetBusVolume(AudioBus::Music, Stored(MusicaKey));
    AudioMixer::SetBusVolume(AudioBus::Effects, Stored(EfeitosKey));
    AudioMixer::SetBusVolume(AudioBus::Voices, Stored(VozesKey));
}

void OpcoesSom::Start() {
    AplicarGuardados();
    struct Binding {
        Ref<Slider>& slider;
        const char* key;
        void (OpcoesSom::*set)(float);
    };
    for (Binding b : {Binding{_sld_Musica, MusicaKey, &OpcoesSom::SetMusica},
                      Binding{_sld_Efeitos, EfeitosKey, &OpcoesSom::SetEfeitos},
                      Binding{_sld_Vozes, VozesKey, &OpcoesSom::SetVozes}}) {
        if (!b.slider) continue;
        // Set without notifying, so filling in the page doesn't write the stored values back.
        b.slider->SetValueWithoutNotify(Stored(b.key));
        b.slider->onValueChanged.AddListener(this, b.set);
    }
}

void OpcoesSom::TelaSom() {
    if (_auds_AudioSource && _audc_Clique) _auds_AudioSource->PlayOneShot(_audc_Clique);
    Show(_obj_SomUI, true);
    Show(_obj_OpcoesUI, false);
}

void OpcoesSom::FecharSom() { Show(_obj_SomUI, false); }

void OpcoesSom::Guardar(const char* key, AudioBus bus, float v) {
    // The finite test comes first because clamp would let NaN through: 1.3 becomes 1, -0.2 becomes
    // 0, and NaN or infinity falls back to full volume.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : kDefaultVolume;
    AudioMixer::SetBusVolume(bus, v);
    PlayerPrefs::SetFloat(key, v);
    PlayerPrefs::Save();
}

void OpcoesSom::SetMusica(float v) { Guardar(MusicaKey, AudioBus::Music, v); }
void OpcoesSom::SetEfeitos(float v) { Guardar(EfeitosKey, AudioBus::Effects, v); }
void OpcoesSom::SetVozes(float v) { Guardar(VozesKey, AudioBus::Voices, v); }
