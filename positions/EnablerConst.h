#pragma once
// Names of the controller's pump states 0..30, as the state-change event reports them
// (event code = 200 + state). Each is blank-filled to its stored length.
#include <array>

extern const std::array<const char *, 31> NombresEstadoBomba;
