// vrel-packed's reading of a packing, open to the tests and the fuzzers, which hand it programs of
// their own instead of the running one.
#pragma once
#include <cstdio>

int _Packed_CountIn(FILE* program); // files packed at the end of this stream: 0 when unmarked, -1 when marked but damaged
