/*
 * Copies static members of the player, camera, laser, enemy, pause and data classes into a plain
 * record that compares with ==. Now takes the copy, while Mark and Neutral write straight to the
 * statics, so a record taken earlier keeps its old values. A new value has to be added to the
 * fields, Now, Mark and Neutral together, or it escapes the comparison or the reset.
 */
#pragma once
// The game's class-wide values, read and set as one record: they outlive every scene, so runs in
// one test program start alike only once they are set back.
#include "combat/Laser.h"
#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "enemies/Motoserra.h"
#include "menus/PausarTempo.h"
#include "menus/TempDataManager.h"
#include "player/Cam.h"
#include "player/PlayerController.h"

struct ClassWide {
    bool paraMovimento, mira, miraF, ataque, ataqueF, recarga, correr, interagir, chute, rotaciona;
    float horizontalMove, verticalMove, xInput, yInput, distancia;
    bool colidindo, tempoScala;
    bool somForasteiro, somCombate, perseguirTodos, paraAtaqueTodos, todosAldroksPerseguir;
    float proximoSomAtras;
    // Held as an address and not owned. Neither Mark nor Neutral touches it, so two records are
    // equal only if both saw the same instance.
    const TempDataManager* holder;

    static ClassWide Now() {
        using P = PlayerController;
        // The values fill the fields by position, so this list must keep the order of the
        // declarations: two swapped bools would still compile and land in each other's field.
        return {P::paraMovimento,
                P::mira,
                P::miraF,
                P::ataque,
                P::ataqueF,
                P::recarga,
                P::correr,
                P::interagir,
                P::chute,
                P::rotaciona,
                P::horizontalMove,
                P::verticalMove,
                Cam::_xInput,
                Cam::_yInput,
                Laser::distancia,
                Motoserra::colidindo,
                PausarTempo::TempoScala,
                Aldroks::ativaSomForasteiro,
                Aldroks::ativaSomCombate,
                Aldroks::ativaPerseguirTodos,
                Aldroks::paraAtaqueTodos,
                AldrokMotoserra::todosAldroksPerseguir,
                Aldroks::proximoSomAtras,
                TempDataManager::instance.get()};
    }
    // Values no frame of the game would leave, different each restart.
    static void Mark(int i) {
        using P = PlayerController;
        // The remainders differ from flag to flag so that neighbours do not all flip together.
        // Mark(3) sets mira and ataque but clears paraMovimento and miraF.
        P::paraMovimento = i % 2 == 0;
        P::mira = i % 3 == 0;
        P::miraF = i % 5 == 0;
        P::ataque = i % 2 == 1;
        P::ataqueF = i % 3 == 1;
        P::recarga = i % 5 == 1;
        P::correr = i % 2 == 0;
        P::interagir = i % 3 == 2;
        P::chute = i % 5 == 2;
        P::rotaciona = i % 7 == 0;
        P::horizontalMove = 0.01f * static_cast<float>(i);
        P::verticalMove = -0.01f * static_cast<float>(i);
        // The flags repeat as i grows, but these numbers move with it: Mark(3) gives 103 and -4.5
        // here, and 10.25 for the laser.
        Cam::_xInput = 100.0f + static_cast<float>(i);
        Cam::_yInput = -3.0f - 0.5f * static_cast<float>(i);
        Laser::distancia = 7.25f + static_cast<float>(i);
        Motoserra::colidindo = i % 2 == 1;
        PausarTempo::TempoScala = i % 4 == 3;
        Aldroks::ativaSomForasteiro = i % 2 == 0;
        Aldroks::ativaSomCombate = i % 3 == 0;
        Aldroks::ativaPerseguirTodos = i % 2 == 1;
        Aldroks::paraAtaqueTodos = i % 5 == 4;
        AldrokMotoserra::todosAldroksPerseguir = i % 3 == 2;
        Aldroks::proximoSomAtras = 1000.0f + static_cast<float>(i);
    }
    // The values of a first start of the program.
    static void Neutral() {
        using P = PlayerController;
        P::paraMovimento = P::mira = P::miraF = P::ataque = P::ataqueF = P::recarga = false;
        P::correr = P::interagir = P::chute = P::rotaciona = false;
        P::horizontalMove = P::verticalMove = 0.0f;
        Cam::_xInput = Cam::_yInput = 0.0f;
        Laser::distancia = 0.0f;
        Motoserra::colidindo = PausarTempo::TempoScala = false;
        // These two are the only flags that start out true.
        Aldroks::ativaSomForasteiro = Aldroks::ativaSomCombate = true;
        Aldroks::ativaPerseguirTodos = Aldroks::paraAtaqueTodos = AldrokMotoserra::todosAldroksPerseguir = false;
        Aldroks::proximoSomAtras = 0.0f;
    }
    // Compares field by field, floats exactly and holder by address.
    bool operator==(const ClassWide&) const = default;
};
