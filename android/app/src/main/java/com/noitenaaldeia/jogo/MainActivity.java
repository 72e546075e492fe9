package com.noitenaaldeia.jogo;

import org.libsdl.app.SDLActivity;

/** The game's activity: SDL's, loading SDL2 and then the game, whose SDL_main it runs. */
public class MainActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "aldeia"};
    }
}
