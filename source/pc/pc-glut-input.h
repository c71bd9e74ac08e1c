// pc-glut-input: GLUT keyboard and mouse callbacks that feed one WiiController.
#pragma once
#include "vrel/vrel-controller.h"

#include "vrel/vrel-system.h"

void GlutInput_SetController(WiiController* controller); // the controller the callbacks feed
void GlutInput_SetKeyCallback(vrel_KeyCallback callback); // told of every key press first; a key it takes does not reach the controller
void GlutInput_SetPointerCallback(vrel_PointerCallback callback); // told of the left button's press, drags and release
int GlutInput_GetKeyModifiers();                          // as GLUT reported them at the latest key or button event

void keyboardDown(unsigned char key, int x, int y);  // character keys: buttons and the stick keys a, d, w, s
void keyboardUp(unsigned char key, int x, int y);
void specialKeyDown(int key, int x, int y);          // arrows and F5
void specialKeyUp(int key, int x, int y);
void mouseKey(int button, int state, int x, int y);  // left = A, right = B; state 0 is down
void mouseMove(int x, int y);                        // motion and passive motion: the cursor in window pixels
