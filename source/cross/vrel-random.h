// vrel-random: the GNU C library's rand and srand, computed the same way on every platform, so that a
// seeded layout (the show's cubes) is the same show on the PC, in the browser and on Windows, whose
// C libraries have generators of their own. Where the C library is not the GNU one, rand and srand
// are these; on the PC they are the C library's own, which the tests hold these to.
#pragma once

void _Random_Seed(unsigned seed); // as srand
int _Random_Next();               // as rand: 0 to 2^31 - 1
