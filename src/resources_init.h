#pragma once

// The resource tree is compiled into the static core library, so every user
// must register it once before reading a ":/resources/..." path.
void glimmerane_init_resources();
