#pragma once
// The input hub: every on-screen action button calls one operation here, which writes one of
// nine flags and raises that flag's class-wide notification with the value written. The
// subscribers (player controller, camera, firing, knife, hit zones, scripted triggers) treat
// each notification as a press and decide from their own state what it means.
#include "platform/Behaviour.h"
#include "platform/Notification.h"

class GlobalPlayerInput final : public Behaviour {
public:
    // Class-wide, shared by every hub and alive for the whole run; the hub never clears them.
    static inline Notification<bool> OnMiraChanged;
    static inline Notification<bool> OnMiraFChanged;
    static inline Notification<bool> OnAtaqueChanged;  // nothing subscribes
    static inline Notification<bool> OnAtaqueFChanged;
    static inline Notification<bool> OnRecargaChanged;
    static inline Notification<bool> OnCorrerChanged;
    static inline Notification<bool> OnInteragirChanged;
    static inline Notification<bool> OnChuteChanged;
    static inline Notification<bool> OnRotacionaChanged;

    bool mira = false;

    void Reflect(Reflector& r) override;

    // Properties: a write stores the value and raises the notification every time, also when
    // the value did not change.
    [[nodiscard]] bool Mira() const { return mira; }
    void Mira(bool v) { Write(mira, v, OnMiraChanged); }
    [[nodiscard]] bool MiraF() const { return miraF; }
    void MiraF(bool v) { Write(miraF, v, OnMiraFChanged); }
    [[nodiscard]] bool Ataque() const { return ataque; }
    void Ataque(bool v) { Write(ataque, v, OnAtaqueChanged); }
    [[nodiscard]] bool AtaqueF() const { return ataqueF; }
    void AtaqueF(bool v) { Write(ataqueF, v, OnAtaqueFChanged); }
    [[nodiscard]] bool Recarga() const { return recarga; }
    void Recarga(bool v) { Write(recarga, v, OnRecargaChanged); }
    [[nodiscard]] bool Correr() const { return correr; }
    void Correr(bool v) { Write(correr, v, OnCorrerChanged); }
    [[nodiscard]] bool Interagir() const { return interagir; }
    void Interagir(bool v) { Write(interagir, v, OnInteragirChanged); }
    [[nodiscard]] bool Chute() const { return chute; }
    void Chute(bool v) { Write(chute, v, OnChuteChanged); }
    [[nodiscard]] bool Rotaciona() const { return rotaciona; }
    void Rotaciona(bool v) { Write(rotaciona, v, OnRotacionaChanged); }

    // Button operations, bound to the on-screen buttons in scene data: each toggles its
    // property, except the knife aim, which writes what its binding passes.
    void M_Mira() { Mira(!Mira()); }
    void M_MiraF(bool _MiraF) { MiraF(_MiraF); }
    void M_Ataque() { Ataque(!Ataque()); }
    void M_AtqueF() { AtaqueF(!AtaqueF()); }
    void M_Recarga() { Recarga(!Recarga()); }
    void M_Correr() { Correr(!Correr()); }
    void M_Interagir() { Interagir(!Interagir()); }
    void M_Chute() { Chute(!Chute()); }
    void M_Rotaciona() { Rotaciona(!Rotaciona()); }

private:
    static void Write(bool& field, bool v, const Notification<bool>& n) {
        field = v;
        n.Raise(v);
    }

    bool miraF = false;
    bool ataque = false;
    bool ataqueF = false;
    bool recarga = false;
    bool correr = false;
    bool interagir = false;
    bool chute = false;
    bool rotaciona = false;
};
