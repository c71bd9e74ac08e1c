// The show: its music, its one scene, and the row clock that follows the music.
#pragma once

struct Show {
    bool Init();     // loads music.ogg from the working folder and starts it; false without it
    void Update();   // the row follows the music (and goes on in real time after its end)
    void Draw();     // the scene of the current row
    bool Over();     // true once the "scene" track reached 99
};
