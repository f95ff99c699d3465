#pragma once

struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The keyboard's lock indicators; all off where the window system does not
// tell them.
LockKeyState QueryLockKeys();
